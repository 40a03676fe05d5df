/*
 * Turns a press of a setup button into a started program, and supplies the choices around it as
 * free functions that need no window. For the language question, a locale becomes an identifier,
 * the identifier a name, and PickEntry looks that name up in the list that ReadLangList reads and
 * SortLangList orders. Font settings go from stored text through ParseFontSettings, where unusable
 * values become empty optionals, to ApplyFontSettings, which skips them. Launcher::cmdSetup_Click
 * joins the folder, the language question and the program search, and stops at the first step that
 * fails.
 */
#include "launcher/KovariLogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <algorithm>

#include "common/funlib/PlainFile.h"
#include "common/funlib/Settings.h"
#include "common/vb/CodePage.h"

namespace kovari {

namespace {

// PickEntry looks for sName by exact text, so spelling, letter case and the missing space before
// the bracket all have to agree with the entries in the list file.
struct LangName {
    int32_t nID;
    const char* sName;
};
// The names the viewer's language files carry, by the identifier of the language they are for.
constexpr std::array<LangName, 15> kLangNames{{
    {1025, "Arabic(SaudiArabia)"},
    {1029, "Czech"},
    {1031, "German(Standard)"},
    {1032, "Greek"},
    {1033, "English(US)"},
    {1036, "French(Standard)"},
    {1040, "Italian(Standard)"},
    {1042, "Korean"},
    {1045, "Polish"},
    {1049, "Russian"},
    {1055, "Turkish"},
    {1058, "Ukrainian"},
    {2052, "Chinese(Simplified)"},
    {2070, "Portuguese(Standard)"},
    {3082, "Spanish(ModernSort)"},
}};

// One row pairs a language and territory with their identifier. Swiss German is 2 << 10 | 7 =
// 0x0807 = 2055, which kLangNames lacks, so it ends as "Other", while Germany's 0x0407 = 1031
// gives "German(Standard)".
struct LocaleID {
    QLocale::Language language;
    QLocale::Territory territory;
    int32_t nID;
};
// Full language identifiers (sub-language << 10 | language) of the locales a ward's PC runs under:
// each language's standard country and its common neighbours, so that a neighbour is not taken for
// the standard form.
constexpr LocaleID kLocaleIDs[] = {
    {QLocale::Arabic, QLocale::SaudiArabia, 0x0401},   {QLocale::Arabic, QLocale::Egypt, 0x0C01},
    {QLocale::Czech, QLocale::Czechia, 0x0405},        {QLocale::German, QLocale::Germany, 0x0407},
    {QLocale::German, QLocale::Switzerland, 0x0807},   {QLocale::German, QLocale::Austria, 0x0C07},
    {QLocale::German, QLocale::Luxembourg, 0x1007},    {QLocale::Greek, QLocale::Greece, 0x0408},
    {QLocale::English, QLocale::UnitedStates, 0x0409}, {QLocale::English, QLocale::UnitedKingdom, 0x0809},
    {QLocale::English, QLocale::Australia, 0x0C09},    {QLocale::English, QLocale::Canada, 0x1009},
    {QLocale::English, QLocale::NewZealand, 0x1409},   {QLocale::English, QLocale::Ireland, 0x1809},
    {QLocale::Spanish, QLocale::Spain, 0x0C0A},        {QLocale::Spanish, QLocale::Mexico, 0x080A},
    {QLocale::French, QLocale::France, 0x040C},        {QLocale::French, QLocale::Belgium, 0x080C},
    {QLocale::French, QLocale::Canada, 0x0C0C},        {QLocale::French, QLocale::Switzerland, 0x100C},
    {QLocale::Italian, QLocale::Italy, 0x0410},        {QLocale::Italian, QLocale::Switzerland, 0x0810},
    {QLocale::Korean, QLocale::SouthKorea, 0x0412},    {QLocale::Polish, QLocale::Poland, 0x0415},
    {QLocale::Portuguese, QLocale::Brazil, 0x0416},    {QLocale::Portuguese, QLocale::Portugal, 0x0816},
    {QLocale::Russian, QLocale::Russia, 0x0419},       {QLocale::Turkish, QLocale::Turkey, 0x041F},
    {QLocale::Ukrainian, QLocale::Ukraine, 0x0422},    {QLocale::Chinese, QLocale::Taiwan, 0x0404},
    {QLocale::Chinese, QLocale::China, 0x0804},        {QLocale::Chinese, QLocale::HongKong, 0x0C04},
    {QLocale::Chinese, QLocale::Singapore, 0x1004},
};

// Blanks around the number are allowed. Empty text, "12.5" or a value beyond int gives nullopt,
// which keeps a stored 0 distinct from no usable number.
[[nodiscard]] std::optional<int> WholeNumber(const QString& s) {
    bool bOk = false;
    const int n = s.trimmed().toInt(&bOk);
    return bOk ? std::optional<int>(n) : std::nullopt;
}

// "True"/"False" as the store writes truth values, or a number (non-zero is true).
[[nodiscard]] std::optional<bool> TruthValue(const QString& s) {
    const QString t = s.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    // Tried after the two words, so "-1" and "1" are true and "0" is false; other text stays
    // undecided and leaves the font's own weight alone.
    if (const auto n = WholeNumber(t)) return *n != 0;
    return std::nullopt;
}

}  // namespace

QString GetLangNameByID(int32_t nLangID) {
    for (const LangName& l : kLangNames)
        if (l.nID == nLangID) return QString::fromLatin1(l.sName);
    return QStringLiteral("Other");
}

int32_t LangIDOfLocale(const QLocale& locale) {
    for (const LocaleID& l : kLocaleIDs)
        if (l.language == locale.language() && l.territory == locale.territory()) return l.nID;
    // 0 is not in kLangNames either, so an unlisted locale passes through GetLangNameByID as
    // "Other" without a special case.
    return 0;
}

int32_t SystemLangID() {
    return LangIDOfLocale(QLocale::system());
}

QStringList ParseLangList(const QByteArray& bytes) {
    static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
    QString text;
    if (bytes.startsWith(kUtf8Mark)) {
        // The mark is taken once; a second one belongs to the first line, as any other character would.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
        text = utf8(bytes.mid(kUtf8Mark.size()));
    } else {
        text = vb::FromAnsi(bytes);
    }
    QStringList entries;
    qsizetype nStart = 0;
    const qsizetype n = text.size();
    // Runs one step past the last character so that a final line without a line end is also taken.
    // For "A\r\nB" (n = 4), i = 1 appends "A" and skips to the LF, nStart becomes 3, and i = 4
    // appends "B".
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text[i] != u'\r' && text[i] != u'\n') continue;
        if (i > nStart) entries.append(text.mid(nStart, i - nStart));
        if (i < n && text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        nStart = i + 1;
    }
    return entries;
}

