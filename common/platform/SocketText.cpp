/*
 * Formats a peer's address and a socket error as plain text.
 */
#include "common/platform/SocketText.h"

#include "common/vb/Convert.h"

namespace platform {

QString AddressText(const QHostAddress& a) {
    bool isV4 = false;
    const quint32 v4 = a.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : a.toString();
}

QString SocketErrorText(int nNumber, const QString& sDescription, const QString& sSource) {
    // The three texts go in with one call, so a %1 inside the description stays as it is.
    return QStringLiteral("Number=%1\r\nDescription=%2\r\nScode=%1(0x%3)\r\nSource=%4")
        .arg(nNumber)
        .arg(sDescription, vb::Hex(nNumber), sSource);
}

}  // namespace platform
