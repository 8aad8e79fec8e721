/*
 * Prepares one job's media for showing, playing, saving and sharing, with coroutines on the event
 * loop. start has to run first, because the scope counts as invalid until then; followDependencies
 * then launches load once. load gets pictures and documents through cacheMedia, while playable
 * media gets a player fed by the local copy or by a stream, with the copy following in the
 * background. share waits on that same cacheMedia task, and both read its outcome from m_file and
 * m_downloadError. After a wait, a guard is tested before members are touched, since the state may
 * be gone by then.
 */
#include "features/studio/tavvi/tavvi_media_page_state.h"

#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_content_reporting.h"
#include "features/studio/tavvi/tavvi_media_library.h"
#include "features/studio/tavvi/tavvi_page_follow.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "core/file_system_exception.h"
#include "core/format_exception.h"
#include "core/missing_handler_exception.h"
#include "core/platform_channel_exception.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"
#include "platform/desktop/app_toast.h"
#include "platform/media_stream_relay.h"
#include "platform/photo_library_exception.h"
#include "platform/video_view.h"

#include <QCoroTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMegabyte = 1048576;

// Resumes once the player is ready, has failed or is gone.
struct PlayerSettled
{
    QPointer<VideoView> player;
    bool ready = false;

    // A player that is gone or has already failed does not suspend at all, so await_suspend can
    // rely on a live pointer.
    bool await_ready() const { return !player || player->hasError() || ready; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The three connections share this flag, so the handle is resumed once even if an error is
        // followed by destruction. Resuming a coroutine a second time would be undefined
        // behaviour.
        auto done = std::make_shared<bool>(false);
        auto connections = std::make_shared<QList<QMetaObject::Connection>>();
        auto resume = [handle, done, connections] {
            if (*done)
                return;
            *done = true;
            // Disconnected before the resume, because the resumed coroutine may release the player
            // or run to its end.
            for (const QMetaObject::Connection &connection : std::as_const(*connections))
                QObject::disconnect(connection);
            handle.resume();
        };
        VideoView *view = player.data();
        connections->append(QObject::connect(view, &VideoView::loaded, resume));
        connections->append(QObject::connect(view, &VideoView::errorOccurred, resume));
        // Once the player is wholly gone: during its destruction the pointer still names it.
        connections->append(QObject::connect(
            view, &QObject::destroyed, [resume] { QTimer::singleShot(0, resume); }));
    }
    void await_resume() const {}
};

// The failure's kind, for the debug log: never its message, which may hold a path or a URL.
QString failureTypeName(const std::exception_ptr &failure)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. A type without a handler of
    // its own is logged as plain Exception.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &) {
        return u"ApiRequestException"_s;
    } catch (const FormatException &) {
        return u"FormatException"_s;
    } catch (const FileSystemException &) {
        return u"FileSystemException"_s;
    } catch (const MissingHandlerException &) {
        return u"MissingHandlerException"_s;
    } catch (const PlatformChannelException &) {
        return u"PlatformChannelException"_s;
    } catch (const PhotoLibraryException &) {
        return u"PhotoLibraryException"_s;
    } catch (...) {
        return u"Exception"_s;
    }
}

std::exception_ptr incompleteCopy(const std::exception_ptr &downloadError)
{
    // A download can end with neither a file nor an error, for example when the media was hidden
    // while it ran. The substitute gives callers something to throw in that case too.
    return downloadError ? downloadError
                         : std::make_exception_ptr(
                               FileSystemException(QString(), u"media_download_incomplete"_s));
}

// Deletes path on a later turn of the event loop: whoever closes the page does not wait.
QCoro::Task<> removeFolderLater(QString path)
{
    // A zero sleep hands control back to the event loop before the blocking delete. path is taken
    // by value, so it lives in the coroutine's frame and needs nothing from the state.
    QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(turn);
    QDir(path).removeRecursively();
}

} // namespace

