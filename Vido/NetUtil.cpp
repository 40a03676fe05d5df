#include "Vido/NetUtil.h"

#include <poll.h>

#include <QAbstractSocket>

namespace vido {

bool ReadWaitingNow(QAbstractSocket& sock) {
    if (sock.state() != QAbstractSocket::ConnectedState) return false;
    // Asked of the descriptor first: a wait that finds nothing reports a time-out as the socket's
    // error, which its owner would take for a failed link.
    pollfd p{static_cast<int>(sock.socketDescriptor()), POLLIN, 0};
    if (p.fd < 0 || ::poll(&p, 1, 0) != 1 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
    return sock.waitForReadyRead(0);
}

}  // namespace vido
