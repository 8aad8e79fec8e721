/*
 * Turns a recording of the guide into a playing video and reports progress through signals. Both
 * start and chooseRecording set the recording and then run load, which drops the old player, makes
 * a new one, awaits its initialization and then fetches captions beside it. Every load takes a
 * ticket under the same key, and the code after an await checks it before touching the state.
 * Errors of loading, seeking and toggling end in fail, while caption errors are swallowed.
 */
#include "features/developer/support/help_video_page_state.h"

#include "core/app_exception.h"
#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/utf8_text.h"
#include "features/developer/support/help_video_player.h"
#include "features/developer/support/support_service.h"

using namespace Qt::StringLiterals;

namespace {

const QString kLoad = u"load"_s;

// The application's own exceptions carry a QString message; for others the bytes of what() are
// decoded in the local encoding.
QString messageOf(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace

// Loads nothing yet: start is a separate call, so listeners can connect to the signals first.
HelpVideoPageState::HelpVideoPageState(SupportService &service,
                                       HelpGuide guide,
                                       QString languageCode,
                                       PlayerFactory makePlayer,
                                       AppLifecycle *lifecycle,
                                       QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_guide(std::move(guide))
    , m_language(std::move(languageCode))
    , m_makePlayer(std::move(makePlayer))
    , m_lifecycle(lifecycle ? lifecycle : &AppLifecycle::instance())
{}

HelpVideoPageState::~HelpVideoPageState()
{
    // The player goes before the rest of the state its signals might reach.
    if (m_player)
        m_player->disconnect(this);
}

void HelpVideoPageState::start()
{
    // Every state other than resumed pauses, and no branch plays again on return.
    connect(m_lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
        if (state != AppLifecycle::State::resumed)
            pause();
    });
    if (m_guide.recordings.isEmpty()) {
        m_loading = false;
        m_error = u"Missing recording"_s;
        Q_EMIT changed();
        return;
    }
    m_recording = m_guide.recordings.first();
    runDetached(load(), u"[help] video"_s);
}

void HelpVideoPageState::chooseRecording(const QString &recordingId)
{
    // The recording is copied out of the guide. Choosing the one already shown loads it afresh.
    for (const HelpRecording &recording : std::as_const(m_guide.recordings)) {
        if (recording.id == recordingId) {
            m_recording = recording;
            runDetached(load(), u"[help] video"_s);
            return;
        }
    }
}

void HelpVideoPageState::releasePlayer()
{
    // Moving the player out first makes player() null by the time playerChanged is emitted. The
    // old player lives until this method returns, so listeners can still let go of its view while
    // they handle the signal.
    std::unique_ptr<HelpVideoPlayer> old = std::move(m_player);
    if (!old)
        return;
    old->disconnect(this);
    old->pause();
    Q_EMIT playerChanged();
}

QCoro::Task<> HelpVideoPageState::load()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // Taking a new ticket outdates that of the previous load, whose remaining steps then return
    // early.
    const TaskOwner::Ticket ticket = m_tasks.supersede(kLoad);
    releasePlayer();
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    if (!m_recording) {
        m_loading = false;
        m_error = u"Missing recording"_s;
        Q_EMIT changed();
        co_return;
    }
    // A copy, because chooseRecording may replace m_recording while this coroutine is suspended.
    const HelpRecording recording = *m_recording;
    try {
        const QUrl url = m_service.assetUri(recording.source);
        m_player = m_makePlayer();
        HelpVideoPlayer *player = m_player.get();
        // Connected and announced before initialization, so the page can already show the player
        // while it loads.
        connect(player, &HelpVideoPlayer::changed, this, &HelpVideoPageState::changed);
        Q_EMIT playerChanged();
        const HttpHeaders headers = m_service.assetHeaders();
        QCoro::Task<> initialized = player->initialize(url, headers);
        co_await std::move(initialized);
        // The guard covers a state destroyed during the wait, the ticket a newer load. Either way
        // no member may be written any more.
        if (!guard || !ticket.isCurrent())
            co_return;
        // Captions run detached, so the video becomes usable without waiting for them.
        if (m_language == u"en"_s && !recording.captions.isEmpty())
            runDetached(loadCaptions(recording.captions, ticket), u"[help] captions"_s);
        m_loading = false;
        Q_EMIT changed();
    } catch (const std::exception &error) {
        if (!guard || !ticket.isCurrent())
            co_return;
        fail(error);
    }
}

QCoro::Task<> HelpVideoPageState::loadCaptions(QString path, TaskOwner::Ticket ticket)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QByteArray bytes;
    try {
        QCoro::Task<QByteArray> asset = m_service.loadHelpAsset(path);
        bytes = co_await std::move(asset);
    } catch (const std::exception &) {
        // Without captions the video still plays.
        co_return;
    }
    // The ticket is the one of the load that asked, so captions arriving late never reach another
    // recording's player.
    if (!guard || !ticket.isCurrent() || !m_player)
        co_return;
    std::optional<HelpCaptions> captions = HelpCaptions::parse(utf8Text(bytes));
    if (captions)
        m_player->setCaptions(std::move(*captions));
}

QCoro::Task<> HelpVideoPageState::seek(qint64 position)
{
    // Nothing is awaited here, so the seek and the play have both run when the call returns.
    const TaskOwner::Guard guard = m_tasks.guard();
    if (!m_player || !m_player->isInitialized())
        co_return;
    try {
        m_player->seek(position);
        m_player->play();
    } catch (const std::exception &error) {
        if (guard)
            fail(error);
    }
}

void HelpVideoPageState::togglePlayback()
{
    if (!m_player)
        return;
    try {
        if (m_player->isPlaying())
            m_player->pause();
        else
            m_player->play();
    } catch (const std::exception &error) {
        fail(error);
    }
}

void HelpVideoPageState::pause()
{
    if (m_player)
        m_player->pause();
}

// Keeps the player and the recording; a later load clears the error.
void HelpVideoPageState::fail(const std::exception &error)
{
    m_loading = false;
    m_error = messageOf(error);
    Q_EMIT changed();
}

QString HelpVideoPageState::timeText(qint64 milliseconds)
{
    // Negative input counts as 0 and fractions of a second are cut off: 125900 ms gives 125
    // seconds and "2:05", and an hour reads "60:00".
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    return QString::number(seconds / 60) + u':' +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
