#include "common/vb/CodePage.h"

#include <QList>

#include <iconv.h>

#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vb {

namespace {

// A code page iconv does not know is replaced by windows-1252 rather than losing every text.
QByteArray Usable(const QByteArray& name) {
    if (name.isEmpty()) return QByteArrayLiteral("WINDOWS-1252");
    iconv_t cd = iconv_open(name.constData(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return QByteArrayLiteral("WINDOWS-1252");
    iconv_close(cd);
    return name;
}

QByteArray& CurrentName() {
    static QByteArray name = Usable(qgetenv("CALVORA_CODEPAGE"));
    return name;
}

// Opening a converter costs far more than converting a field, and the recording files convert
// thousands of short fields per save: the two converters of the current code page are kept open.
class Converter {
public:
    Converter() = default;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { Close(); }
    // An open converter from "from" to "to", reset to its initial state; (iconv_t)-1 when none.
    iconv_t Get(const char* to, const char* from) {
        if (m_cd == reinterpret_cast<iconv_t>(-1) || m_to != to || m_from != from) {
            Close();
            m_to = to;
            m_from = from;
            m_cd = iconv_open(to, from);
        }
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    void Close() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
        m_cd = reinterpret_cast<iconv_t>(-1);
    }
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
    QByteArray m_to, m_from;
};

// The bytes a single-byte code page leaves without a character. Windows reads those of 0x80..0x9F
// as the C1 control of the same number (0x81 <-> U+0081) and writes that control back as the
// byte, so a text field of a recording survives a load and a save whatever bytes it holds;
// iconv refuses them, and the conversion below does what Windows does instead.
struct Holes {
    bool singleByte = false;
    std::bitset<256> hole;
    bool asciiSame = false;  // bytes 0..127 are the same characters, both ways
};

// Whether every byte below 128 converts to the character of that number. Then a text of such
// bytes alone (most names and marks) needs no converter.
bool AsciiSame(iconv_t cd) {
    for (int b = 0; b < 128; ++b) {
        char in = static_cast<char>(b);
        char16_t out[4] = {};
        char* src = &in;
        char* dst = reinterpret_cast<char*>(out);
        size_t srcLeft = 1, dstLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) ||
            sizeof out - dstLeft != 2 || out[0] != static_cast<char16_t>(b))
            return false;
    }
    return true;
}

Holes FindHoles(const QByteArray& name) {
    Holes h;
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) return h;
    h.asciiSame = AsciiSame(cd);
    h.singleByte = true;
    for (int b = 0; b < 256 && h.singleByte; ++b) {
        char in = static_cast<char>(b);
        char out[16];
        char* src = &in;
        char* dst = out;
        size_t srcLeft = 1, dstLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
            if (errno == EINVAL) h.singleByte = false;  // a lead byte: a multi-byte code page
            h.hole[static_cast<size_t>(b)] = true;
        }
    }
    iconv_close(cd);
    return h;
}

const Holes& HolesOf(const QByteArray& name) {
    thread_local QByteArray cachedName;
    thread_local Holes cached;
    if (cachedName != name || cachedName.isEmpty()) {
        cached = FindHoles(name);
        cachedName = name;
    }
    return cached;
}

// The C1 code point (decoding) or byte (encoding) that stands for the unit at src, or -1.
int C1StandIn(const Holes& h, const char* src, size_t srcLeft, bool bDecoding) {
    if (!h.singleByte) return -1;
    unsigned u = static_cast<uint8_t>(src[0]);
    if (!bDecoding) {
        if (srcLeft < 2) return -1;
        u |= static_cast<unsigned>(static_cast<uint8_t>(src[1])) << 8;
    }
    if (u < 0x80 || u > 0x9F || !h.hole[u]) return -1;
    return static_cast<int>(u);
}

// Converts with iconv; an input sequence the target lacks is replaced by the replacement bytes and
// skipped, so a text never fails to convert. The C1 stand-ins above are kept instead of replaced.
QByteArray Convert(const char* to, const char* from, const char* in, size_t inLen, size_t inUnit,
                   const QByteArray& replacement) {
    QByteArray out;
    if (inLen == 0) return out;
    // One kept converter per direction (and per thread, should a thread ever convert).
    const bool bDecoding = std::strcmp(from, "UTF-16LE") != 0;
    thread_local Converter toAnsi, fromAnsi;
    iconv_t cd = (bDecoding ? fromAnsi : toAnsi).Get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    const Holes& holes = HolesOf(QByteArray(bDecoding ? from : to));
    std::vector<char> buf(inLen * 4 + 16);
    char* src = const_cast<char*>(in);
    size_t srcLeft = inLen;
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), static_cast<qsizetype>(buf.size() - dstLeft));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: keep a C1 stand-in, or replace one input unit, and go on.
            const int c1 = C1StandIn(holes, src, srcLeft, bDecoding);
            if (c1 < 0)
                out.append(replacement);
            else if (bDecoding)
                out.append(static_cast<char>(c1)).append('\0');
            else
                out.append(static_cast<char>(c1));
            const size_t skip = srcLeft < inUnit ? srcLeft : inUnit;
            src += skip;
            srcLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

}  // namespace

QByteArray CodePageName() {
    return CurrentName();
}
void SetCodePage(const QByteArray& name) {
    CurrentName() = Usable(name);
}

bool AllAscii(const char* data, qsizetype size) {
    // Eight bytes at a time: a day's trace checks 60-byte mark texts by the thousand.
    uint64_t high = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, data + i, 8);
        high |= w;
    }
    for (; i < size; ++i) high |= static_cast<uint8_t>(data[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

namespace {

bool AllAscii(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

}  // namespace

QByteArray ToAnsi(const QString& s) {
    if (HolesOf(CurrentName()).asciiSame && AllAscii(s)) return s.toLatin1();
    const auto* data = reinterpret_cast<const char*>(s.utf16());
    return Convert(CurrentName().constData(), "UTF-16LE", data, static_cast<size_t>(s.size()) * 2, 2, "?");
}

QByteArray ToAnsiReadable(const QString& s) {
    QByteArray out = ToAnsi(s);
    if (out.count('?') == s.count(u'?')) return out;
    out.clear();
    for (const uint c : s.toUcs4()) {
        const char32_t ch = c;
        const QByteArray b = ToAnsi(QString::fromUcs4(&ch, 1));
        // A character beyond the 16-bit plane comes back as one "?" for each of its two halves.
        if (ch != U'?' && !b.isEmpty() && b.count('?') == b.size())
            out += QStringLiteral("<U+%1>").arg(c, 4, 16, QLatin1Char('0')).toUpper().toLatin1();
        else
            out += b;
    }
    return out;
}

QString FromAnsi(const char* data, qsizetype size) {
    if (size <= 0) return QString();
    if (HolesOf(CurrentName()).asciiSame && AllAscii(data, size)) return QString::fromLatin1(data, size);
    const QByteArray u16 = Convert("UTF-16LE", CurrentName().constData(), data, static_cast<size_t>(size), 1,
                                   QByteArray("?\0", 2));
    return QString(reinterpret_cast<const QChar*>(u16.constData()), u16.size() / 2);
}

bool AsciiIsSame() {
    return HolesOf(CurrentName()).asciiSame;
}

QString FromAnsi(const QByteArray& bytes) {
    return FromAnsi(bytes.constData(), bytes.size());
}

}  // namespace vb
