#include "loopback_sockets.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace {

int portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

} // namespace

// Debian's libcpp-httplib is compiled with no MSG_NOSIGNAL, so a write to a client that hung
// up raises SIGPIPE on the writing thread. Threads inherit the mask, so blocking it on the
// listening thread covers the workers it starts; the signal stays pending there, unseen.
void LoopbackSockets::blockSigpipe()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// httplib hands handlers no socket, so the connection is found among the process's file
// descriptors: the server side has the service's port as its own, and a peer.
void LoopbackSockets::shutdownConnections(quint16 servicePort, int peerPort)
{
    DIR *directory = opendir("/proc/self/fd");
    if (!directory)
        return;
    while (const dirent *entry = readdir(directory)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(directory))
            continue;
        struct stat status = {};
        if (fstat(int(fd), &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        sockaddr_storage address = {};
        socklen_t length = sizeof address;
        if (getsockname(int(fd), reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
            portOf(address) != servicePort) {
            continue;
        }
        length = sizeof address;
        if (getpeername(int(fd), reinterpret_cast<sockaddr *>(&address), &length) != 0)
            continue;
        if (peerPort == -1 || portOf(address) == peerPort)
            shutdown(int(fd), SHUT_RDWR);
    }
    closedir(directory);
}

quint16 LoopbackSockets::listenOnLoopback(int socket, int backlog)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(socket, backlog) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(socket);
        throw std::runtime_error("cannot listen on a loopback port");
    }
    return ntohs(address.sin_port);
}
