/*
 * Keeps the data and rules of one episode version's delivery: the manifest, the jobs, the
 * selection with its limits, and the requests that start a delivery or adopt a repair. load()
 * fetches manifest and jobs and arms the next poll; startDelivery() and adoptRepair() both end in
 * settle(), which reloads. m_busy and m_loading keep these from overlapping in the ways their
 * first lines test. After waiting for the service the code checks its guard before touching
 * members, then active(), because the account may have changed. start() has to run first, as
 * valid() is false until then.
 */
#include "features/studio/tavvi/tavvi_delivery_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_content_reporting.h"
#include "features/studio/tavvi/tavvi_draft_root.h"
#include "features/studio/tavvi/tavvi_manifest_csv.h"
#include "features/studio/tavvi/tavvi_page_follow.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/format_exception.h"
#include "core/json.h"
#include "core/reporting/reported_content_controller.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Used by load() when the manifest belongs to another version, and by adoptRepair() when the
// freshly read project does.
const QString kVersionChanged = u"Episode version changed; reload before starting a task"_s;

// The kinds that run as jobs. "manifest" is missing because it is merely exported by the page and
// startDelivery() sends nothing for it.
bool isDeliveryKind(const QString &kind)
{
    return kind == u"bundle" || kind == u"repair_audio" || kind == u"jianying";
}

} // namespace

TavviDeliveryPageState::TavviDeliveryPageState(Dependencies dependencies,
                                               TavviProject project,
                                               TavviSession session,
                                               QObject *parent)
    : QObject(parent)
    , m_service(dependencies.service)
    , m_auth(dependencies.auth)
    , m_lifecycle(dependencies.lifecycle)
    , m_clock(dependencies.clock)
    , m_project(std::move(project))
    , m_session(std::move(session))
{
    const Json &number = tavviAt(m_project.document, "episodeNumber");
    // Anything but a JSON integer counts as episode 1, so the string "3" gives 1 and not 3.
    m_episode = number.is_number_integer() ? number.get<qint64>() : 1;
    // Fixed for the lifetime of this object. Manifests, tasks and adoptions are compared with it,
    // so the page does not slide over to a newer version by itself.
    m_version = tavviVersionId(m_project.document);
}

TavviDeliveryPageState::~TavviDeliveryPageState()
{
    dispose();
}

void TavviDeliveryPageState::setReports(ReportedContentController *reports)
{
    if (reports == m_reports)
        return;
    // Without this the former controller would go on clearing the cache and emitting changed().
    if (m_reports)
        disconnect(m_reports, nullptr, this, nullptr);
    m_reports = reports;
    if (m_reports) {
        connect(m_reports, &ReportedContentController::changed, this, [this] {
            m_visible.reset();
            Q_EMIT changed();
        });
    }
    // Dropped before changed(), because listeners read items() at once and would otherwise see the
    // list filtered by the former controller.
    m_visible.reset();
    Q_EMIT changed();
}

void TavviDeliveryPageState::start()
{
    // The page calls this on every showing; the flag keeps it to one subscription and one first
    // load.
    if (m_subscribed || m_disposed)
        return;
    m_subscribed = true;
    // Has to exist before load(): active() asks m_follow whether the account still holds, and
    // load() returns at once without it.
    m_follow = new TavviPageFollow(
        m_auth,
        m_lifecycle,
        [this] { authChanged(); },
        [this](AppLifecycle::State state) { followLifecycle(state); },
        this);
    runDetached(load(), u"tavvi delivery load"_s);
}

void TavviDeliveryPageState::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that a callback arriving during the rest of the teardown finds the object
    // disposed. No changed() is emitted.
    m_disposed = true;
    m_pollTimer.cancel();
    if (m_follow)
        m_follow->stop();
    if (m_reports)
        disconnect(m_reports, nullptr, this, nullptr);
}

