#pragma once
// Language texts for one test: the table is sized and the given texts set; the table as it was
// comes back when the object goes.
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

#include "common/mdlDefine.h"

namespace testsupport {

class ScopedLang {
public:
    ScopedLang(std::initializer_list<std::pair<int, const char*>> texts) : m_saved(gLangStr) {
        gLangStr.assign(1000, QString());
        for (const auto& [n, text] : texts) gLangStr[static_cast<size_t>(n)] = QString::fromUtf8(text);
    }
    ~ScopedLang() { gLangStr = m_saved; }
    ScopedLang(const ScopedLang&) = delete;
    ScopedLang& operator=(const ScopedLang&) = delete;

private:
    std::vector<QString> m_saved;
};

}  // namespace testsupport
