#pragma once
// The user's locale for one test, both as the program sees it (Qt's default locale) and as the C
// library sees it (what the application object takes from LANG at start): a reader that leans on
// either one shows its fault here. The locale as it was comes back when the object goes.
// A locale the machine lacks fails the test: ./test.sh makes the ones the tests use.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <clocale>
#include <string>

namespace testsupport {

// A decimal comma, a "." as group mark and day-month-year dates with "." between.
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : m_savedQt(QLocale()) {
        if (const char* c = std::setlocale(LC_ALL, nullptr)) m_savedC = c;
        if (!std::setlocale(LC_ALL, name))
            ADD_FAILURE() << "locale " << name << " is missing on this machine (./test.sh makes it)";
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
    }
    ~ScopedLocale() {
        std::setlocale(LC_ALL, m_savedC.c_str());
        QLocale::setDefault(m_savedQt);
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_savedQt;
    std::string m_savedC = "C";
};

// Runs a table of stored values once under the C locale and once under the comma locale: what
// files, settings and frames hold must read the same under both.
template <class F>
void UnderEveryLocale(F&& body) {
    for (const char* name : {"C", kCommaLocale}) {
        SCOPED_TRACE(name);
        const ScopedLocale locale(name);
        body();
    }
}

}  // namespace testsupport
