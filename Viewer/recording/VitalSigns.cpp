/*
 * Decodes vital sign texts into numbers and formats them as chart lines. Both parsers read their
 * digits through HexByteAt, so a damaged text gives values of 255 and not an error. The two line
 * functions return early without gBioValueList, because the helpers that look up descriptors use
 * it unchecked; a key missing from the list just gives empty text.
 */
#include "Viewer/recording/VitalSigns.h"

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "common/funlib/Text.h"

namespace chart {

namespace {

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

QString Show(const char* sKey, int32_t v, bool bNameAndUnit) {
    const clsBioValue* b = gBioValueList->Item(sKey);
    return b ? b->ShowText(v, bNameAndUnit, bNameAndUnit) : QString();
}

QString Caption(const char* sKey) {
    const clsBioValue* b = gBioValueList->Item(sKey);
    return b ? b->ShowCaption(false) : QString();
}

QString Unit(const char* sKey) {
    const clsBioValue* b = gBioValueList->Item(sKey);
    return b ? b->sUnit : QString();
}

QString NIBPLine(int32_t nSys, int32_t nDia, int32_t nMap) {
    return Caption("NIBP") + QStringLiteral(" : ") + Show("SYS", nSys, false) + u'/' +
           Show("DIA", nDia, false) + u'(' + Show("MAP", nMap, false) + u')' + u' ' + Unit("NIBP");
}

// Characters an item of the code text takes, by its letter.
int ItemLength(QChar c) {
    // A length of 4 or more is the letter, one skipped character and two digits per value: 2 + 2 x
    // 1 = 4, 2 + 2 x 2 = 6 for k, 2 + 2 x 3 = 8 for g.
    switch (c.unicode()) {
        case u'a':
        case u'b':
        case u'c':
        case u'd':
            return 2;
        case u'e':
        case u'f':
        case u'h':
        case u'i':
        case u'j':
            return 4;
        case u'k':
            return 6;
        case u'g':
            return 8;
        default:
            return 1;
    }
}

// The parameter of an item with one value.
const char* SingleValueKey(char c) {
    switch (c) {
        case 'e':
            return "MHR";
        case 'f':
            return "MSpO2";
        case 'h':
            return "RR";
        case 'i':
            return "Temp1";
        case 'j':
            return "Temp2";
        default:
            return nullptr;
    }
}

}  // namespace

int32_t HexByteAt(QStringView s, qsizetype p) {
    if (p < 0 || p + 1 >= s.size()) return 255;
    const int hi = HexDigit(s[p]);
    const int lo = HexDigit(s[p + 1]);
    return hi < 0 || lo < 0 ? 255 : hi * 16 + lo;
}

std::array<int32_t, 10> ParseVitalValues(QStringView sText) {
    std::array<int32_t, 10> v{};
    // A short text is no special case: values past its end come out as 255.
    for (size_t k = 0; k < v.size(); ++k) v[k] = HexByteAt(sText, static_cast<qsizetype>(2 * k));
    return v;
}

std::vector<VitalCodeItem> ParseVitalCode(const QString& sText) {
    const QString s = mdlFunLib::TrimEx(sText);
    // Trace of "e064g0785064": e at 0 reads position 2, hexadecimal 64 = 100; g at 4 reads
    // positions 6, 8 and 10, giving 120, 80 and 100; i then reaches 12 and the loop ends.
    std::vector<VitalCodeItem> items;
    // 0-based: an item starts at i while at least two more characters follow it.
    for (qsizetype i = 0; i + 2 < s.size();) {
        const QChar c = s[i];
        const int nLen = ItemLength(c);
        if (nLen > 2) {
            VitalCodeItem item;
            // Only the letters e to k get here, so the cast to char loses nothing.
            item.cCode = static_cast<char>(c.unicode());
            for (int j = 0; 2 + 2 * j < nLen && j < 3; ++j)
                item.v[static_cast<size_t>(j)] = HexByteAt(s, i + 2 + 2 * j);
            // An item cut off after its first digit is still kept, with 255 as its value.
            items.push_back(item);
        }
        i += nLen;
    }
    return items;
}

QStringList VitalValueLines(QStringView sText) {
    if (!gBioValueList) return {};
    const std::array<int32_t, 10> v = ParseVitalValues(sText);
    return {Show("MHR", v[0], true), Show("MSpO2", v[1], true), NIBPLine(v[2], v[3], v[4]),
            Show("RR", v[5], true), Show("Temp1", v[6], true)};
}

QStringList VitalCodeLines(const QString& sText) {
    QStringList lines;
    if (!gBioValueList) return lines;
    for (const VitalCodeItem& it : ParseVitalCode(sText)) {
        if (it.cCode == 'g') {
            lines << NIBPLine(it.v[0], it.v[1], it.v[2]);
        } else if (it.cCode == 'k') {
            QString t = Show("Temp1", it.v[0], false);
            // Without a second temperature the slash is left out too; the unit follows once for
            // both.
            if (it.v[1] != 255) t += u'/' + Show("Temp2", it.v[1], false);
            lines << Caption("Temp") + QStringLiteral(" : ") + t + Unit("Temp");
        } else if (const char* key = SingleValueKey(it.cCode)) {
            lines << Show(key, it.v[0], true);
        }
    }
    return lines;
}

}  // namespace chart
