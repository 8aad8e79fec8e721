#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// A loopback port whose accept queue is full: the kernel drops every new handshake, so a
// client stays connecting, as with a server too busy to take more connections.
class FullListener
{
public:
    FullListener();
    ~FullListener();

    FullListener(const FullListener &) = delete;
    FullListener &operator=(const FullListener &) = delete;

    quint16 port() const { return m_port; }

    // Frees the queue, then for waitMs accepts whatever connects and returns every byte
    // that arrived on those connections.
    QByteArray drain(int waitMs);

private:
    int m_socket = -1;
    quint16 m_port = 0;
    std::vector<int> m_fillers;
};
