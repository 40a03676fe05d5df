// The settings store saved to and loaded from .reg files, and the factory configuration at start.
#include <gtest/gtest.h>

#include <QFile>

#include "common/clsConfig.h"
#include "common/funlib/RegFile.h"
#include "common/funlib/Settings.h"
#include "common/funlib/UnicodeText.h"
#include "common/vb/CodePage.h"
#include "tests/common/AppTestEnv.h"

using namespace mdlFunLib;

namespace {

// The tests below save, read and delete under this one name. It also ends the registry path in the
// .reg texts, and the clsConfig tests rely on that object using the same name.
const QString kApp = QStringLiteral("Calvora");

// Gives the bytes of a .reg text as they stand on disk, both for writing input files and for
// searching an exported one.
QByteArray Utf16Le(const QString& s) {
    return EncodeUtf16Le(s);
}

// Flattens the settings to "section/key" and value, so a single == compares two whole states. A
// key that is listed but cannot be read shows up as "?".
std::map<QString, QString> Store() {
    std::map<QString, QString> all;
    for (const QString& s : MySettingSections(kApp))
        for (const QString& k : MySettingKeys(kApp, s)) all[s + "/" + k] = MyGetSetting(kApp, s, k, "?");
    return all;
}

// Names no key in the delete call, so whole sections go.
void ClearStore() {
    for (const QString& s : MySettingSections(kApp)) MyDeleteSetting(kApp, s);
}

TEST(RegFile, ExportThenImportIntoAnEmptyStoreRestoresEveryKey) {
    apptest::AppTestEnv t;
    // Each value is one that the text format could damage: quotes, a backslash right before the
    // closing quote, an empty text, outer spaces, a line break, letters outside Latin-1 and a NUL
    // at the end.
    const std::pair<const char*, QString> values[] = {
        {"AppEx/nLanguage", "1031"},
        {"AppEx/sOrganize", QString::fromUtf8("Klinikum Süd, \"Kreißsaal\" 3")},
        {"AppAttr/sBackupPath", "C:\\fmfiles\\backup\\"},
        {"AppAttr/sEmpty", ""},
        {"AppAttr/sSpaces", "  padded  "},
        {"Event/Item1", "line one\r\nline two"},
        {"Dev12/sName", QString::fromUtf8("Bett 12 – Ωmega; 100%")},
        {"Dev12/sTail", QStringLiteral("ends in NUL") + QChar(0)},
    };
    for (const auto& [path, value] : values) {
        const QString p = QString::fromLatin1(path);
        // The first slash divides the path: "AppEx/nLanguage" gives section "AppEx" and key
        // "nLanguage".
        MySaveSetting(kApp, p.section('/', 0, 0), p.section('/', 1), value);
    }
    const auto before = Store();
    // Eight entries in and eight keys out: the test's world starts without settings of its own,
    // and no two entries fell together.
    ASSERT_EQ(before.size(), std::size(values));

    const QString file = t.env.Root() + "/UserDefault.reg";
    const RegFileResult out = ExportRegFile(file, kApp);
    ASSERT_TRUE(out.bOK);
    EXPECT_EQ(out.nValues, static_cast<int>(std::size(values)));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.startsWith(Utf16Le("Windows Registry Editor Version 5.00\r\n")));
    // mid(2) cuts the first two bytes of the sought text, so a byte order mark, which belongs only
    // at the start of a file, cannot prevent a match further in.
    EXPECT_TRUE(raw.contains(
        Utf16Le("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Calvora\\AppEx]").mid(2)));
    // Without the C++ escapes the file holds "C:\\fmfiles\\backup\\", each backslash doubled, so
    // the last one does not escape the closing quote.
    EXPECT_TRUE(raw.contains(Utf16Le("\"sBackupPath\"=\"C:\\\\fmfiles\\\\backup\\\\\"").mid(2)));

    // The store is emptied first, so that only the import can bring the values back and no
    // leftover satisfies the comparison.
    ClearStore();
    ASSERT_TRUE(Store().empty());
    const RegFileResult in = ImportRegFile(file, kApp);
    ASSERT_TRUE(in.bOK);
    EXPECT_EQ(in.nValues, out.nValues);
    EXPECT_EQ(in.nSkipped, 0);
    EXPECT_EQ(Store(), before);
}

