#include "silent_listener.h"

#include "loopback_sockets.h"

#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

SilentListener::SilentListener()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0)
        throw std::runtime_error("cannot create a socket");
    // A small receive buffer, so an upload stalls after a few hundred kilobytes.
    const int bufferSize = 4096;
    setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    m_port = LoopbackSockets::listenOnLoopback(m_socket, 16);
}

SilentListener::~SilentListener()
{
    ::close(m_socket);
}
