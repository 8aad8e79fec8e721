/*
 * Holds the data and flow of the studio home: who is signed in, the workspace loaded for them, the
 * last error, and the steps for creating, opening and deleting items. Each wait can outlast the
 * page or the account, so after it the code checks a guard, and mostly the account scope, before
 * touching members. The workspace is an immutable shared snapshot: a change copies it, swaps the
 * pointer and emits changed. The owner sets dialogs and strings, then calls start; a step whose
 * dialog is not set ends without effect.
 */
#include "features/studio/studio_page_state.h"

#include "features/studio/shared/studio_service.h"
#include "features/studio/texts/studio_texts.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;

// The English table stands in until setStrings is called, so m_strings is never null.
StudioPageState::StudioPageState(AuthSessionController &session,
                                 StudioService &studio,
                                 QObject *parent)
    : QObject(parent), m_session(session), m_studio(studio), m_strings(&AppStrings::english())
{}

StudioPageState::~StudioPageState() = default;

void StudioPageState::setDialogs(Dialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

// Keeps only the address, so the table must outlive its use here.
void StudioPageState::setStrings(const AppStrings &strings)
{
    m_strings = &strings;
}

// Later calls do nothing, which keeps the session signal from being connected twice.
void StudioPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&m_session, &AuthSessionController::changed, this, [this] { handleSessionChange(); });
    if (signedIn())
        runDetached(load(), u"studio home load"_s);
}

bool StudioPageState::signedIn() const
{
    return m_session.user().has_value();
}

// The user and organisation that data belongs to. Code that waits takes a copy first and compares
// it afterwards to notice a switch of account.
StudioAccountScope StudioPageState::scope() const
{
    std::optional<QString> userId;
    if (m_session.user())
        userId = m_session.user()->id;
    return {.userId = userId, .orgId = m_session.currentOrgIdValue()};
}

QString StudioPageState::languageCode() const
{
    return m_strings->isChinese() ? u"zh"_s : u"en"_s;
}

// Loads the workspace for the current scope. Newer loads win: each takes a serial number, and a
// result counts only while its number is the latest. If load 1 is waiting when an organisation
// switch starts load 2, load 1 finds the serial at 2 and drops its result.
QCoro::Task<> StudioPageState::load()
{
    const StudioAccountScope taken = scope();
    if (!taken.userId)
        co_return;
    // A load for the same scope is already under way, so no second request is sent.
    if (m_loadingScope == taken)
        co_return;
    const qint64 serial = ++m_loadSerial;
    // Another account's items must not stay visible while this one loads. For the same scope the
    // old list remains during the refresh.
    if (m_loadedScope != taken)
        m_workspace.reset();
    m_loading = true;
    m_loadingScope = taken;
    m_error.reset();
    Q_EMIT changed();
    const TaskOwner::Guard mounted = m_tasks.guard();
    // Tests the guard first: once the state is gone, the short circuit keeps the members from
    // being read.
    const auto isCurrent = [this, &mounted, serial, &taken] {
        return mounted && m_loadSerial == serial && scope() == taken;
    };
    try {
        QCoro::Task<StudioWorkspace> loading = m_studio.loadWorkspace();
        StudioWorkspace loaded = co_await std::move(loading);
        if (isCurrent()) {
            m_workspace = std::make_shared<const StudioWorkspace>(std::move(loaded));
            m_loadedScope = taken;
        }
    } catch (const AppException &failure) {
        if (isCurrent())
            m_error = friendlyError(failure);
    }
    // A superseded load leaves everything to the one that replaced it.
    if (isCurrent()) {
        // Clearing the loading scope lets the next load for this account through, after a failure
        // too.
        m_loading = false;
        m_loadingScope.reset();
        Q_EMIT changed();
    }
}

QCoro::Task<StudioPageState::Workspace> StudioPageState::reload()
{
    const TaskOwner::Guard mounted = m_tasks.guard();
    QCoro::Task<> loading = load();
    co_await std::move(loading);
    // The state was destroyed during the wait, so its workspace can no longer be read.
    if (!mounted)
        co_return Workspace();
    co_return m_workspace;
}

// The session can signal a change without a new user or organisation; comparing scopes avoids a
// reload then.
void StudioPageState::handleSessionChange()
{
    if (signedIn()) {
        if (scope() != m_loadedScope)
            runDetached(load(), u"studio home load"_s);
        return;
    }
    // Nothing to clear, so no needless rebuild is triggered.
    if (!m_workspace && !m_error && !m_loading)
        return;
    // Makes a load still in flight outdated, so it cannot bring the workspace back after sign-out.
    ++m_loadSerial;
    m_workspace.reset();
    m_error.reset();
    m_loadedScope.reset();
    m_loadingScope.reset();
    m_loading = false;
    Q_EMIT changed();
}

