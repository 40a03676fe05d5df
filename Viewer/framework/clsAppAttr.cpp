/*
 * Loads the application settings through one key table and turns dates between stored, shown and
 * typed text. The table's order matters on loading, because property entries run their set
 * operations as they are reached. SetDateFormat derives the display formats that BackupTime writes
 * with and ReadDateText reads with, while the backup time itself is kept as a stamp that does not
 * depend on the chosen format.
 */
#include "Viewer/framework/clsAppAttr.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include "common/funlib/Tick.h"
#include "common/vb/Format.h"

namespace {

using C = clsAppAttr;

// Only the first match is replaced; without a match the text comes back unchanged.
QString ReplaceFirst(const QString& s, const QString& what, const QString& with, Qt::CaseSensitivity cs) {
    const qsizetype at = s.indexOf(what, 0, cs);
    if (at < 0) return s;
    QString out = s;
    out.replace(at, what.size(), with);
    return out;
}

// A text that reads as a date-time: the internal stamp and its shorter forms, or the user's own
// short date with or without a time.
bool ReadDateTime(const QString& sText, vb::Date* out) {
    const QString s = sText.trimmed();
    if (s.isEmpty()) return false;
    if (vb::ParseIsoDate(s, out)) return true;
    const QLocale loc;
    const QString d = loc.dateFormat(QLocale::ShortFormat);
    // These are Qt patterns, where MM is the month and mm the minute, unlike the patterns in
    // sDateFormat, where mm also stands for the month. The date-only pattern gives midnight.
    const QString formats[] = {
        QStringLiteral("yyyy-MM-dd HH:mm"),
        loc.dateTimeFormat(QLocale::ShortFormat),
        d + QStringLiteral(" HH:mm:ss"),
        d + QStringLiteral(" HH:mm"),
        d,
    };
    for (const QString& f : formats) {
        const QDateTime dt = loc.toDateTime(s, f);
        if (dt.isValid()) {
            *out = vb::FromQDateTime(dt);
            return true;
        }
    }
    return false;
}

// A time in one of the given display formats, as the program itself showed it (the backup window
// hands the shown text back). Its numbers are tried as year-month-day, day-month-year and
// month-day-year, and only a reading that shows again as the very same text in one of the formats
// is taken, the first format first, so the day-month order is the format's own and not the
// locale's.
bool ReadShownDateTime(const QString& sText, const QStringList& formats, vb::Date* out) {
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QStringList parts;
    for (auto it = number.globalMatch(sText); it.hasNext();) parts << it.next().captured();
    // Three groups are a bare date; up to three more are hour, minute and second, and those absent
    // count as 0.
    if (parts.size() < 3 || parts.size() > 6) return false;
    // Up to two digits fall in 1930 to 2029: 29 gives 2029 and 30 gives 1930.
    auto year = [](const QString& digits) {
        const int y = digits.toInt();
        if (digits.size() > 2) return y;
        return y < 30 ? 2000 + y : 1900 + y;
    };
    const int hour = parts.size() > 3 ? parts[3].toInt() : 0;
    const int minute = parts.size() > 4 ? parts[4].toInt() : 0;
    const int second = parts.size() > 5 ? parts[5].toInt() : 0;
    if (!QTime::isValid(hour, minute, second)) return false;
    // For 05/03/2024 the first candidate is invalid, the second is 5 March and the third 3 May.
    // With mm/dd/yyyy only 3 May formats back to the same text, so the comparison below settles
    // the order.
    const QDate candidates[] = {
        QDate(year(parts[0]), parts[1].toInt(), parts[2].toInt()),
        QDate(year(parts[2]), parts[1].toInt(), parts[0].toInt()),
        QDate(year(parts[2]), parts[0].toInt(), parts[1].toInt()),
    };
    // The formats in their order of preference: the user's own before the system's short date.
    for (const QString& f : formats) {
        // While the constructor loads, sBackupTime is set before nDateFormat, so the user's own
        // formats are still empty then.
        if (f.isEmpty()) continue;
        for (const QDate& date : candidates) {
            if (!date.isValid()) continue;
            const vb::Date d = vb::FromQDateTime(QDateTime(date, QTime(hour, minute, second)));
            if (vb::FormatDate(d, f) == sText) {
                *out = d;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

clsAppAttr::clsAppAttr() {
    LoadAttr();
}

std::span<const attr::Key<clsAppAttr>> clsAppAttr::Keys() {
    using attr::kNoDefault;
    // sBackupTime has to save through BackupTimeStamp: BackupTime gives display text without
    // seconds, in a format the user can change. Ranges clamp on loading, so a stored nTCPPort of
    // 80 becomes 1000 and an nDateFormat of 7 becomes 3.
    static const attr::Key<C> keys[] = {
        {"AppAttr", "nDisableOS", "0", attr::LongProperty<C>{&C::DisableOS, &C::SetDisableOS}},
        {"AppAttr", "nProtectSetup", "0", &C::nProtectSetup},
        {"AppAttr", "nProtectArchive", "0", &C::nProtectArchive},
        {"AppAttr", "nChalkboardEn", "0", &C::nChalkboardEn},
        {"AppAttr", "nPartogramEn", "0", &C::nPartogramEn},
        {"AppAttr", "nMoveBedEn", "-1", &C::nMoveBedEn},
        {"AppAttr", "nTimeConflictEn", "-1", &C::nTimeConflictEn},
        {"AppAttr", "nRemoveSelectedEn", "0", &C::nRemoveSelectedEn, {}, kNoDefault},
        {"AppAttr", "nClassifiedUser", "0", &C::nClassifiedUser},
        {"AppAttr", "nTovraAlarmSelf", "-1", &C::nTovraAlarmSelf},
        {"AppAttr", "nRemoteWritable", "0", &C::nRemoteWritable},
        {"AppAttr", "nModifyArchive", "-1", &C::nModifyArchive},
        {"AppAttr", "sBackupPath", "D:\\fmBackup", &C::sBackupPath},
        {"AppAttr", "nBackupRemind", "0", &C::nBackupRemind},
        {"AppAttr",
         "sBackupTime",
         "",
         attr::TextProperty<C>{&C::BackupTimeStamp, &C::SetBackupTime},
         {},
         kNoDefault},
        {"AppAttr", "sExportPath", "C:\\fmExport", &C::sExportPath},
        {"AppAttr", "nExportFormat", "0", &C::nExportFormat},
        {"AppAttr", "sCopyTo", "C:", &C::sCopyTo},
        {"AppAttr", "nOpenFileArchive", "-1", &C::nOpenFileArchive},
        {"AppAttr", "nAutoStart", "-1", &C::nAutoStart},
        {"AppAttr", "nDateFormat", "0", attr::LongProperty<C>{&C::DateFormat, &C::SetDateFormat}, {0, 3}},
        {"AppAttr", "nDownLoadFileType", "0", &C::nDownLoadFileType, {0, 1}},
        {"AppAttr", "sDownloadPath", "C:\\fmDown", &C::sDownloadPath},
        {"AppAttr", "nTCPPort", "3300", &C::nTCPPort, {1000, 9900}},
        {"Ethernet", "nListenPort", "5510", &C::nListenPort, {5510, 5519}},
        {"AppAttr", "nCommProtocol", "0", &C::nCommProtocol, {0, 1}},
        {"AppAttr", "nCommPort", "0", &C::nCommPort, {0, 16}},
        {"AppAttr", "nOpenCOMDelay", "5", &C::nOpenCOMDelay},
        {"AppAttr", "nCloseCOMDelay", "0", &C::nCloseCOMDelay},
        {"RS485", "nBaseDelay", "30", &C::nBaseDelay},
        {"RS485", "fmsPerByte", "0.2", &C::fmsPerByte},
        {"RS485", "nRequireInterval", "10", &C::nRequireInterval},
        {"RS485", "nTavolinBWaitForCloseRTS", "80", &C::nTavolinBWaitForCloseRTS},
        {"RS485", "nTavolinBAddBaseDelay", "120", &C::nTavolinBAddBaseDelay},
        {"RS485", "nMaxDeviceNo", "32", &C::nMaxDeviceNo},
    };
    return keys;
}

QString clsAppAttr::BackupTime() const {
    vb::Date d = 0.0;
    // A failed parse gives empty text, so the 0.0 start date is never shown.
    if (m_sBackupTime.isEmpty() || !vb::ParseIsoDate(m_sBackupTime, &d)) return QString();
    return vb::FormatDate(d, sDateFormat_hhmm);
}

bool clsAppAttr::ReadDateText(const QString& sText, vb::Date* out) const {
    // The internal stamp first, then the forms this program shows times in, then the locale's.
    const QStringList shown = {sDateFormat_hhmmss,
                               sDateFormat_hhmm,
                               sDateFormat,
                               QStringLiteral("ddddd hh:mm:ss"),
                               QStringLiteral("ddddd hh:mm"),
                               QStringLiteral("ddddd")};
    const QString s = sText.trimmed();
    // The first reader that succeeds wins. The shown forms go before the locale's, so a text in
    // the user's dd/mm/yyyy is not taken as month first on a system with that order.
    return vb::ParseIsoDate(s, out) || ReadShownDateTime(s, shown, out) || ReadDateTime(s, out);
}

void clsAppAttr::SetBackupTime(const QString& sText) {
    vb::Date d = 0.0;
    // Unreadable text clears the previous stamp instead of keeping it.
    m_sBackupTime = ReadDateText(sText, &d) ? mdlFunLib::DateTimeToStr(d) : QString();
}

// The number is kept as given, even when it falls to the default case, and is what SaveAttr writes
// back.
void clsAppAttr::SetDateFormat(int32_t n) {
    m_nDateFormat = n;
    switch (n) {
        case 0:
            sDateFormat = QStringLiteral("ddddd");
            break;
        case 1:
            sDateFormat = QStringLiteral("mm/dd/yyyy");
            break;
        case 2:
            sDateFormat = QStringLiteral("dd/mm/yyyy");
            break;
        default:
            sDateFormat = QStringLiteral("yyyy-mm-dd");
            break;
    }
    // The derived texts are rebuilt here on each change, so assigning sDateFormat directly would
    // leave them out of step.
    sDateFormat_hhmm = sDateFormat + QStringLiteral(" hh:mm");
    sDateFormat_hhmmss = sDateFormat + QStringLiteral(" hh:mm:ss");
    sDateFormatIndication = GetDateFormatIndication(sDateFormat);
}

// Formats a sample date whose year, month and day cannot be mistaken for each other, then swaps
// each part for its letters: mm/dd/yyyy shows 12/30/1987 and comes back as mm/dd/yyyy. A format
// that does not end in the year, such as yyyy-mm-dd, gives empty text.
QString clsAppAttr::GetDateFormatIndication(const QString& sFormat) {
    QString s = vb::FormatDate(vb::MakeDate(1987, 12, 30), sFormat);
    if (!s.endsWith(QStringLiteral("87")) || !s.contains(QStringLiteral("30"))) return QString();
    // The four-digit year goes first; replacing 87 first would leave 19yy.
    s = ReplaceFirst(s, QStringLiteral("1987"), QStringLiteral("yyyy"), Qt::CaseInsensitive);
    s = ReplaceFirst(s, QStringLiteral("87"), QStringLiteral("yy"), Qt::CaseInsensitive);
    s = ReplaceFirst(s, QStringLiteral("12"), QStringLiteral("mm"), Qt::CaseInsensitive);
    s = ReplaceFirst(s, QStringLiteral("Dec"), QStringLiteral("mmm"), Qt::CaseSensitive);
    return ReplaceFirst(s, QStringLiteral("30"), QStringLiteral("dd"), Qt::CaseInsensitive);
}
