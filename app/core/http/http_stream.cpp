/*
 * Hands out a reply's body by pulling from its watcher, waiting for progress whenever nothing has
 * arrived yet.
 */
#include "core/http/http_stream.h"

#include "core/http/reply_watcher.h"

HttpStream::HttpStream(std::unique_ptr<ReplyWatcher> watcher) : m_watcher(std::move(watcher))
{}

HttpStream::~HttpStream() = default;

QCoro::Task<std::optional<QByteArray>> HttpStream::next()
{
    while (!m_done) {
        // Bytes come before the finish check, so data that arrived ahead of a failure is still
        // delivered.
        if (m_watcher->bytesAvailable() > 0)
            co_return m_watcher->takeAvailable();
        if (m_watcher->isFinished()) {
            // Set before the throw, so a failure is reported once and later calls return none.
            m_done = true;
            if (m_watcher->failure())
                throw *m_watcher->failure();
            break;
        }
        co_await m_watcher->progressed();
    }
    co_return std::nullopt;
}

QCoro::Task<QByteArray> HttpStream::readAll()
{
    QByteArray body;
    while (const std::optional<QByteArray> chunk = co_await next())
        body += *chunk;
    co_return body;
}

qint64 HttpStream::bytesRead() const
{
    return m_watcher->bytesRead();
}

void HttpStream::cancel()
{
    m_watcher->cancel();
}
