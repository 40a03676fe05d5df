#pragma once
// Texts both programs write about their sockets: a peer's address and a socket error block.
#include <QHostAddress>
#include <QString>

namespace platform {

// An IPv4 address in dotted form also when the socket holds it IPv4-mapped in IPv6.
[[nodiscard]] QString AddressText(const QHostAddress& a);

// "Number=", "Description=", "Scode=" n "(0x" hex ")" and "Source=" lines joined by CR LF.
[[nodiscard]] QString SocketErrorText(int nNumber, const QString& sDescription, const QString& sSource);

}  // namespace platform