// Billing is tested first, so that such a failure gives the recharge prompt whatever else it is.
// The last case strips an 11-character prefix: "Exception: timed out" becomes "timed out".
QString StudioPageState::friendlyError(const AppException &failure) const
{
    if (dynamic_cast<const ApiBillingRequiredException *>(&failure))
        return m_strings->rechargePromptMessage();
    if (const auto *request = dynamic_cast<const ApiRequestException *>(&failure))
        return request->message();
    QString message = failure.message();
    if (message.startsWith(u"Exception: "_s))
        message.remove(0, 11);
    return message;
}

QCoro::Task<> StudioPageState::chooseCanvasTemplate()
{
    if (!m_dialogs.chooseTemplate)
        co_return;
    const TaskOwner::Guard mounted = m_tasks.guard();
    QCoro::Task<std::optional<StudioCanvasTemplate>> choosing = m_dialogs.chooseTemplate();
    const std::optional<StudioCanvasTemplate> chosen = co_await std::move(choosing);
    if (!chosen || !mounted)
        co_return;
    QCoro::Task<> creating = showCreationDialog(*chosen);
    co_await std::move(creating);
}

// Without a template the dialog is for a story project, with one for a canvas. The created item is
// opened right away, and this task lasts until that has finished.
QCoro::Task<>
StudioPageState::showCreationDialog(std::optional<StudioCanvasTemplate> canvasTemplate)
{
    if (!m_dialogs.creation)
        co_return;
    const TaskOwner::Guard mounted = m_tasks.guard();
    QCoro::Task<std::optional<StudioCreatedItem>> showing = m_dialogs.creation(canvasTemplate);
    const std::optional<StudioCreatedItem> created = co_await std::move(showing);
    // An item made for an account that is no longer signed in is not opened under this one.
    if (!created || !created->scopeKept || !mounted)
        co_return;
    if (created->project) {
        QCoro::Task<> opening = openProject(*created->project);
        co_await std::move(opening);
    } else if (created->canvas) {
        QCoro::Task<> opening = openCanvas(*created->canvas);
        co_await std::move(opening);
    }
}

// Sends the request and returns the item with either its project or its canvas set. Failures are
// not caught here but reach the awaiting caller. If the account changed meanwhile, the item comes
// back with scopeKept false and is not added to the list.
QCoro::Task<StudioCreatedItem>
StudioPageState::create(std::optional<StudioCanvasTemplate> canvasTemplate, QString title)
{
    const TaskOwner::Guard mounted = m_tasks.guard();
    const StudioAccountScope sent = scope();
    StudioCreatedItem created;
    if (canvasTemplate) {
        QCoro::Task<StudioCanvas> request =
            m_studio.createCanvas(languageCode(), *canvasTemplate, title);
        created.canvas = co_await std::move(request);
    } else {
        QCoro::Task<StudioProject> request = m_studio.createStoryProject(title);
        created.project = co_await std::move(request);
    }
    if (!mounted)
        co_return created;
    created.scopeKept = scope() == sent;
    if (!created.scopeKept)
        co_return created;
    if (created.project)
        prependProject(*created.project);
    else
        prependCanvas(*created.canvas);
    co_return created;
}

// Removes an entry with the same id before adding, so a reload that already brought the project
// causes no duplicate: ids 4, 7, 9 with project 7 become 7, 4, 9. Before a workspace is loaded
// there is no list to add to.
void StudioPageState::prependProject(const StudioProject &project)
{
    if (!m_workspace)
        return;
    StudioWorkspace next = *m_workspace;
    next.projects.removeIf([&project](const StudioProject &item) { return item.id == project.id; });
    next.projects.prepend(project);
    m_workspace = std::make_shared<const StudioWorkspace>(std::move(next));
    Q_EMIT changed();
}

void StudioPageState::prependCanvas(const StudioCanvas &canvas)
{
    if (!m_workspace)
        return;
    StudioWorkspace next = *m_workspace;
    next.canvases.removeIf([&canvas](const StudioCanvas &item) { return item.id == canvas.id; });
    next.canvases.prepend(canvas);
    m_workspace = std::make_shared<const StudioWorkspace>(std::move(next));
    Q_EMIT changed();
}

QCoro::Task<> StudioPageState::openProject(StudioProject project)
{
    if (!m_dialogs.openProject)
        co_return;
    const TaskOwner::Guard mounted = m_tasks.guard();
    QCoro::Task<> opened = m_dialogs.openProject(std::move(project));
    co_await std::move(opened);
    if (!mounted)
        co_return;
    // The project may have been changed while it was open, so the home is fetched again.
    QCoro::Task<> reloading = load();
    co_await std::move(reloading);
}