TEST(RegFile, ImportAppliesOnlyTheApplicationsTextValues) {
    apptest::AppTestEnv t;
    // "Old" is removed by the file as a whole section, while "Keep" loses one key and must hold on
    // to the other.
    MySaveSetting(kApp, "Old", "gone", "1");
    MySaveSetting(kApp, "Keep", "drop", "1");
    MySaveSetting(kApp, "Keep", "stay", "1");
    // nDEBUG comes as 1, 2 and 3 under another root key, another application and a section nested
    // too deep, so a wrongly imported one shows by its number where it came from.
    const QString text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "; a comment\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\VB and VBA Program Settings\\Calvora\\AppEx]\r\n"
        "\"nDEBUG\"=\"1\"\r\n"
        "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Other\\AppEx]\r\n"
        "\"nDEBUG\"=\"2\"\r\n"
        "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Calvora\\AppEx\\Deeper]\r\n"
        "\"nDEBUG\"=\"3\"\r\n"
        "[-HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Calvora\\Old]\r\n"
        "[hkey_current_user\\software\\vb and vba program settings\\calvora\\AppEx]\r\n"
        "\"nLanguage\"=\"1049\"\r\n"
        "\"nCount\"=dword:0000001f\r\n"
        "@=\"default\"\r\n"
        "\"binary\"=hex:01,02\r\n"
        "\"sMulti\"=hex(1):41,00,0d,00,0a,00,\\\r\n"
        "  42,00,00,00\r\n"
        "\"broken\"=\"no end\r\n"
        "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Calvora\\Keep]\r\n"
        "\"drop\"=-\r\n";
    const QString file = t.env.WriteProgramFile("in.reg", Utf16Le(text));
    const RegFileResult r = ImportRegFile(file, kApp);
    ASSERT_TRUE(r.bOK);
    // The three are nLanguage, nCount and sMulti. Removing Old and Keep/drop changes the store
    // too, but is not counted here.
    EXPECT_EQ(r.nValues, 3);
    // The values passed over are the three nDEBUG, the default value, the binary one and the one
    // without a closing quote. That makes six, so the count takes in other lines as well.
    EXPECT_EQ(r.nSkipped, 9);
    // dword 0000001f is 16 + 15 = 31. The hex(1) bytes are UTF-16LE, low byte first: 41,00 is A,
    // 0d,00 and 0a,00 the line break, 42,00 B, and the final 00,00 ends the text and is dropped.
    // The backslash joins its two lines.
    const std::map<QString, QString> expect{
        {"AppEx/nLanguage", "1049"}, {"AppEx/nCount", "31"}, {"AppEx/sMulti", "A\r\nB"}, {"Keep/stay", "1"}};
    EXPECT_EQ(Store(), expect);
}

TEST(RegFile, ImportFindsSectionsAndKeysWithoutLetterCase) {
    apptest::AppTestEnv t;
    // Stored beforehand so that the file's NDEBUG meets an existing key spelled differently;
    // SORGANIZE meets none.
    MySaveSetting(kApp, "AppEx", "nDEBUG", "0");
    const QString file = t.env.WriteProgramFile(
        "case.reg", Utf16Le("Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\calvora\\appex]\r\n"
                            "\"NDEBUG\"=\"1\"\r\n\"SORGANIZE\"=\"Ward 3\"\r\n"
                            "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Calvora\\APPATTR]\r\n"
                            "\"nTCPPort\"=\"3400\"\r\n"));
    ASSERT_TRUE(ImportRegFile(file, kApp).bOK);
    // The existing key takes the value under its own name; a new one is read as the program asks.
    EXPECT_EQ(MySettingKeys(kApp, "AppEx"), (QStringList{"SORGANIZE", "nDEBUG"}));
    EXPECT_EQ(MyGetSetting(kApp, "AppEx", "nDEBUG", ""), "1");
    // The key is stored as SORGANIZE, so this read depends on the lookup ignoring letter case too.
    EXPECT_EQ(MyGetSetting(kApp, "AppEx", "sOrganize", ""), "Ward 3");
    EXPECT_EQ(MyGetSetting(kApp, "AppAttr", "nTCPPort", ""), "3400");
}

// One file content and whether the import must accept it; "what" only labels a failure.
struct FormatCase {
    const char* what;
    QByteArray bytes;
    bool ok;
};

class RegFileFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RegFileFormats, ReadsTheRegistryEditorsEncodingsAndRefusesOtherFiles) {
    apptest::AppTestEnv t;
    const QString file = t.env.WriteProgramFile("f.reg", GetParam().bytes);
    const RegFileResult r = ImportRegFile(file, kApp);
    EXPECT_EQ(r.bOK, GetParam().ok) << GetParam().what;
    // Checks both outcomes: an accepted file delivers the accented text undamaged, and a refused
    // one leaves the key unwritten, so the default comes back.
    EXPECT_EQ(MyGetSetting(kApp, "AppEx", "sOrganize", "unset"),
              GetParam().ok ? QString::fromUtf8("Maternité") : "unset")
        << GetParam().what;
}

// Held as UTF-8, where C3 A9 is é. The rows below convert it to their own encoding, so they differ
// in form and not in content.
const char* const kBody =
    "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Calvora\\AppEx]\r\n"
    "\"sOrganize\"=\"Maternit\xC3\xA9\"\r\n";

// The UTF-8 row also ends its header with a bare line feed and has no blank line after it. The "no
// header" row has a valid body, so the missing first line alone must cause the refusal.
INSTANTIATE_TEST_SUITE_P(
    Files, RegFileFormats,
    ::testing::Values(
        FormatCase{"UTF-16LE",
                   Utf16Le("Windows Registry Editor Version 5.00\r\n\r\n" + QString::fromUtf8(kBody)), true},
        FormatCase{"UTF-8 with BOM", QByteArray("\xEF\xBB\xBFWindows Registry Editor Version 5.00\n") + kBody,
                   true},
        FormatCase{"ANSI REGEDIT4", "REGEDIT4\r\n\r\n" + vb::ToAnsi(QString::fromUtf8(kBody)), true},
        FormatCase{"no header", QByteArray(kBody), false}, FormatCase{"an empty file", QByteArray(), false}));

