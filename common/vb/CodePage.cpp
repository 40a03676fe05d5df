#include "common/vb/CodePage.h"

#include <iconv.h>

#include <cerrno>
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

// Converts with iconv; an input sequence the target lacks is replaced by the replacement bytes and
// skipped, so a text never fails to convert.
QByteArray Convert(const char* to, const char* from, const char* in, size_t inLen, size_t inUnit,
                   const QByteArray& replacement) {
    QByteArray out;
    if (inLen == 0) return out;
    // One kept converter per direction (and per thread, should a thread ever convert).
    thread_local Converter toAnsi, fromAnsi;
    iconv_t cd = (std::strcmp(from, "UTF-16LE") == 0 ? toAnsi : fromAnsi).Get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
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
            // EILSEQ or EINVAL: replace one input unit and go on.
            out.append(replacement);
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

QByteArray ToAnsi(const QString& s) {
    const auto* data = reinterpret_cast<const char*>(s.utf16());
    return Convert(CurrentName().constData(), "UTF-16LE", data, static_cast<size_t>(s.size()) * 2, 2, "?");
}

QString FromAnsi(const char* data, qsizetype size) {
    if (size <= 0) return QString();
    const QByteArray u16 = Convert("UTF-16LE", CurrentName().constData(), data, static_cast<size_t>(size), 1,
                                   QByteArray("?\0", 2));
    return QString(reinterpret_cast<const QChar*>(u16.constData()), u16.size() / 2);
}

QString FromAnsi(const QByteArray& bytes) {
    return FromAnsi(bytes.constData(), bytes.size());
}

}  // namespace vb
