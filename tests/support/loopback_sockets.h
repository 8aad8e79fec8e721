#pragma once

#include <QtGlobal>

// Socket-level controls the fake service needs and httplib does not offer.
namespace LoopbackSockets {

// Blocks SIGPIPE on the calling thread and on the threads it starts afterwards.
void blockSigpipe();

// Shuts down this process's server-side connections whose own port is servicePort and whose
// peer port is peerPort (every one of them when peerPort is -1).
void shutdownConnections(quint16 servicePort, int peerPort);

// Binds socket to a free loopback port and listens with backlog; returns the port. Closes
// the socket and throws std::runtime_error when it cannot.
quint16 listenOnLoopback(int socket, int backlog);

} // namespace LoopbackSockets
