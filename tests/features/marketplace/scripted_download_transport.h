#pragma once

#include "features/marketplace/desktop/desktop_download_transport.h"

#include "core/http/http_exception.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <functional>

#include <memory>
#include <optional>

// Installer downloads without a network: each GET takes the next scripted answer. A body is
// handed out chunk by chunk through the event loop; it may stall until the request is
// cancelled, or fail after its chunks. The script is shared by every transport made from it.
class ScriptedDownloadTransport : public DesktopDownloadTransport
{
public:
    struct Reply
    {
        int status = 200;
        HttpHeaders headers;
        // None: the answer has no body.
        std::optional<QList<QByteArray>> chunks = QList<QByteArray>();
        // After the chunks: wait for the cancellation instead of ending.
        bool stallAfterChunks = false;
        // After the chunks: fail with this kind instead of ending.
        std::optional<HttpFailureKind> failAfterChunks;
    };

    struct Script
    {
        QList<Reply> replies;
        QList<QUrl> requested;
        int transportsMade = 0;
        int transportsClosed = 0;
        int bodiesOpen = 0;
        // Runs when a transport is closed.
        std::function<void()> onClose;
    };

    explicit ScriptedDownloadTransport(std::shared_ptr<Script> script);
    ~ScriptedDownloadTransport() override;

    QCoro::Task<Answer> get(QUrl url, std::shared_ptr<CancelToken> cancelToken) override;
    void close() override;

    // A factory for DesktopAppsService::Options over one script.
    static std::function<std::unique_ptr<DesktopDownloadTransport>()>
    factory(std::shared_ptr<Script> script);

private:
    std::shared_ptr<Script> m_script;
    bool m_closed = false;
};
