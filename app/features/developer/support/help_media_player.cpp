/*
 * Plays a help video by first downloading it to a temporary folder and then handing the local file
 * to a VideoView. initialize() must finish before play() is accepted; it waits until the view
 * reports a length or a first picture, or until an error. The view's signal handlers, the load
 * timer and the destructor end that wait through a shared wakeup. An error is kept for good:
 * play() and seek() throw it from then on, and changed() tells the page to read the state again.
 */
#include "features/developer/support/help_media_player.h"

#include "core/api/api_client.h"
#include "core/app_exception.h"
#include "core/async_wakeup.h"
#include "platform/video_view.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double kDefaultAspect = 16.0 / 9.0;

AppException released()
{
    return AppException(u"The help video player was released"_s);
}

} // namespace

HelpMediaPlayer::HelpMediaPlayer(ApiClient &apiClient, QObject *parent)
    : HelpMediaPlayer(apiClient, AppClock::system(), parent)
{}

HelpMediaPlayer::HelpMediaPlayer(ApiClient &apiClient, AppClock &clock, QObject *parent)
    : HelpVideoPlayer(parent)
    , m_apiClient(apiClient)
    , m_clock(clock)
    , m_wakeup(std::make_shared<AsyncWakeup>())
{
    m_view = new VideoView;
    m_view->setObjectName(u"help-video-view"_s);
    const auto notify = [this] {
        Q_EMIT changed();
    };
    connect(m_view, &VideoView::positionChanged, this, notify);
    connect(m_view, &VideoView::playingChanged, this, notify);
    // Either a positive length or a first picture counts as loaded, whichever comes first.
    connect(m_view, &VideoView::durationChanged, this, [this](qint64 duration) {
        if (duration > 0 && !m_loaded) {
            m_loaded = true;
            m_wakeup->wake();
        }
        Q_EMIT changed();
    });
    connect(m_view, &VideoView::frameChanged, this, [this] {
        // The first frame tells the aspect ratio; later ones change nothing the page shows.
        if (m_aspect > 0)
            return;
        const QSize size = m_view->currentFrame().size();
        if (size.isEmpty())
            return;
        m_aspect = double(size.width()) / size.height();
        if (!m_loaded) {
            m_loaded = true;
            m_wakeup->wake();
        }
        Q_EMIT changed();
    });
    connect(m_view, &VideoView::errorOccurred, this, [this](const QString &detail) {
        fail(detail.isEmpty() ? u"The video cannot be played"_s : detail);
    });
}

void HelpMediaPlayer::fail(const QString &error)
{
    // The timer goes even when an error is already held, and only the first error is kept and
    // announced.
    m_loadTimer = {};
    if (!m_error.isEmpty())
        return;
    m_error = error;
    m_wakeup->wake();
    Q_EMIT changed();
}

HelpMediaPlayer::~HelpMediaPlayer()
{
    // A waiting initialize() resumes from the event loop, finds the player gone and throws.
    m_wakeup->wake();
    // The page may be inside a signal of the view when it lets the player go.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
}

QCoro::Task<> HelpMediaPlayer::initialize(QUrl url, HttpHeaders headers)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    // This copy keeps the wakeup alive across the waits below, since the member goes with the
    // player.
    const std::shared_ptr<AsyncWakeup> wakeup = m_wakeup;
    if (!m_folder.isValid())
        throw AppException(u"No folder for the help video"_s);
    const QString suffix = QFileInfo(url.path()).suffix();
    const QString destination =
        m_folder.filePath(suffix.isEmpty() ? u"video"_s : u"video."_s + suffix);
    const QString address = url.toString(QUrl::FullyEncoded);
    QCoro::Task<> download =
        m_apiClient.downloadCachedToFile(address, destination, address, std::move(headers));
    co_await std::move(download);
    // The player may have been destroyed during the download, so members are touched only after
    // this check.
    if (!alive)
        throw released();

    m_view->setFile(destination);
    // A file the back end opens without a picture or a length (a caption file) never loads.
    m_loadTimer = m_clock.startTimer(kLoadTimeout, [this] {
        if (!m_loaded)
            fail(u"The video did not load"_s);
    });
    // Checked in a loop: a wake-up only says that something changed, and alive comes first so that
    // a destroyed player's members are not read.
    while (alive && !m_loaded && m_error.isEmpty())
        co_await wakeup->wait();
    if (!alive)
        throw released();
    m_loadTimer = {};
    if (!m_error.isEmpty())
        throw AppException(m_error);
    m_initialized = true;
    Q_EMIT changed();
}

void HelpMediaPlayer::play()
{
    if (!m_error.isEmpty())
        throw AppException(m_error);
    if (!m_initialized)
        throw AppException(u"The help video is not loaded"_s);
    // Played to its end, the video starts again from the beginning.
    if (m_view->duration() > 0 && m_view->position() >= m_view->duration())
        m_view->seek(0);
    m_view->play();
}

void HelpMediaPlayer::pause()
{
    if (m_view)
        m_view->pause();
}

void HelpMediaPlayer::seek(qint64 position)
{
    if (!m_error.isEmpty())
        throw AppException(m_error);
    // With a length of 90000, 95000 becomes 90000 and -5 becomes 0; while the length is still 0,
    // every position becomes 0.
    m_view->seek(std::clamp<qint64>(position, 0, std::max<qint64>(0, m_view->duration())));
    Q_EMIT changed();
}

qint64 HelpMediaPlayer::position() const
{
    // The pointer clears itself if the view is deleted elsewhere, for instance by a parent widget,
    // and the position is then 0.
    return m_view ? m_view->position() : 0;
}

qint64 HelpMediaPlayer::duration() const
{
    return m_view ? m_view->duration() : 0;
}

bool HelpMediaPlayer::isPlaying() const
{
    return m_view && m_view->isPlaying();
}

QString HelpMediaPlayer::errorDescription() const
{
    return m_error;
}

double HelpMediaPlayer::aspectRatio() const
{
    // Until a frame has arrived, 16:9 stands in, so callers need not handle zero.
    return m_aspect > 0 ? m_aspect : kDefaultAspect;
}

QWidget *HelpMediaPlayer::view() const
{
    return m_view;
}