QStringList ReadLangList(const QString& sFile) {
    QFile f;
    // A file that cannot be opened gives the same empty list as an empty one, and PickEntry
    // answers both with -1.
    if (!mdlFunLib::OpenPlainFile(sFile, f)) return {};
    return ParseLangList(f.read(kMaxLangFileBytes));
}

QStringList SortLangList(QStringList entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // The second comparison settles names that differ only in case: "Czech" comes before
        // "czech" whatever their order in the file. Only identical texts remain equal.
        return c != 0 ? c < 0 : a < b;
    });
    return entries;
}

int PickEntry(const QStringList& sorted, const QString& sSystemLang) {
    if (sorted.isEmpty()) return -1;
    // The match is case-sensitive and takes the first of any duplicates. The index is valid only
    // for the list as passed in, so sorting has to come first.
    if (const qsizetype i = sorted.indexOf(sSystemLang); i >= 0) return static_cast<int>(i);
    if (const qsizetype i = sorted.indexOf(QStringLiteral("English(US)")); i >= 0) return static_cast<int>(i);
    return 0;
}

FontSettings ParseFontSettings(const QString& sName, const QString& sCharSet, const QString& sSize,
                               const QString& sBold) {
    FontSettings s;
    s.sName = sName;
    s.nCharSet = WholeNumber(sCharSet);
    // Out-of-range sizes are dropped, not clamped: "72" is kept, while "0", "73" and "abc" leave
    // nSize empty and the font keeps its own size.
    if (const auto n = WholeNumber(sSize); n && *n >= 1 && *n <= kMaxFontSize) s.nSize = n;
    s.bBold = TruthValue(sBold);
    return s;
}

