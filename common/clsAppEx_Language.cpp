// The language list, the language string table and the OEM branding of the application object.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "common/LangFile.h"
#include "common/clsAppEx.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Ini.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

namespace {

// Lookups walk the table and stop at the first match, so names and ids must stay unique. No row
// may use id 0: that value means an unknown name to the lookups and "follow the system" to
// SetLanguage.
struct LangInfo {
    const char16_t* name;
    int32_t id;
    int32_t charset;
};

// The languages the program knows: file name, Windows language id, font character set.
constexpr LangInfo kLanguages[] = {
    {u"English(US)", 1033, 0},
    {u"Chinese(Simplified)", 2052, 0},
    {u"Spanish(ModernSort)", 3082, 0},
    {u"Russian", 1049, 204},
    {u"Polish", 1045, 238},
    {u"Italian(Standard)", 1040, 0},
    {u"French(Standard)", 1036, 0},
    {u"German(Standard)", 1031, 0},
    {u"Portuguese(Standard)", 2070, 0},
    {u"Turkish", 1055, 162},
    {u"Ukrainian", 1058, 204},
    {u"Greek", 1032, 161},
    {u"Czech", 1029, 0},
    {u"Arabic(SaudiArabia)", 1025, 178},
    {u"Korean", 1042, 0},
    {u"Chinese(Traditional)", 1028, 0},
    {u"Swedish", 1053, 0},
};

// These two must match the English row of kLanguages, since the fallbacks set nLangID and
// sLangName from them without a lookup.
constexpr int32_t kEnglishID = 1033;
const QString kEnglish = QStringLiteral("English(US)");

QString OemFolder() {
    return platform::JoinPath(platform::ProgramFolder(), QStringLiteral("oeminfo"));
}
QString LangFile(const QString& sName) {
    return platform::JoinPath(OemFolder(), sName + QStringLiteral(".lan"));
}

// A path the OEM file gives relative to the oeminfo folder, written either way.
QString OemPath(const QString& sValue) {
    // On Linux a backslash is an ordinary character in a file name, so it is turned first;
    // cleanPath then folds the steps up. "..\pics\a.png" thus ends in a pics folder beside
    // oeminfo.
    QString v = sValue;
    v.replace(u'\\', u'/');
    return QDir::cleanPath(platform::JoinPath(OemFolder(), v));
}

}  // namespace

int32_t clsAppEx::GetLangIDByName(const QString& sName) {
    for (const LangInfo& l : kLanguages)
        if (sName == QString::fromUtf16(l.name)) return l.id;
    return 0;
}

QString clsAppEx::GetLangNameByID(int32_t nID) {
    for (const LangInfo& l : kLanguages)
        if (l.id == nID) return QString::fromUtf16(l.name);
    // "Other" must never become a table name: SetLanguage spots an unknown id by looking this text
    // up again and getting 0.
    return QStringLiteral("Other");
}

int32_t clsAppEx::CharsetOfLang(int32_t nID) {
    for (const LangInfo& l : kLanguages)
        if (l.id == nID) return l.charset;
    return 0;
}

int32_t clsAppEx::DefaultLangID() {
    // The user's language decides, whatever the country: a German-speaking ward in Austria gets the
    // German texts. Chinese splits by script.
    const QLocale loc;
    // Each id returned here, 0 apart, needs its row in kLanguages; without one SetLanguage would
    // settle on English.
    switch (loc.language()) {
        case QLocale::C:
        case QLocale::English:
            return 1033;
        case QLocale::Chinese: {
            // Either script or territory is enough: a Hong Kong locale gives 1028, a mainland one
            // with simplified script 2052.
            const bool bTraditional =
                loc.script() == QLocale::TraditionalChineseScript || loc.territory() == QLocale::Taiwan ||
                loc.territory() == QLocale::HongKong || loc.territory() == QLocale::Macao;
            return bTraditional ? 1028 : 2052;
        }
        case QLocale::Spanish:
            return 3082;
        case QLocale::Russian:
            return 1049;
        case QLocale::Polish:
            return 1045;
        case QLocale::Italian:
            return 1040;
        case QLocale::French:
            return 1036;
        case QLocale::German:
            return 1031;
        case QLocale::Portuguese:
            return 2070;
        case QLocale::Turkish:
            return 1055;
        case QLocale::Ukrainian:
            return 1058;
        case QLocale::Greek:
            return 1032;
        case QLocale::Czech:
            return 1029;
        case QLocale::Arabic:
            return 1025;
        case QLocale::Korean:
            return 1042;
        case QLocale::Swedish:
            return 1053;
        default:
            return 0;
    }
}

QString clsAppEx::GetDefaultLang() {
    const int32_t id = DefaultLangID();
    return GetLangNameByID(id) + QStringLiteral(", 0x") + vb::Hex(id);
}