TEST(RegFile, AMissingFileIsAFailureAndChangesNothing) {
    apptest::AppTestEnv t;
    EXPECT_FALSE(ImportRegFile(t.env.Root() + "/none.reg", kApp).bOK);
    // The export does not create missing parent folders; it reports failure.
    EXPECT_FALSE(ExportRegFile(t.env.Root() + "/no/such/folder/x.reg", kApp).bOK);
}

// The state before a start and what must hold after it. The import depends on the stored version
// and on whether a factory file is present.
struct FactoryCase {
    const char* what;
    const char* storedVersion;  // nullptr: missing
    bool factoryFile;
    bool imported;
    const char* versionAfter;  // nullptr: missing
};

class FactoryDefaults : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(FactoryDefaults, AreAppliedOnceForEachNewVersion) {
    apptest::AppTestEnv t;
    const FactoryCase& c = GetParam();
    if (c.storedVersion) MySaveSetting(kApp, "AppEx", "sVersion", c.storedVersion);
    // A value of the user's is in place before the start, so an import has to overwrite it to be
    // noticed.
    MySaveSetting(kApp, "AppEx", "sOrganize", "user's own");
    if (c.factoryFile)
        t.env.WriteProgramFile(
            "ManufacturerDefault.reg",
            Utf16Le("Windows Registry Editor Version 5.00\r\n\r\n"
                    "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Calvora\\AppEx]\r\n"
                    "\"sOrganize\"=\"factory\"\r\n"));
    clsConfig config;
    // The import is done when the object exists: what the start-up reads next is already merged.
    EXPECT_EQ(MyGetSetting(kApp, "AppEx", "sOrganize", ""), c.imported ? "factory" : "user's own") << c.what;
    // Without a factory file no version is recorded, so a file supplied later can still be
    // imported.
    EXPECT_EQ(MyGetSetting(kApp, "AppEx", "sVersion", "missing"), c.versionAfter ? c.versionAfter : "missing")
        << c.what;
    // The next start leaves the user's settings alone unless the version changed meanwhile.
    MySaveSetting(kApp, "AppEx", "sOrganize", "changed later");
    // A second start within the same world. In the first three rows the stored version is now 1.0
    // and matches; in the last there is no file to import. The later value therefore stands in
    // each.
    clsConfig next;
    EXPECT_EQ(MyGetSetting(kApp, "AppEx", "sOrganize", ""),
              c.factoryFile && !c.versionAfter ? "factory" : "changed later")
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Versions, FactoryDefaults,
                         ::testing::Values(FactoryCase{"first start", nullptr, true, true, "1.0"},
                                           FactoryCase{"an older version", "0.9", true, true, "1.0"},
                                           FactoryCase{"the same version", "1.0", true, false, "1.0"},
                                           FactoryCase{"no factory file", nullptr, false, false, nullptr}));

TEST(FactoryDefaults, ARaisedConVersionImportsOnceMore) {
    apptest::AppTestEnv t;
    t.env.WriteProgramFile(
        "ManufacturerDefault.reg",
        Utf16Le("Windows Registry Editor Version 5.00\r\n"
                "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Calvora\\AppEx]\r\n"
                "\"nDEBUG\"=\"0\"\r\n"));
    { clsConfig first; }
    // The first start imported 0; changing it to 1 makes a second import visible.
    MySaveSetting(kApp, "AppEx", "nDEBUG", "1");
    // Stands for a program update: the stored version is still 1.0, so the next object finds a
    // difference and imports again.
    conVersion = "1.1";
    { clsConfig second; }
    EXPECT_EQ(MyGetSetting(kApp, "AppEx", "nDEBUG", ""), "0");
    EXPECT_EQ(MyGetSetting(kApp, "AppEx", "sVersion", ""), "1.1");
    // conVersion is shared by the whole process. Left at 1.1 it would break the rows above that
    // expect 1.0 if they ran later, so no ASSERT that returns early may come before this line.
    mdlDefine::LoadConst();
}

TEST(UserDefaults, SaveAndLoadThroughTheConfigurationObject) {
    apptest::AppTestEnv t;
    clsConfig config;
    MySaveSetting(kApp, "GUIAttr", "nColor", "255");
    const QString file = t.env.ProgramDir() + "/UserDefault.reg";
    ASSERT_TRUE(config.SaveAsUserDefault(file));
    // Overwritten after the save, so the 255 read below can only come from the file.
    MySaveSetting(kApp, "GUIAttr", "nColor", "0");
    ASSERT_TRUE(config.LoadUserDefault(file));
    EXPECT_EQ(MyGetSetting(kApp, "GUIAttr", "nColor", ""), "255");
    EXPECT_FALSE(config.LoadUserDefault(t.env.ProgramDir() + "/missing.reg"));
    EXPECT_EQ(config.FactoryFile(), t.env.ProgramDir() + "/ManufacturerDefault.reg");
}

}  // namespace