// Follows and loads nothing yet. Texts are English until setStrings is called, and the kind is
// derived once from the job.
TavviMediaPageState::TavviMediaPageState(
    Dependencies dependencies, QString orgId, QString projectId, TavviJob job, QObject *parent)
    : QObject(parent)
    , m_service(dependencies.service)
    , m_api(dependencies.api)
    , m_auth(dependencies.auth)
    , m_lifecycle(dependencies.lifecycle)
    , m_photoLibrary(dependencies.photoLibrary)
    , m_strings(&AppStrings::english())
    , m_orgId(std::move(orgId))
    , m_projectId(std::move(projectId))
    , m_job(std::move(job))
    , m_kind(tavviMediaKind(m_job.kind))
{}

TavviMediaPageState::~TavviMediaPageState()
{
    // Does nothing if the page has already disposed of the state.
    dispose();
}

void TavviMediaPageState::setStrings(const AppStrings &strings)
{
    // Keeps the address, so the strings must stay alive until they are replaced or the state is
    // gone.
    m_strings = &strings;
}

void TavviMediaPageState::setReports(ReportedContentController *reports)
{
    if (reports == m_reports)
        return;
    if (m_reports)
        disconnect(m_reports, nullptr, this, nullptr);
    m_reports = reports;
    if (m_reports) {
        connect(m_reports, &ReportedContentController::changed, this, [this] {
            followDependencies();
            Q_EMIT changed();
        });
    }
    // Run at once as well as on later changes, because the new controller may already list this
    // media as hidden.
    followDependencies();
    Q_EMIT changed();
}

void TavviMediaPageState::start()
{
    // Until m_follow exists validScope is false, so a followDependencies call made before this one
    // starts no load and has to be repeated afterwards.
    if (m_subscribed || m_disposed)
        return;
    m_subscribed = true;
    m_follow = new TavviPageFollow(
        m_auth,
        m_lifecycle,
        [this] { authChanged(); },
        [this](AppLifecycle::State state) { followLifecycle(state); },
        this);
}

void TavviMediaPageState::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that releasePlayer emits no signals and a nested call returns at once.
    m_disposed = true;
    releasePlayer();
    if (m_follow)
        m_follow->stop();
    if (m_reports)
        disconnect(m_reports, nullptr, this, nullptr);
    // The exchange hands the path to the detached task and leaves the member empty. A download
    // still running has not stored its folder here yet; downloadMedia removes that one itself.
    if (m_tempDirectory)
        runDetached(removeFolderLater(*std::exchange(m_tempDirectory, std::nullopt)),
                    u"tavvi media folder"_s);
}

void TavviMediaPageState::followDependencies()
{
    if (m_disposed)
        return;
    if (hidden())
        releasePlayer();
    if (!m_started && validScope() && !hidden()) {
        // Set before load runs, because load emits changed before its first wait and a handler may
        // come back here. It stays set, so media that is hidden and shown again does not start a
        // second load from here.
        m_started = true;
        runDetached(load(), u"tavvi media preview"_s);
    }
}

VideoView *TavviMediaPageState::player() const
{
    return m_player;
}

bool TavviMediaPageState::validScope() const
{
    // m_scopeChanged is never cleared, so returning to the first user or organisation does not
    // revive the page.
    return !m_scopeChanged && m_follow && m_follow->holds(m_orgId);
}

bool TavviMediaPageState::active() const
{
    return !m_disposed && validScope();
}

bool TavviMediaPageState::hidden() const
{
    // Without a controller nothing counts as hidden.
    return m_reports && m_reports->isHidden(reportTarget().visibilityKeys());
}

bool TavviMediaPageState::hiddenLoading() const
{
    return m_reports && !m_reports->isLoaded();
}

ContentReportTarget TavviMediaPageState::reportTarget() const
{
    return tavviReportTarget(m_orgId, m_projectId, m_job);
}

void TavviMediaPageState::authChanged()
{
    if (m_disposed || validScope())
        return;
    // The player stops before anything is drawn again.
    releasePlayer();
    m_scopeChanged = true;
    // Only the path is forgotten. m_tempDirectory still names the folder, so that dispose can
    // delete it.
    m_file.reset();
    Q_EMIT changed();
}

void TavviMediaPageState::followLifecycle(AppLifecycle::State state)
{
    // Coming back leaves the media paused until the user plays it.
    if (state != AppLifecycle::State::resumed)
        pause();
}

