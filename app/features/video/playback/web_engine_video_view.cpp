#include "features/video/playback/web_engine_video_view.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The element's error code, network and ready states, length and picture width, read
// without touching it.
const QString kProbe = uR"((function () {
  var v = document.querySelector('video');
  if (!v) return null;
  return { error: v.error ? v.error.code : 0, network: v.networkState, ready: v.readyState,
           duration: isFinite(v.duration) ? v.duration : -1, width: v.videoWidth };
})())"_s;

constexpr std::chrono::milliseconds kProbeInterval{250};
// HTMLMediaElement.NETWORK_NO_SOURCE: no source the engine can play was found.
constexpr int kNetworkNoSource = 3;
// HTMLMediaElement.HAVE_METADATA.
constexpr int kHaveMetadata = 1;

} // namespace

WebEngineVideoView::WebEngineVideoView(const QString &returnScheme, QWidget *parent)
    : VideoWebView(parent), m_surface(this, {.returnScheme = returnScheme})
{
    QWebEnginePage *page = m_surface.page();
    page->setBackgroundColor(Qt::black);

    connect(page, &QWebEnginePage::loadFinished, this, [this] { scheduleProbe(); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_probe = {};
        Q_EMIT playbackFailed(u"the render process ended"_s);
    });
}

WebEngineVideoView::~WebEngineVideoView()
{
    m_probe = {};
}

void WebEngineVideoView::setHtml(const QString &html)
{
    m_surface.page()->setHtml(html, QUrl());
}

void WebEngineVideoView::scheduleProbe()
{
    m_probe = AppClock::system().startTimer(kProbeInterval, [this] { pollElement(); });
}

void WebEngineVideoView::pollElement()
{
    const QPointer<WebEngineVideoView> self(this);
    m_surface.page()->runJavaScript(
        kProbe, QWebEngineScript::ApplicationWorld, [self](const QVariant &answer) {
            if (!self)
                return;
            const QVariantMap state = answer.toMap();
            const int error = state.value(u"error"_s).toInt();
            const int network = state.value(u"network"_s).toInt();
            const bool ready = state.value(u"ready"_s).toInt() >= kHaveMetadata;
            // An engine without the video's decoder plays its sound alone and reports no
            // error: the picture is missing once the metadata is in.
            const bool noPicture = ready && state.value(u"width"_s).toInt() == 0;
            if (!state.isEmpty() && (error != 0 || network == kNetworkNoSource || noPicture)) {
                if (!std::exchange(self->m_failureSent, true))
                    Q_EMIT self->playbackFailed(u"media error %1"_s.arg(error));
                return;
            }
            const double duration = state.value(u"duration"_s).toDouble();
            if (!self->m_metadataSent && ready && duration >= 0) {
                self->m_metadataSent = true;
                Q_EMIT self->metadataLoaded(qint64(std::llround(duration * 1000)));
            }
            // An error may still come once playback starts; keep watching while the view lives.
            self->scheduleProbe();
        });
}