bool TavviDeliveryPageState::valid() const
{
    // m_scopeChanged is a latch: once authChanged() has set it, returning to the earlier account
    // does not make the page valid again.
    return !m_scopeChanged && m_follow && m_follow->holds(m_session.orgId);
}

bool TavviDeliveryPageState::active() const
{
    return !m_disposed && valid();
}

bool TavviDeliveryPageState::reportsLoading() const
{
    return m_reports && !m_reports->isLoaded();
}

bool TavviDeliveryPageState::hidden(const TavviJob &job) const
{
    // Without a controller nothing is hidden.
    return m_reports && m_reports->isHidden(
                            tavviReportTarget(m_session.orgId, m_project.id, job).visibilityKeys());
}

// Prefers the full job from the service's list. Failing that, it makes one from the manifest item,
// whose mime is moved into a result object on a copy. The conversion may throw, which items()
// handles.
TavviJob TavviDeliveryPageState::jobOf(const Json &item) const
{
    const QString id = JsonRead::string(item, "id");
    for (const TavviJob &job : m_jobs) {
        if (job.id == id)
            return job;
    }
    Json entry = item;
    entry["result"] = Json{{"mime", tavviAt(item, "mime")}};
    return TavviJob::fromJson(entry);
}

// Computes the visible items on first use and caches them in m_visible. The result depends on the
// manifest, the jobs and the reports, so a change to any of these must reset the cache. The
// returned reference holds until such a reset.
const Json &TavviDeliveryPageState::items() const
{
    if (m_visible)
        return *m_visible;
    Json visible = Json::array();
    // Until the reports are known nothing is shown, so a reported item does not flash up. The
    // empty list is cached as well and goes away with the controller's next changed().
    if (!m_manifest || reportsLoading())
        return m_visible.emplace(std::move(visible));
    const Json &listed = tavviAt(*m_manifest, "items");
    if (!listed.is_array())
        return m_visible.emplace(std::move(visible));
    for (const Json &item : listed) {
        if (!item.is_object())
            continue;
        bool shown = true;
        if (m_reports) {
            try {
                shown = !hidden(jobOf(item));
            } catch (const std::exception &) {
                // An item that reads as no job cannot be matched to a report.
            }
        }
        if (shown)
            visible.push_back(item);
    }
    return m_visible.emplace(std::move(visible));
}

Json TavviDeliveryPageState::visibleManifest() const
{
    // Works on a copy and swaps in the filtered items, so exports leave out what the page hides
    // while the other manifest fields stay as received.
    Json manifest = m_manifest ? *m_manifest : Json::object();
    manifest["items"] = items();
    return manifest;
}

QString TavviDeliveryPageState::exportText(bool csv) const
{
    const Json manifest = visibleManifest();
    return csv ? tavviManifestCsv(manifest) : QString::fromStdString(manifest.dump(2));
}

QString TavviDeliveryPageState::exportName(bool csv) const
{
    // Episode 3 gives "episode-3-manifest.csv" or "episode-3-manifest.json".
    return u"episode-%1-manifest.%2"_s.arg(m_episode).arg(csv ? u"csv"_s : u"json"_s);
}

bool TavviDeliveryPageState::canExport() const
{
    // A read-only session may export, since nothing is changed on the service.
    return m_manifest && !reportsLoading() && valid();
}

// An audio repair takes available videos; the other kinds take whatever is available.
bool TavviDeliveryPageState::eligible(const Json &item) const
{
    return JsonRead::boolean(item, "available") &&
           (m_kind != u"repair_audio" || JsonRead::string(item, "kind") == u"video");
}

int TavviDeliveryPageState::limit() const
{
    return m_kind == u"repair_audio" ? kRepairLimit : kDeliveryLimit;
}

QList<TavviJob> TavviDeliveryPageState::tasks() const
{
    QList<TavviJob> tasks;
    for (const TavviJob &job : m_jobs) {
        // Jobs of other episodes or versions are in m_jobs too, and they must neither be listed
        // here nor keep the poll going.
        if (isDeliveryKind(job.kind) && job.episodeNumber == m_episode &&
            job.episodeVersionId == m_version)
            tasks.append(job);
    }
    return tasks;
}

