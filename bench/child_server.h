#pragma once

// A fake service in a child process of the benchmark, so that what it holds and does counts
// neither in the benchmark's memory nor in its time.

#include <QProcess>
#include <QString>

#include <cstdio>

// In the parent: starts program with --serve and reads the port it prints; 0 when it did not
// start.
inline int startChildServer(QProcess &server, const QString &program)
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(program, {QStringLiteral("--serve")});
    if (!server.waitForReadyRead(20000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 0;
    }
    return server.readLine().trimmed().toInt();
}

// In the child: prints the port for the parent and serves until the parent closes its input.
inline int serveUntilClosed(quint16 port)
{
    std::printf("%d\n", int(port));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
