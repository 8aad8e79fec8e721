#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class ReplyWatcher;

// The body of a streamed answer, handed out chunk by chunk as the network delivers it.
// A failure of the connection, the request's cancellation token or cancel() ends it with
// an HttpException, also while next() waits for the network.
class HttpStream : public QObject
{
    Q_OBJECT

public:
    explicit HttpStream(std::unique_ptr<ReplyWatcher> watcher);
    ~HttpStream() override;

    // The next chunk, or none once the body is complete.
    QCoro::Task<std::optional<QByteArray>> next();
    // The rest of the body in one piece.
    QCoro::Task<QByteArray> readAll();
    void cancel();
    bool isDone() const { return m_done; }
    // Bytes handed out so far; 0 at the end of an empty body.
    qint64 bytesRead() const;

private:
    std::unique_ptr<ReplyWatcher> m_watcher;
    bool m_done = false;
};