void TavviDeliveryPageState::authChanged()
{
    // The follower may report a change that leaves this organisation's session intact; then
    // nothing is dropped.
    if (m_disposed || valid())
        return;
    m_pollTimer.cancel();
    // Makes the loss permanent, then clears what belonged to the former account before listeners
    // are told.
    m_scopeChanged = true;
    m_manifest.reset();
    m_jobs.clear();
    m_visible.reset();
    m_selected.clear();
    Q_EMIT changed();
}

void TavviDeliveryPageState::followLifecycle(AppLifecycle::State state)
{
    if (m_disposed)
        return;
    // Any state but resumed counts as background and stops polling. On return a load runs at once,
    // and its end arms the timer again.
    m_foreground = state == AppLifecycle::State::resumed;
    m_pollTimer.cancel();
    if (m_foreground && valid())
        runDetached(load(), u"tavvi delivery load"_s);
}

// Arms the next load while a task is queued, submitting or running. load() ends here again, so
// polling goes on until the last task settles. A failed load leaves m_jobs as it was and therefore
// does not end the polling.
void TavviDeliveryPageState::schedulePoll()
{
    m_pollTimer.cancel();
    if (!m_foreground)
        return;
    const QList<TavviJob> running = tasks();
    const bool any = std::any_of(running.begin(), running.end(), [](const TavviJob &job) {
        return job.status == u"queued" || job.status == u"submitting" || job.status == u"running";
    });
    if (any) {
        m_pollTimer = m_clock.startTimer(kPollDelay,
                                         [this] { runDetached(load(), u"tavvi delivery poll"_s); });
    }
}

void TavviDeliveryPageState::fail(const std::exception_ptr &failure)
{
    // A null failure leaves an earlier error in place; clearing is up to the callers.
    if (failure && active())
        m_error = failure;
}

