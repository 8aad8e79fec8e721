/*
 * Provides a listening loopback port whose accept queue is kept full, so that further clients wait
 * in connecting. The constructor fills the queue with its own connections and holds them open.
 * drain() gives them up, accepts what is waiting and returns the bytes received; the queue is not
 * filled again afterwards.
 */
#include "full_listener.h"

#include "loopback_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <stdexcept>

namespace {

constexpr int kFillers = 3;

void closeAll(std::vector<int> &sockets)
{
    for (const int socket : sockets)
        ::close(socket);
    // Emptied so that the destructor, running after drain(), does not close numbers that may since
    // belong to other descriptors.
    sockets.clear();
}

} // namespace

FullListener::FullListener()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (m_socket < 0)
        throw std::runtime_error("cannot create a socket");
    // A backlog of 0 holds one finished handshake; the fillers take it and the rest wait.
    m_port = LoopbackSockets::listenOnLoopback(m_socket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    for (int i = 0; i < kFillers; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hang the
        // constructor.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        m_fillers.push_back(filler);
    }
    // Until the first handshake is queued a client could still get in.
    pollfd first{m_fillers.front(), POLLOUT, 0};
    ::poll(&first, 1, 1000);
}

FullListener::~FullListener()
{
    closeAll(m_fillers);
    ::close(m_socket);
}

QByteArray FullListener::drain(int waitMs)
{
    closeAll(m_fillers);
    std::vector<int> accepted;
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // Runs for the whole of waitMs even once data has arrived, as more may follow.
    while (clock.elapsed() < waitMs) {
        for (int socket; (socket = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;)
            accepted.push_back(socket);
        for (const int socket : accepted) {
            char buffer[4096];
            // Stops at the end of a connection or when nothing is ready. Bytes of several
            // connections are joined in the order read.
            for (ssize_t got; (got = ::read(socket, buffer, sizeof buffer)) > 0;)
                received.append(buffer, got);
        }
        ::usleep(20'000);
    }
    closeAll(accepted);
    return received;
}