// m_nLanguage keeps the raw value while nLangID gets the language in use, so a stored 0 is written
// back as 0 by SaveAttr and goes on following the system.
void clsAppEx::SetLanguage(int32_t nValue) {
    m_nLanguage = nValue;
    nLangID = nValue == 0 ? DefaultLangID() : nValue;
    // The trip from id to name and back tests whether the id is in the table: 1043 gives "Other",
    // that gives 0, and English is taken.
    if (GetLangIDByName(GetLangNameByID(nLangID)) == 0) nLangID = kEnglishID;
    sLangName = GetLangNameByID(nLangID);
}

// Needs the sLangName that LoadAttr settled through SetLanguage, and must run before LoadAllStr,
// which opens the file of the language left here. Falling back to English leaves m_nLanguage
// alone, so the stored choice survives.
void clsAppEx::Language_Init() {
    m_langList.clear();
    const QString sSelect = mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("AppEx"),
                                                    QStringLiteral("sSelectLang"), QString());
    if (sSelect.isEmpty()) {
        const QStringList files =
            QDir(OemFolder()).entryList({QStringLiteral("*.lan")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            const QString name = f.left(f.size() - 4);
            if (GetLangIDByName(name) != 0) m_langList.push_back(name);
        }
    } else {
        if (GetLangIDByName(sSelect) != 0 && QFileInfo::exists(LangFile(sSelect)))
            m_langList.push_back(sSelect);
        if (sSelect != kEnglish) m_langList.push_back(kEnglish);
        // A fixed selection allows only itself or English: with Polish selected and Russian set,
        // the program runs in English.
        if (sSelect != sLangName) {
            nLangID = kEnglishID;
            sLangName = kEnglish;
        }
    }
    nLangCount = static_cast<int32_t>(m_langList.size());
    // A language without its file gives way to English here; if the English file is missing too,
    // LoadAllStr reports the fatal error.
    if (!QFileInfo::exists(LangFile(sLangName))) {
        nLangID = kEnglishID;
        sLangName = kEnglish;
    }
}

void clsAppEx::GetLangBuf(std::vector<QString>& sNames, int32_t& nCount) const {
    nCount = std::min(nLangCount, static_cast<int32_t>(sNames.size()));
    for (int32_t i = 0; i < nCount; ++i) sNames[static_cast<size_t>(i)] = m_langList[static_cast<size_t>(i)];
}

void clsAppEx::LoadAllStr() {
    const QString source = QStringLiteral("clsAppEx.LoadAllStr");
    const QString path = LangFile(sLangName);
    QFile f;
    if (!QFileInfo(path).isFile())
        mdlFunLib::FatalError(source, path + QStringLiteral("\r\nFile not found!"));
    if (!mdlFunLib::OpenPlainFile(path, f))
        mdlFunLib::FatalError(source, path + QStringLiteral("\r\nFile read fail!"));
    const QByteArray bytes = f.readAll();
    // conMaxLoadStr is the least size: a const.cfg written before the program used higher text
    // numbers must not leave those texts empty.
    mdlLang::LangFileResult r =
        mdlLang::ParseLangFile(bytes, mdlLang::TableSizeFor(bytes, conMaxLoadStr, kMaxLangTable));
    // Only the table is moved out of r; badLines is still whole for the report below.
    gLangStr = std::move(r.table);
    if (!r.badLines.empty()) {
        // One faulty line costs only its own text; the program and every other text stay.
        QStringList numbers;
        for (const int32_t n : r.badLines) numbers << QString::number(n);
        mdlFunLib::LogError(source,
                            path + QStringLiteral(" : malformed lines skipped: ") + numbers.join(u','), 0);
    }
}

// Call it after Init: the ini section is named by sLangName, and the last two texts come from the
// string table that LoadAllStr fills.
void clsAppEx::LoadOEMInfo() {
    m_sOEMFile = platform::JoinPath(OemFolder(), platform::ExeName() + QStringLiteral(".ini"));
    const auto read = [&](const char* key) {
        return mdlFunLib::ReadIni(m_sOEMFile, sLangName, QString::fromLatin1(key), QString());
    };
    sProductName = read("ProductName");
    sCompanyName = read("CompanyName");
    const QString logo = read("LogoFile");
    // Without this test an empty value would turn into the path of the oeminfo folder itself.
    sLogoFile = logo.isEmpty() ? QString() : OemPath(logo);
    const QString help = read("HelpFile");
    m_sHelpFile = help.isEmpty() ? QString() : OemPath(help);
    sWWW = read("WWW");
    sEmail = read("Email");
    const QString fore = read("ForeColor");
    nForeColor = fore.isEmpty() ? 0 : vb::ValLong(fore);
    const QString back = read("BackColor");
    // The text is tested, not the number, because 0 is a colour too: a BackColor of 0 gives black,
    // a missing one white.
    nBackColor = back.isEmpty() ? 0xFFFFFF : vb::ValLong(back);
    sCopyright = LangStr(42);
    sWarning = LangStr(53);
}
