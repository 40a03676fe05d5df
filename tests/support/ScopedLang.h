#pragma once
// Language texts for one test: the table is sized and the given texts set; the table as it was
// comes back when the object goes.
#include <QFile>
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

#include "common/LangFile.h"
#include "common/mdlDefine.h"
#include "tests/support/TestEnv.h"

namespace testsupport {

class ScopedLang {
public:
    ScopedLang(std::initializer_list<std::pair<int, const char*>> texts) : m_saved(gLangStr) {
        gLangStr.assign(1000, QString());
        for (const auto& [n, text] : texts) gLangStr[static_cast<size_t>(n)] = QString::fromUtf8(text);
    }
    // The texts the program ships with (data/oeminfo/English(US).lan), for windows looked at whole.
    struct Shipped {};
    explicit ScopedLang(Shipped) : m_saved(gLangStr) {
        QFile lan(SourceDir() + QStringLiteral("/data/oeminfo/English(US).lan"));
        if (!lan.open(QIODevice::ReadOnly)) return;
        const QByteArray bytes = lan.readAll();
        gLangStr = mdlLang::ParseLangFile(bytes, mdlLang::TableSizeFor(bytes, 1000, kMaxLangTable)).table;
    }
    ~ScopedLang() { gLangStr = m_saved; }
    ScopedLang(const ScopedLang&) = delete;
    ScopedLang& operator=(const ScopedLang&) = delete;

private:
    std::vector<QString> m_saved;
};

}  // namespace testsupport