TavviStrings TavviMediaPageState::strings() const
{
    return TavviStrings(*m_strings);
}

void TavviMediaPageState::toast(AppToastTone tone, const QString &text)
{
    if (m_ui.toast)
        m_ui.toast(tone, text);
}

QCoro::Task<> TavviMediaPageState::load()
{
    // Has to be tested after each wait before any member is used. Once it fails, the coroutine
    // leaves without touching the state.
    const TaskOwner::Guard guard = m_tasks.guard();
    releasePlayer();
    m_loading = true;
    m_error = {};
    Q_EMIT changed();
    QPointer<VideoView> made;
    std::exception_ptr failure;
    try {
        if (m_kind == TavviMediaKind::image || m_kind == TavviMediaKind::document) {
            // A local handle keeps the shared task alive, since runCaching clears m_caching when
            // it finishes.
            const SharedTask<void> copy = cacheMedia();
            co_await copy;
            if (!guard)
                co_return;
            // downloadMedia stores its failure instead of throwing it, so waiting on the copy does
            // not raise it. It is rethrown here to reach the common handler below.
            if (m_downloadError)
                std::rethrow_exception(m_downloadError);
        } else {
            QCoro::Task<ApiClient::MediaPlayback> asked =
                m_service.playback(m_orgId, m_projectId, m_job.id);
            const ApiClient::MediaPlayback record = co_await std::move(asked);
            if (!guard)
                co_return;
            // The user, the organisation or the hidden list may have changed during the wait. load
            // then ends without a player and without an error.
            bool proceed = active() && !hidden();
            if (proceed && record.cachedFile) {
                const SharedTask<void> copy = cacheMedia();
                co_await copy;
                if (!guard)
                    co_return;
                proceed = active() && !hidden();
                if (proceed && !m_file)
                    std::rethrow_exception(incompleteCopy(m_downloadError));
            }
            if (proceed) {
                // made remembers the player of this very load, so the code after the waits can
                // tell whether m_player is still the same one.
                made = m_ui.makePlayer ? m_ui.makePlayer() : new VideoView();
                m_player = made;
                connect(
                    made, &VideoView::playingChanged, this, &TavviMediaPageState::playerChanged);
                connect(
                    made, &VideoView::positionChanged, this, &TavviMediaPageState::playerChanged);
                connect(
                    made, &VideoView::durationChanged, this, &TavviMediaPageState::playerChanged);
                connect(made, &VideoView::errorOccurred, this, &TavviMediaPageState::playerChanged);
                connect(made, &VideoView::loaded, this, &TavviMediaPageState::playerChanged);
                if (record.cachedFile) {
                    // m_file is set here: the check after the copy threw if it was missing, and
                    // there has been no wait since.
                    made->setFile(*m_file);
                } else {
                    // The player takes the relay and closes it when it goes.
                    auto *relay = new MediaStreamRelay(m_api, record);
                    made->setUrl(relay->url());
                }
                // Announced before waiting, so that the page can show the player while it is still
                // opening its media.
                Q_EMIT changed();
                if (made->backEndMissing())
                    throw MissingHandlerException(u"kestrin_video"_s, u"create"_s);
                PlayerSettled settled{made};
                co_await settled;
                if (!guard)
                    co_return;
                // releasePlayer may have deleted the player during the wait. made is then null,
                // which is not a failure.
                if (made && made->hasError())
                    throw PlatformChannelException(u"playback_failed"_s, made->errorDetail());
                // Streamed media gets its local copy now, so a later save or share finds the file
                // or joins the running download. Played from a file, the call finds m_file set and
                // ends at once.
                if (active() && !hidden() && made && made == m_player)
                    runDetached(cacheMedia().result(), u"tavvi media copy"_s);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure) {
        QString line =
            u"[tavvi:preview] job="_s + m_job.id + u" type="_s + failureTypeName(failure);
        // Thrown a second time to add the code that platform failures carry; for other types the
        // line stays as it is.
        try {
            std::rethrow_exception(failure);
        } catch (const PlatformChannelException &platform) {
            line += u" code="_s + platform.code();
        } catch (...) {
        }
        debugPrint(line);
        // Compared with m_player so that a player which has since replaced this one is left alone.
        if (made && made == m_player)
            releasePlayer();
        if (active())
            m_error = failure;
    }
    if (!m_disposed) {
        m_loading = false;
        Q_EMIT changed();
    }
}

SharedTask<void> TavviMediaPageState::cacheMedia()
{
    // The finished check matters as well as the valid one: when downloadMedia returns without
    // waiting, runCaching clears m_caching before the assignment below stores the finished task in
    // it.
    if (m_caching.isValid() && !m_caching.isFinished())
        return m_caching;
    m_caching = SharedTask<void>(runCaching());
    return m_caching;
}

QCoro::Task<> TavviMediaPageState::runCaching()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<> download = downloadMedia();
    co_await std::move(download);
    if (guard)
        m_caching = {};
}

QCoro::Task<> TavviMediaPageState::downloadMedia()
{
    // Returning early is not an error. Callers look at m_file and m_downloadError afterwards.
    if (m_file || !validScope() || hidden())
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_downloading = true;
    m_downloadError = {};
    Q_EMIT changed();
    QString folder;
    QString target;
    std::exception_ptr failure;
    try {
        QTemporaryDir directory(QDir(QDir::tempPath()).filePath(u"tavvi-media-XXXXXX"_s));
        if (!directory.isValid())
            throw FileSystemException(QDir::tempPath(), directory.errorString());
        // The directory object is destroyed at the end of this block and would otherwise take the
        // finished download with it. From here on the folder is removed by the code below or by
        // dispose.
        directory.setAutoRemove(false);
        folder = directory.path();
        target = directory.filePath(tavviMediaFileName(m_job));
        // The guard is captured by value, so progress that arrives after the state is gone is
        // dropped.
        ApiClient::ProgressOperation progress = [this, guard](qint64 received, qint64 total) {
            if (guard)
                onProgress(received, total);
        };
        QCoro::Task<> download =
            m_service.download(m_orgId, m_projectId, m_job.id, target, std::move(progress));
        co_await std::move(download);
    } catch (...) {
        failure = std::current_exception();
    }
    // The guard comes first, so active and hidden are not called on a state that is gone.
    const bool keep = guard && !failure && active() && !hidden();
    // Uses local variables only and runs before the guard's return, so a partial or unwanted
    // folder goes even when the state no longer exists. The empty check is vital: QDir takes an
    // empty path for the working directory.
    if (!keep && !folder.isEmpty())
        QDir(folder).removeRecursively();
    if (!guard)
        co_return;
    if (keep) {
        m_tempDirectory = folder;
        m_file = target;
    } else if (failure && active()) {
        m_downloadError = failure;
    }
    if (!m_disposed) {
        m_downloading = false;
        Q_EMIT changed();
    }
}

void TavviMediaPageState::onProgress(qint64 received, qint64 total)
{
    if (m_disposed || !validScope() || hidden())
        return;
    // With 0 shown last, reports of 100000 and 262143 bytes are skipped and 262144 is shown. The
    // final report, where received equals total, passes whatever the step. A smaller count than
    // the last also passes, so a new attempt starting at 16384 after 1000000 is displayed at once.
    if (received != total && received >= m_received && received < m_received + kDisplayStep)
        return;
    m_received = received;
    m_total = total;
    Q_EMIT changed();
}

QCoro::Task<> TavviMediaPageState::share(bool gallery)
{
    // m_sharing covers both the library and the dialog, so a second request is ignored while one
    // is running.
    if (m_sharing || !validScope() || hidden())
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_sharing = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        if (!m_file) {
            const SharedTask<void> copy = cacheMedia();
            co_await copy;
            if (!guard)
                co_return;
        }
        if (active() && !hidden()) {
            // Reached when the shared download left no file; its own error is preferred for the
            // message.
            if (!m_file)
                std::rethrow_exception(incompleteCopy(m_downloadError));
            // Copied because authChanged may reset m_file while the save or the dialog is still
            // running.
            const QString path = *m_file;
            if (gallery) {
                QCoro::Task<> save = saveToLibrary(path);
                co_await std::move(save);
                if (!guard)
                    co_return;
                if (active())
                    toast(AppToastTone::info, strings().mediaSavedToPhotos());
            } else if (m_ui.share) {
                QCoro::Task<> shared = m_ui.share(path);
                co_await std::move(shared);
                if (!guard)
                    co_return;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure && active()) {
        const TavviStrings texts = strings();
        QString message;
        try {
            std::rethrow_exception(failure);
        } catch (const PhotoLibraryException &library) {
            debugPrint(u"[tavvi:save] "_s + failureTypeName(failure) + u" code="_s +
                       tavviPhotoLibraryReasonName(library.reason()) + u" message="_s +
                       library.message());
            message = texts.tavviGalleryError(tavviGalleryFailure(library.reason()));
        } catch (const FileSystemException &file) {
            // A refusal can also arrive as a file system failure with this message, and gets the
            // same text as a photo library refusal.
            message = file.message() == u"gallery_denied"
                          ? texts.tavviGalleryError(TavviGalleryFailure::accessDenied)
                          : texts.tavviError(failure);
        } catch (...) {
            message = texts.tavviError(failure);
        }
        toast(AppToastTone::error, message);
    }
    if (!m_disposed) {
        // Cleared even when the scope was lost and nothing was shown.
        m_sharing = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> TavviMediaPageState::saveToLibrary(QString path)
{
    QCoro::Task<> save =
        saveTavviMediaToLibrary(m_photoLibrary, path, m_kind == TavviMediaKind::image);
    co_await std::move(save);
}

void TavviMediaPageState::togglePlay()
{
    VideoView *player = m_player;
    if (!player)
        return;
    if (player->isPlaying()) {
        player->pause();
        return;
    }
    // At the end of the media, play starts over: position 30 of 30 seeks to 0. A duration of 0 is
    // not treated as an end.
    if (player->duration() > 0 && player->position() >= player->duration())
        player->seek(0);
    // Pausing above is possible in any state, but playing needs a valid scope and media that is
    // not hidden.
    if (active() && !hidden())
        player->play();
}

void TavviMediaPageState::pause()
{
    if (m_player)
        m_player->pause();
}

void TavviMediaPageState::releasePlayer()
{
    // Emptied first, so that a nested call finds no player and returns, and handlers of the
    // signals below see none.
    QPointer<VideoView> player = std::exchange(m_player, nullptr);
    if (!player)
        return;
    // Comes before pause, so the old player's last signals no longer reach this state.
    disconnect(player, nullptr, this, nullptr);
    // Stopped at once; the widget goes on a later turn, as a signal of it may be running.
    player->pause();
    player->setFile({});
    // Hidden before it loses its parent, as a widget without one is a window of its own.
    player->hide();
    player->setParent(nullptr);
    // The deletion also wakes a load still waiting in PlayerSettled, which then finds its pointer
    // null.
    player->deleteLater();
    // Nothing is told of the release that disposal makes.
    if (m_disposed)
        return;
    Q_EMIT playerChanged();
    Q_EMIT changed();
}

QString TavviMediaPageState::time(qint64 seconds)
{
    // Negative input counts as 0 and gives 0:00. Hours are not split off: 3723 is 62 minutes and 3
    // seconds, padded to 62:03.
    const qint64 whole = qMax<qint64>(0, seconds);
    return u"%1:%2"_s.arg(whole / 60).arg(whole % 60, 2, 10, QChar(u'0'));
}

QString TavviMediaPageState::loadingText(const TavviStrings &strings, qint64 received, qint64 total)
{
    if (received < 1)
        return strings.mediaPreparing();
    const auto megabytes = [](qint64 bytes) {
        return QString::number(double(bytes) / kMegabyte, 'f', 1);
    };
    // A total below 1, such as the initial -1, means the size is unknown and is left out. With
    // 1572864 of 10485760 bytes the parts are "1.5" and " / 10.0 MB".
    const QString of = total >= 1 ? u" / "_s + megabytes(total) + u" MB"_s : QString();
    return strings.mediaDownloaded(megabytes(received), of);
}
