// Every language text the sources ask for is in the English language file.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

#include "common/LangFile.h"
#include "common/clsAppEx.h"
#include "common/mdlDefine.h"
#include "tests/common/AppTestEnv.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/TestEnv.h"

namespace {

// The program sources, by their path below the source tree.
std::map<QString, QString> Sources() {
    const QString root = testsupport::SourceDir();
    std::map<QString, QString> out;
    for (const char* dir : {"common", "Viewer", "Vido", "launcher", "pdfexport"}) {
        QDirIterator it(root + "/" + dir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                out[f.fileName().mid(root.size() + 1)] = QString::fromUtf8(f.readAll());
        }
    }
    return out;
}

// Every number written in a LangStr call or as a table's TextNo in the product code, with the
// files that ask for it.
std::map<int, QStringList> TextNumbersInUse() {
    static const QRegularExpression use(QStringLiteral(R"(\b(?:LangStr\(|TextNo[({])\s*(\d+)\s*[)}])"));
    std::map<int, QStringList> out;
    for (const auto& [file, text] : Sources())
        for (auto m = use.globalMatch(text); m.hasNext();) {
            QStringList& where = out[m.next().captured(1).toInt()];
            if (!where.contains(file)) where << file;
        }
    return out;
}

// The table as the program loads it: the shipped constants and English file through the start-up's
// own loader, so a table too short for a number in use shows here as an empty text.
TEST(EnglishLanguageFile, EveryTextNumberInUseLoadsThroughTheProgramsLoader) {
    apptest::AppTestEnv t;
    const testsupport::ScopedGlobal keepTable(gLangStr);
    clsAppEx app;
    app.LoadAllStr();
    const auto inUse = TextNumbersInUse();
    ASSERT_FALSE(inUse.empty());
    QStringList empty;
    for (const auto& [n, where] : inUse)
        if (LangStr(n).trimmed().isEmpty()) empty << QString::number(n) + " (" + where.join(", ") + ")";
    EXPECT_TRUE(empty.isEmpty()) << "texts that load empty: " << empty.join("; ").toStdString();
}

TEST(EnglishLanguageFile, HoldsEveryTextNumberTheSourcesUse) {
    const QString root = testsupport::SourceDir();
    QFile lan(root + "/data/oeminfo/English(US).lan");
    ASSERT_TRUE(lan.open(QIODevice::ReadOnly));
    const QByteArray bytes = lan.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << "the file must be UTF-16LE with its byte-order mark";
    const auto parsed = mdlLang::ParseLangFile(bytes, 100000);
    EXPECT_TRUE(parsed.badLines.empty()) << "malformed lines in English(US).lan";
    const auto entries = mdlLang::ReadLangEntries(bytes);

    std::map<int, QStringList> missing;
    const auto inUse = TextNumbersInUse();
    for (const auto& [n, where] : inUse)
        if (!entries.contains(n)) missing[n] = where;
    EXPECT_FALSE(inUse.empty());
    QStringList report;
    for (const auto& [n, where] : missing)
        report << QString::number(n) + " (" + QStringList(where).join(", ") + ")";
    EXPECT_TRUE(missing.empty()) << "texts missing from data/oeminfo/English(US).lan: "
                                 << report.join("; ").toStdString();
    for (const auto& [n, text] : entries)
        EXPECT_FALSE(text.trimmed().isEmpty()) << "text " << n << " is empty";
}

// A text number worked out at run time escapes the check above, so a missing text would only show
// as an empty caption on the ward. A table's TextNo is a constant, but one computed from a name
// or a sum escapes the check just the same.
TEST(EnglishLanguageFile, EveryTextIsAskedForByItsWrittenNumber) {
    static const QRegularExpression computed(QStringLiteral(R"(\bLangStr\((?!\s*\d+\s*\)|int\b)([^;\n]*))"));
    static const QRegularExpression computedTable(
        QStringLiteral(R"(\bTextNo([({])(?!\s*\d+\s*[)}]|\s*[)}]|int\b)([^;\n]*))"));
    QStringList found;
    for (const auto& [file, text] : Sources()) {
        for (auto m = computed.globalMatch(text); m.hasNext();)
            found << file + ": LangStr(" + m.next().captured(1).trimmed();
        for (auto m = computedTable.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            found << file + ": TextNo" + match.captured(1) + match.captured(2).trimmed();
        }
    }
    EXPECT_TRUE(found.isEmpty()) << "write the text number itself: " << found.join("; ").toStdString();
}

}  // namespace