FontSettings ReadFontSettings() {
    const QString app = QStringLiteral("Common");
    const QString sec = QStringLiteral("GUIAttr");
    return ParseFontSettings(mdlFunLib::MyGetSetting(app, sec, QStringLiteral("FontName"), "Times New Roman"),
                             mdlFunLib::MyGetSetting(app, sec, QStringLiteral("ChartSet"), 0),
                             mdlFunLib::MyGetSetting(app, sec, QStringLiteral("FontSize"), 12),
                             mdlFunLib::MyGetSetting(app, sec, QStringLiteral("FontBold"), "True"));
}

QFont ApplyFontSettings(QFont font, const FontSettings& s) {
    // The name switches the whole group: without one, a stored size or bold value has no effect
    // either.
    if (s.sName.isEmpty()) return font;
    font.setFamily(s.sName);
    if (s.nSize) font.setPointSize(*s.nSize);
    if (s.bBold) font.setBold(*s.bBold);
    return font;
}

QString SetupFolder(const QString& sBaseFolder, int nIndex) {
    // This check guards the array access below, since a negative index cast to size_t would become
    // a huge one. With base "/m", index 1 gives "/m/PDF".
    if (nIndex < 0 || nIndex >= static_cast<int>(kSetupButtons.size())) return QString();
    return sBaseFolder + u'/' + QLatin1String(kSetupButtons[static_cast<size_t>(nIndex)].sFolder);
}

QString FindSetupProgram(const QString& sFolder) {
    for (const char* name : {"setup", "setup.sh"}) {
        const QFileInfo fi(sFolder + u'/' + QLatin1String(name));
        // A directory called "setup", or a file without execute permission, is passed over and
        // "setup.sh" is tried next. The absolute path matters because the program is started with
        // another working directory, where a relative one could point elsewhere.
        if (fi.isFile() && fi.isExecutable()) return fi.absoluteFilePath();
    }
    return QString();
}

bool StartSetup(const QString& sProgram, const QString& sFolder, qint64* pPid) {
    // The started program is independent of the launcher and outlives it. True means only that it
    // started, not that the installation succeeded.
    return QProcess::startDetached(sProgram, {}, sFolder, pPid);
}

Launcher::Launcher(QString sBaseFolder_, Ports ports_)
    : ports(std::move(ports_)), sBaseFolder(std::move(sBaseFolder_)) {}

Outcome Launcher::cmdSetup_Click(int nIndex) {
    const QString sFolder = SetupFolder(sBaseFolder, nIndex);
    // Has to come before kSetupButtons is indexed below. A valid index never yields an empty
    // folder, as the path holds at least the slash and the folder name.
    if (sFolder.isEmpty()) return Outcome::NoButton;
    if (kSetupButtons[static_cast<size_t>(nIndex)].bAskLanguage) {
        const QString sLangFile = sFolder + u'/' + QLatin1String(kLangFileName);
        // Without a list file the question is skipped and the setup goes on. With one, an unset
        // askLanguage port counts as a cancel, so nothing starts without an answer.
        if (QFileInfo(sLangFile).isFile() && !(ports.askLanguage && ports.askLanguage(sLangFile)))
            return Outcome::Cancelled;
    }
    const QString sProgram = FindSetupProgram(sFolder);
    if (sProgram.isEmpty()) return Outcome::NoProgram;
    // An unset start port gives NotStarted instead of calling an empty function.
    return ports.start && ports.start(sProgram, sFolder) ? Outcome::Started : Outcome::NotStarted;
}

}  // namespace kovari
