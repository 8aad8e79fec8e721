/*
 * Plays back a shared script as if it were a network: get() logs the url, waits one turn of the
 * event loop and turns the next reply into an answer, whose ScriptedBody then delivers the chunks.
 * Transports and bodies update counters in the same script, which lets a test see what is still
 * open after the transport itself is gone.
 */
#include "scripted_download_transport.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Reads the chunks without checking that they exist, so it may only be made from a reply that has
// them; get() sees to that.
class ScriptedBody : public DesktopDownloadTransport::Body
{
public:
    ScriptedBody(ScriptedDownloadTransport::Reply reply,
                 QUrl url,
                 std::shared_ptr<CancelToken> token,
                 std::shared_ptr<ScriptedDownloadTransport::Script> script)
        : m_reply(std::move(reply))
        , m_url(std::move(url))
        , m_token(std::move(token))
        , m_script(std::move(script))
    {
        ++m_script->bodiesOpen;
    }
    ~ScriptedBody() override { --m_script->bodiesOpen; }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        // Through the event loop, as the network delivers.
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(0ms);
        co_await tick;
        // Checked after the wait, so a cancel that came in meanwhile wins over a chunk that is
        // ready.
        if (m_token && m_token->isCancelled())
            throw cancelled();
        if (m_next < m_reply.chunks->size())
            co_return m_reply.chunks->at(m_next++);
        // Comes before the stall: a reply with both settings fails and does not wait.
        if (m_reply.failAfterChunks)
            throw HttpException(*m_reply.failAfterChunks, "GET", m_url, QStringLiteral("scripted"));
        // Without a token nothing could end the wait, so such a body simply ends.
        if (m_reply.stallAfterChunks && m_token) {
            co_await qCoro(m_token.get(), &CancelToken::cancelled);
            throw cancelled();
        }
        co_return std::nullopt;
    }

private:
    HttpException cancelled() const
    {
        return HttpException(HttpFailureKind::cancel, "GET", m_url, QStringLiteral("cancelled"));
    }

    ScriptedDownloadTransport::Reply m_reply;
    QUrl m_url;
    std::shared_ptr<CancelToken> m_token;
    std::shared_ptr<ScriptedDownloadTransport::Script> m_script;
    qsizetype m_next = 0;
};

} // namespace

ScriptedDownloadTransport::ScriptedDownloadTransport(std::shared_ptr<Script> script)
    : m_script(std::move(script))
{
    ++m_script->transportsMade;
}

ScriptedDownloadTransport::~ScriptedDownloadTransport() = default;

QCoro::Task<DesktopDownloadTransport::Answer>
ScriptedDownloadTransport::get(QUrl url, std::shared_ptr<CancelToken> cancelToken)
{
    m_script->requested.append(url);
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(0ms);
    co_await tick;
    // This and the cancel check come before takeFirst(), so a refused request uses up no reply.
    if (m_closed || m_script->replies.isEmpty())
        throw HttpException(
            HttpFailureKind::connectionError, "GET", url, QStringLiteral("no reply"));
    if (cancelToken && cancelToken->isCancelled())
        throw HttpException(HttpFailureKind::cancel, "GET", url, QStringLiteral("cancelled"));
    Reply reply = m_script->replies.takeFirst();
    Answer answer;
    answer.status = reply.status;
    answer.headers = reply.headers;
    if (reply.chunks)
        answer.body = std::make_unique<ScriptedBody>(
            std::move(reply), std::move(url), std::move(cancelToken), m_script);
    co_return answer;
}

void ScriptedDownloadTransport::close()
{
    // Repeated calls count once and run onClose once.
    if (!m_closed) {
        ++m_script->transportsClosed;
        if (m_script->onClose)
            m_script->onClose();
    }
    m_closed = true;
}

std::function<std::unique_ptr<DesktopDownloadTransport>()>
ScriptedDownloadTransport::factory(std::shared_ptr<Script> script)
{
    return [script] {
        return std::make_unique<ScriptedDownloadTransport>(script);
    };
}
