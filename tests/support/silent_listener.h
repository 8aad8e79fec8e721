#pragma once

#include <QtGlobal>

// A loopback port that completes TCP handshakes (the kernel queues them) but never accepts,
// reads or answers: a server that has hung. Requests to it connect, may send a little, then
// wait forever.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();

    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};
