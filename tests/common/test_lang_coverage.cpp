// Every language text the sources ask for is in the English language file.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

#include "common/LangFile.h"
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

TEST(EnglishLanguageFile, HoldsEveryTextNumberTheSourcesUse) {
    const QString root = testsupport::SourceDir();
    QFile lan(root + "/data/oeminfo/English(US).lan");
    ASSERT_TRUE(lan.open(QIODevice::ReadOnly));
    const QByteArray bytes = lan.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << "the file must be UTF-16LE with its byte-order mark";
    const auto parsed = mdlLang::ParseLangFile(bytes, 100000);
    EXPECT_TRUE(parsed.badLines.empty()) << "malformed lines in English(US).lan";
    const auto entries = mdlLang::ReadLangEntries(bytes);

    static const QRegularExpression use(QStringLiteral(R"(\bLangStr\(\s*(\d+)\s*\))"));
    std::map<int, QStringList> missing;
    const auto sources = Sources();
    for (const auto& [file, text] : sources) {
        for (auto m = use.globalMatch(text); m.hasNext();) {
            const int n = m.next().captured(1).toInt();
            if (!entries.contains(n)) missing[n] << file;
        }
    }
    EXPECT_FALSE(sources.empty());
    QStringList report;
    for (const auto& [n, where] : missing)
        report << QString::number(n) + " (" + QStringList(where).join(", ") + ")";
    EXPECT_TRUE(missing.empty()) << "texts missing from data/oeminfo/English(US).lan: "
                                 << report.join("; ").toStdString();
    for (const auto& [n, text] : entries)
        EXPECT_FALSE(text.trimmed().isEmpty()) << "text " << n << " is empty";
}

// A text number worked out at run time escapes the check above, so a missing text would only show
// as an empty caption on the ward.
TEST(EnglishLanguageFile, EveryTextIsAskedForByItsWrittenNumber) {
    static const QRegularExpression computed(QStringLiteral(R"(\bLangStr\((?!\s*\d+\s*\)|int\b)([^;\n]*))"));
    QStringList found;
    for (const auto& [file, text] : Sources())
        for (auto m = computed.globalMatch(text); m.hasNext();)
            found << file + ": LangStr(" + m.next().captured(1).trimmed();
    EXPECT_TRUE(found.isEmpty()) << "write the text number itself: " << found.join("; ").toStdString();
}

}  // namespace
