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
    int files = 0;
    for (const char* dir : {"common", "Viewer", "Vido", "launcher", "pdfexport"}) {
        QDirIterator it(root + "/" + dir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            ++files;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = use.globalMatch(text); m.hasNext();) {
                const int n = m.next().captured(1).toInt();
                if (!entries.contains(n)) missing[n] << f.fileName().mid(root.size() + 1);
            }
        }
    }
    EXPECT_GT(files, 0);
    QStringList report;
    for (const auto& [n, where] : missing)
        report << QString::number(n) + " (" + QStringList(where).join(", ") + ")";
    EXPECT_TRUE(missing.empty()) << "texts missing from data/oeminfo/English(US).lan: "
                                 << report.join("; ").toStdString();
    for (const auto& [n, text] : entries)
        EXPECT_FALSE(text.trimmed().isEmpty()) << "text " << n << " is empty";
}

}  // namespace