// Fetches the manifest, then the jobs, and takes them over together, so the two are not mixed from
// different loads. With clearError false an error already shown survives a successful reload.
QCoro::Task<> TavviDeliveryPageState::load(bool clearError)
{
    if (m_loading || m_busy || !active())
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_pollTimer.cancel();
    m_loading = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> asked =
            m_service.deliveryManifest(m_session.orgId, m_project.id, m_episode);
        const Json manifest = co_await std::move(asked);
        if (!guard)
            co_return;
        QList<TavviJob> jobs;
        // The account may have changed during the first request; the second one is then not sent.
        if (active()) {
            QCoro::Task<QList<TavviJob>> listed = m_service.jobs(m_session.orgId, m_project.id);
            jobs = co_await std::move(listed);
            if (!guard)
                co_return;
        }
        if (active()) {
            // The episode has moved on, so the old manifest and selection are dropped. The
            // exception is caught below and becomes the page's error. With the manifest gone, a
            // later matching load counts as the first again.
            if (JsonRead::string(manifest, "episodeVersionId") != m_version) {
                m_manifest.reset();
                m_visible.reset();
                m_selected.clear();
                throw FormatException(kVersionChanged);
            }
            // Defaults are applied with the first manifest alone; a poll must not overwrite what
            // the user has ticked since.
            const bool first = !m_manifest;
            m_manifest = manifest;
            m_jobs = std::move(jobs);
            // Comes before applyDefaults(), which reads items() and would otherwise choose from
            // the old list.
            m_visible.reset();
            if (clearError)
                m_error = {};
            if (first)
                applyDefaults();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    fail(failure);
    if (active()) {
        m_loading = false;
        schedulePoll();
        Q_EMIT changed();
    }
}

void TavviDeliveryPageState::applyDefaults()
{
    QList<Json> candidates;
    for (const Json &item : items()) {
        if (eligible(item))
            candidates.append(item);
    }
    const bool repair = m_kind == u"repair_audio";
    if (repair) {
        // Puts adopted takes first, so the one-per-shot rule below picks them. If shot 4 has take
        // a and then the adopted take b, the order becomes b, a: b is selected and a is skipped.
        // The stable sort keeps manifest order otherwise.
        std::stable_sort(candidates.begin(), candidates.end(), [](const Json &a, const Json &b) {
            return JsonRead::boolean(a, "adopted") && !JsonRead::boolean(b, "adopted");
        });
    }
    m_selected.clear();
    QSet<QString> shots;
    for (const Json &item : std::as_const(candidates)) {
        if (m_selected.size() >= limit())
            break;
        if (repair) {
            const Json &shot = tavviAt(item, "shotId");
            // The dump keeps types apart, so the number 5 and the string "5" are different shots.
            // Items without a shot share the empty key, so at most one of them is selected.
            const QString key = shot.is_null() ? QString() : QString::fromStdString(shot.dump());
            if (shots.contains(key))
                continue;
            shots.insert(key);
        }
        const QString id = JsonRead::string(item, "id");
        if (!m_selected.contains(id))
            m_selected.append(id);
    }
}

void TavviDeliveryPageState::setKind(const QString &kind)
{
    if (m_busy || !valid())
        return;
    m_kind = kind;
    // Eligibility and limit depend on the kind, so the former selection is replaced and not
    // carried over.
    applyDefaults();
    Q_EMIT changed();
}

void TavviDeliveryPageState::setDraftRoot(const QString &text)
{
    // Stored as typed, even if invalid; canStart() does the checking.
    m_draftRoot = text;
    Q_EMIT changed();
}

void TavviDeliveryPageState::setSourceExportId(const QString &id)
{
    m_sourceExportId = id;
    Q_EMIT changed();
}

bool TavviDeliveryPageState::canToggle(const Json &item) const
{
    if (m_busy || m_session.readOnly || reportsLoading() || !eligible(item) || !valid())
        return false;
    // A selected item can still be cleared when the limit is reached, whereas a new one needs a
    // free place.
    return m_selected.contains(JsonRead::string(item, "id")) || m_selected.size() < limit();
}

void TavviDeliveryPageState::setItemSelected(const QString &id, bool selected)
{
    for (const Json &item : items()) {
        // Repeats the canToggle() test, so a click on a row painted earlier cannot exceed the
        // limit or select an item that is no longer eligible.
        if (JsonRead::string(item, "id") != id || !canToggle(item))
            continue;
        if (selected && !m_selected.contains(id))
            m_selected.append(id);
        else if (!selected)
            m_selected.removeAll(id);
        Q_EMIT changed();
        return;
    }
}

bool TavviDeliveryPageState::canStart() const
{
    if (m_busy || m_loading || reportsLoading() || m_session.readOnly || !valid() || !m_manifest)
        return false;
    // A draft depends on its root path alone; the selection is ignored, as startBody() sends no
    // ids for it.
    if (m_kind == u"jianying")
        return tavviValidDraftRoot(m_draftRoot);
    return !m_selected.isEmpty() && m_selected.size() <= limit();
}

// Ids go out in manifest order, not in the order of ticking. Selected items that have since been
// hidden or become unavailable are left out, which startDelivery() notices by the count.
Json TavviDeliveryPageState::startBody() const
{
    Json ids = Json::array();
    if (m_kind != u"jianying") {
        for (const Json &item : items()) {
            if (eligible(item) && m_selected.contains(JsonRead::string(item, "id")))
                ids.push_back(tavviAt(item, "id"));
        }
    }
    Json body = Json::object();
    body["kind"] = m_kind.toStdString();
    body["episodeNumber"] = m_episode;
    body["episodeVersionId"] = m_version.toStdString();
    body["jobIds"] = std::move(ids);
    if (m_kind == u"jianying") {
        body["draftRoot"] = m_draftRoot.toStdString();
        if (!m_sourceExportId.isEmpty())
            body["sourceExportId"] = m_sourceExportId.toStdString();
    }
    return body;
}

QCoro::Task<> TavviDeliveryPageState::startDelivery()
{
    if (!canStart() || m_kind == u"manifest")
        co_return;
    const Json body = startBody();
    // With 3 items selected and one of them hidden since, the body holds 2 ids. The delivery is
    // then refused before anything is sent, so the user does not get a smaller bundle unawares.
    if (m_kind != u"jianying" && qsizetype(tavviAt(body, "jobIds").size()) != m_selected.size()) {
        m_error = std::make_exception_ptr(FormatException(u"Selected media version unavailable"_s));
        Q_EMIT changed();
        co_return;
    }
    const TaskOwner::Guard guard = m_tasks.guard();
    m_busy = true;
    m_error = {};
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<TavviJob> sent = m_service.deliver(m_session.orgId, m_project.id, body);
        TavviJob job = co_await std::move(sent);
        if (!guard)
            co_return;
        if (active()) {
            // Removes an entry with the same id first, so the job appears once, at the top. The
            // cache is reset because jobOf() looks into m_jobs.
            m_jobs.removeIf([&job](const TavviJob &other) { return other.id == job.id; });
            m_jobs.prepend(std::move(job));
            m_visible.reset();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    QCoro::Task<> settled = settle(failure);
    co_await std::move(settled);
}

QCoro::Task<> TavviDeliveryPageState::adoptRepair(Json item)
{
    if (m_busy || !valid() || m_session.readOnly || reportsLoading())
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_busy = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        // Reads the project anew, because m_project dates from the opening of the page and saving
        // from it could undo later edits.
        QCoro::Task<TavviProject> loaded = m_service.project(m_session.orgId, m_project.id);
        const TavviProject fresh = co_await std::move(loaded);
        if (!guard)
            co_return;
        const Json document = tavviChangeEpisode(tavviCopy(fresh.document), m_episode);
        if (tavviVersionId(document) != m_version)
            throw FormatException(kVersionChanged);
        const TavviJob job = jobOf(item);
        Json shot;
        for (const Json &entry : tavviRows(tavviAt(document, "shots"))) {
            const Json &id = tavviAt(entry, "id");
            // A job without a shot id matches no entry; shot then stays null and the take is
            // refused as outdated below.
            if (job.shotId && id.is_number_integer() && id.get<qint64>() == *job.shotId) {
                shot = entry;
                break;
            }
        }
        // The take must still fit the shot, the document and its references as they are now, or an
        // older take would replace newer work.
        if (shot.is_null() || !job.matchesShot(shot) || !job.matchesContext(document) ||
            !job.matchesReferences(m_jobs, document))
            throw FormatException(u"Selected media version outdated"_s);
        // Asked again after the wait: if the account changed or the job has been hidden meanwhile,
        // nothing is saved and no error is raised.
        if (active() && !hidden(job)) {
            QCoro::Task<TavviProject> saved =
                m_service.save(m_session.orgId, fresh, tavviChooseMedia(document, job));
            co_await std::move(saved);
            if (!guard)
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    QCoro::Task<> settled = settle(failure);
    co_await std::move(settled);
}

QCoro::Task<> TavviDeliveryPageState::settle(std::exception_ptr failure)
{
    fail(failure);
    if (!active())
        co_return;
    // Must precede the reload, since load() returns at once while m_busy is set.
    m_busy = false;
    Q_EMIT changed();
    // Keeps the failure on screen and polls a job just started.
    QCoro::Task<> reload = load(false);
    co_await std::move(reload);
}

QCoro::Task<> TavviDeliveryPageState::preview(TavviJob job)
{
    if (!valid() || hidden(job) || reportsLoading() || !m_preview)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<> shown = m_preview(std::move(job));
    co_await std::move(shown);
    // Refreshes the lists once the preview has closed, unless the object or the account is gone by
    // then.
    if (guard && active()) {
        QCoro::Task<> reload = load();
        co_await std::move(reload);
    }
}