QCoro::Task<> StudioPageState::openCanvas(StudioCanvas canvas)
{
    if (!m_dialogs.openCanvas)
        co_return;
    const TaskOwner::Guard mounted = m_tasks.guard();
    QCoro::Task<> opened = m_dialogs.openCanvas(std::move(canvas));
    co_await std::move(opened);
    if (!mounted)
        co_return;
    QCoro::Task<> reloading = load();
    co_await std::move(reloading);
}

// Needs no guard, since no member is used after the wait, and no reload follows.
QCoro::Task<> StudioPageState::openTavvi()
{
    if (!m_dialogs.openTavvi)
        co_return;
    QCoro::Task<> opened = m_dialogs.openTavvi();
    co_await std::move(opened);
}

// Returns true only if the canvas was deleted and also removed from the list held here.
// Cancelling, a failure or a change of account gives false.
QCoro::Task<bool> StudioPageState::confirmCanvasDeletion(StudioCanvas canvas)
{
    const TaskOwner::Guard mounted = m_tasks.guard();
    const StudioAccountScope taken = scope();
    if (!m_dialogs.confirm)
        co_return false;
    const StudioTexts texts(*m_strings);
    QCoro::Task<bool> asking =
        m_dialogs.confirm({.title = texts.deleteCanvasTitle(),
                           .message = m_strings->studioDeleteCanvasConfirm(canvas.title),
                           .confirmEnabled = true});
    const bool confirmed = co_await std::move(asking);
    // The account may have changed while the question was open; the answer then no longer applies.
    if (!confirmed || !mounted || scope() != taken)
        co_return false;
    try {
        QCoro::Task<> deleting = m_studio.deleteCanvas(canvas.id);
        co_await std::move(deleting);
    } catch (const AppException &failure) {
        if (mounted)
            showError(friendlyError(failure));
        co_return false;
    }
    if (!mounted || scope() != taken || !m_workspace)
        co_return false;
    StudioWorkspace next = *m_workspace;
    next.canvases.removeIf([&canvas](const StudioCanvas &item) { return item.id == canvas.id; });
    m_workspace = std::make_shared<const StudioWorkspace>(std::move(next));
    Q_EMIT changed();
    co_return true;
}

// Unlike a canvas, a project is first looked up on the service, because the question names what
// would be lost. A failed lookup shows the error and asks nothing.
QCoro::Task<bool> StudioPageState::confirmProjectDeletion(StudioProject project)
{
    const TaskOwner::Guard mounted = m_tasks.guard();
    const StudioAccountScope taken = scope();
    StudioProjectDeletionSummary summary;
    try {
        QCoro::Task<StudioProjectDeletionSummary> loading =
            m_studio.loadProjectDeletionSummary(project.id);
        summary = co_await std::move(loading);
    } catch (const AppException &failure) {
        if (mounted)
            showError(friendlyError(failure));
        co_return false;
    }
    if (!mounted || scope() != taken || !m_dialogs.confirm)
        co_return false;
    const StudioTexts texts(*m_strings);
    // A protected project still gets the dialog, but with the explanation as its text and the
    // confirm button disabled.
    const QString message =
        summary.canDelete ? m_strings->studioDeleteProjectSummary(project.title,
                                                                  summary.assetCount,
                                                                  summary.storyboardGroupCount,
                                                                  summary.videoCount,
                                                                  summary.filmCount)
                          : texts.projectProtected();
    QCoro::Task<bool> asking = m_dialogs.confirm({.title = texts.deleteProjectTitle(),
                                                  .message = message,
                                                  .confirmEnabled = summary.canDelete});
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !mounted || scope() != taken)
        co_return false;
    try {
        QCoro::Task<> deleting = m_studio.deleteProject(project.id);
        co_await std::move(deleting);
    } catch (const AppException &failure) {
        if (mounted)
            showError(friendlyError(failure));
        co_return false;
    }
    // The deletion went through, but this list now belongs to another account or is gone, so it is
    // left alone.
    if (!mounted || scope() != taken || !m_workspace)
        co_return false;
    StudioWorkspace next = *m_workspace;
    next.projects.removeIf([&project](const StudioProject &item) { return item.id == project.id; });
    m_workspace = std::make_shared<const StudioWorkspace>(std::move(next));
    Q_EMIT changed();
    co_return true;
}

void StudioPageState::showError(const QString &message)
{
    if (m_dialogs.showError)
        m_dialogs.showError(message);
}
