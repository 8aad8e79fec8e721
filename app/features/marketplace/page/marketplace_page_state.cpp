/*
 * Holds the marketplace page's data and runs its app actions, with no widgets of its own. Loads
 * fill the app list, the session and the user's input change filter, query and page, and
 * catalogView() computes from all this what the page should show; the changed signal tells the
 * page to ask again. Actions go through a busy marker, so requests for two apps do not overlap,
 * and reach the user through the action host. After a wait, the code tests a guard before it
 * touches members, and loads also drop answers for an organisation that is no longer current.
 */
#include "features/marketplace/page/marketplace_page_state.h"

#include "features/marketplace/catalog/marketplace_service.h"
#include "features/marketplace/page/marketplace_action_host.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/api/api_request_exception.h"
#include "core/app_clock.h"
#include "core/app_exception.h"
#include "core/app_lifecycle.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "platform/external_link.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using MarketplaceCardPresentation::MenuAction;

constexpr std::string_view kStartingCode = "app_platform_app_starting";

// Between the texts of one app, so that a query never matches across two of them.
constexpr QChar kSeparator = u'\u001f';

// Turns the session's empty text into none, so that "no organisation" has one form in the
// comparisons of followSession().
std::optional<QString> textOrNone(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A missing key and a value that is not text both give an empty text, which adds nothing to a
// search.
QString jsonText(const Json &json, const char *key)
{
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? found->get<QString>() : QString();
}

} // namespace

QString toText(MarketplaceFilter filter)
{
    switch (filter) {
    case MarketplaceFilter::all:
        return u"MarketplaceFilter.all"_s;
    case MarketplaceFilter::desktop:
        return u"MarketplaceFilter.desktop"_s;
    case MarketplaceFilter::apps:
        return u"MarketplaceFilter.apps"_s;
    case MarketplaceFilter::workflows:
        // Leaves the switch so that the function ends in a return on every path. With no default
        // case, the compiler can point out an enumerator added later.
        break;
    }
    return u"MarketplaceFilter.workflows"_s;
}

// Takes the account as it is now without signalling. followSession() compares with these values,
// so a session signal that brings no new user or organisation does not reload.
MarketplacePageState::MarketplacePageState(AuthSessionController &session,
                                           MarketplaceService &marketplace,
                                           AppLifecycle *lifecycle,
                                           QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_marketplace(marketplace)
    , m_lifecycle(lifecycle)
    , m_orgId(textOrNone(session.currentOrgId()))
    , m_userId(session.userId())
{}

MarketplacePageState::~MarketplacePageState() = default;

// Connects to the outside and does the first load. To be called once: a second call would connect
// the slots again and double the reactions.
void MarketplacePageState::start()
{
    if (m_lifecycle) {
        connect(m_lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
            // Coming back to the app reloads the catalogue. load() itself turns down calls while
            // signed out or already loading.
            if (state == AppLifecycle::State::resumed)
                runDetached(load(), u"[marketplace] load"_s);
        });
    }
    connect(&m_session, &AuthSessionController::changed, this, [this] { followSession(); });
    if (isSignedIn())
        runDetached(load(), u"[marketplace] load"_s);
}

bool MarketplacePageState::isSignedIn() const
{
    return m_session.user().has_value();
}

QString MarketplacePageState::userId() const
{
    return m_userId;
}

// Sorts a session signal into three cases: signed out clears everything, the same user and
// organisation changes nothing, and a new user or organisation empties the catalogue and loads
// again. The filter goes back to the first tab on sign-out, but survives a switch of organisation.
void MarketplacePageState::followSession()
{
    const QString user = isSignedIn() ? m_session.userId() : QString();
    const bool userChanged = user != m_userId;
    m_userId = user;
    if (!isSignedIn()) {
        m_orgId.reset();
        m_filter = MarketplaceFilter::all;
        m_apps.clear();
        // The generation goes up wherever the list is replaced; the page's card signatures contain
        // it, so cards of the former list are not reused.
        ++m_appsGeneration;
        m_searchTexts.clear();
        m_page = 0;
        m_error.reset();
        Q_EMIT changed();
        if (userChanged)
            Q_EMIT accountChanged();
        return;
    }
    const std::optional<QString> org = textOrNone(m_session.currentOrgId());
    // The session may signal for other reasons, such as new tokens; without this test each of them
    // would empty the page.
    if (org == m_orgId && !userChanged)
        return;
    m_orgId = org;
    m_apps.clear();
    ++m_appsGeneration;
    m_searchTexts.clear();
    m_page = 0;
    m_error.reset();
    // A load still running for the former organisation ends without clearing this flag. Left set,
    // it would make the load() below return at once.
    m_loading = false;
    // The order counts: the emptied catalogue is painted first, then the page swaps its desktop
    // panel, and the load starts with the new organisation in place.
    Q_EMIT changed();
    Q_EMIT accountChanged();
    runDetached(load(), u"[marketplace] load"_s);
}

// Loads the app list, one load at a time; a call during a running load returns without waiting for
// it. Failures do not reach the caller: they end up in m_error. The organisation is noted at the
// start, and an answer that arrives after a switch is dropped.
QCoro::Task<> MarketplacePageState::load()
{
    if (!isSignedIn() || m_loading)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // A local reference, so that the check below reads the session without going through this
    // object after the wait.
    AuthSessionController &session = m_session;
    const QString org = session.currentOrgId();
    m_loading = true;
    // The old error disappears when the retry starts, not when it succeeds.
    m_error.reset();
    Q_EMIT changed();
    auto current = [&session, &org]() {
        return session.currentOrgId() == org;
    };
    try {
        QCoro::Task<QList<MarketplaceApp>> loading = m_marketplace.loadApps();
        QList<MarketplaceApp> apps = co_await std::move(loading);
        if (guard && current()) {
            m_apps = std::move(apps);
            ++m_appsGeneration;
            m_searchTexts.clear();
            Q_EMIT changed();
        }
    } catch (const std::exception &failure) {
        if (guard && current()) {
            // The old apps stay. With apps on hand, the view shows this error as a row above them;
            // with none, and no desktop entries either, it can fill the page.
            m_error = friendlyError(failure, m_strings ? *m_strings : AppStrings::english());
            Q_EMIT changed();
        }
    }
    // An outdated load leaves the loading flag alone, as it may belong to a newer load by now.
    if (!guard || !current())
        co_return;
    m_loading = false;
    Q_EMIT changed();
}

// Back to the first page, because the old page number counted through another result.
void MarketplacePageState::setQuery(const QString &query)
{
    m_query = query;
    m_page = 0;
    Q_EMIT changed();
}

void MarketplacePageState::selectFilter(MarketplaceFilter filter)
{
    m_filter = filter;
    m_page = 0;
    Q_EMIT changed();
}

// Takes the page as given, with no check of the range: catalogView() limits what is shown.
void MarketplacePageState::changePage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    Q_EMIT changed();
    // Comes after changed(), so the page has already exchanged its cards when it plans the scroll.
    Q_EMIT pageChangeScrollRequested();
}

// Called when the desktop panel asks for the first page. Unlike changePage(), it signals even if
// page 0 is already shown, and does not ask for a scroll.
void MarketplacePageState::resetPage()
{
    m_page = 0;
    Q_EMIT changed();
}

// Decides whether the cached desktop search texts still hold. They are kept while the loading flag
// and the number of entries stay the same: going from loading with 0 entries to loaded with 12
// clears them.
void MarketplacePageState::noteDesktopRecord(const DesktopAppsPanelRecord &record)
{
    const std::pair<bool, qsizetype> shape{record.loading, record.entries.size()};
    if (m_desktopRecordShape != shape)
        m_desktopSearchTexts.clear();
    m_desktopRecordShape = shape;
}

// Tests for parts of the category text, ignoring case, so "Video Editing" counts as a workflow.
bool MarketplacePageState::isWorkflow(const MarketplaceApp &app)
{
    const QString category = app.category.toLower();
    return category.contains(u"video"_s) || category.contains(u"image"_s) ||
           category.contains(u"productivity"_s);
}

// Gives the search text of the app at an index, as a list with one joined, lower-case string. The
// first call for a language builds the texts of the whole list. They are matched to m_apps by
// index, so whoever replaces m_apps has to clear m_searchTexts too, as the loads and
// followSession() do.
const QStringList &MarketplacePageState::searchTexts(qsizetype index,
                                                     const QString &languageCode) const
{
    QList<QStringList> &texts = m_searchTexts[languageCode];
    if (texts.isEmpty()) {
        texts.reserve(m_apps.size());
        for (const MarketplaceApp &app : m_apps) {
            QStringList fields{app.slug.toLower(),
                               app.localizedDisplayName(languageCode).toLower(),
                               app.localizedSummary(languageCode).toLower(),
                               app.localizedCategory(languageCode).toLower(),
                               app.publisherOrgName.value_or(QString()).toLower()};
            for (const QString &capability : app.capabilities())
                fields.append(capability.toLower());
            texts.append(QStringList{fields.join(kSeparator)});
        }
    }
    return texts.at(index);
}

// Gives indexes into m_apps, in its order, of the apps that pass both the tab and the query. The
// desktop tab has none. An app can pass in the apps tab and the workflows tab alike, as one looks
// at its kind and the other at its category.
QList<qsizetype> MarketplacePageState::visibleApps(const QString &languageCode) const
{
    QList<qsizetype> visible;
    if (m_filter == MarketplaceFilter::desktop)
        return visible;
    // The search texts are lower case, so the query has to be too. A query of blanks becomes empty
    // and lets everything through.
    const QString query = m_query.trimmed().toLower();
    for (qsizetype i = 0; i < m_apps.size(); ++i) {
        const MarketplaceApp &app = m_apps.at(i);
        if (m_filter == MarketplaceFilter::apps &&
            !(app.privateApp || app.kind == MarketplaceAppKind::sharedApp))
            continue;
        if (m_filter == MarketplaceFilter::workflows && !isWorkflow(app))
            continue;
        if (!query.isEmpty() && !searchTexts(i, languageCode).first().contains(query))
            continue;
        visible.append(i);
    }
    return visible;
}

// Builds an entry's lower-case search text on first use and keeps it by app id until
// noteDesktopRecord() clears the cache.
QString MarketplacePageState::desktopSearchText(const DesktopCatalogApp &app) const
{
    const QString id = app.id();
    const auto known = m_desktopSearchTexts.constFind(id);
    if (known != m_desktopSearchTexts.constEnd())
        return *known;
    const Json &json = app.json();
    // The catalogue checked the required texts; "slug" and "category" may be absent.
    const QString text = QStringList{jsonText(json, "name"),
                                     jsonText(json, "slug"),
                                     jsonText(json, "category"),
                                     jsonText(json, "summary"),
                                     jsonText(json, "description"),
                                     jsonText(json, "publisher")}
                             .join(kSeparator)
                             .toLower();
    m_desktopSearchTexts.insert(id, text);
    return text;
}

// The desktop counterpart of visibleApps(), with indexes into the record's entries. The tabs for
// apps and workflows have no desktop entries, and without a record the result is empty.
QList<qsizetype> MarketplacePageState::desktopEntries(const DesktopAppsPanelRecord *record) const
{
    QList<qsizetype> shown;
    if (!record || (m_filter != MarketplaceFilter::all && m_filter != MarketplaceFilter::desktop))
        return shown;
    const QString query = m_query.trimmed().toLower();
    // The "installed only" choice belongs to the desktop tab; in the tab for everything it is
    // ignored.
    const bool installedOnly = m_filter == MarketplaceFilter::desktop && record->installedOnly;
    for (qsizetype i = 0; i < record->entries.size(); ++i) {
        const DesktopAppsPanelRecord::Entry &entry = record->entries.at(i);
        if (installedOnly && !entry.installed)
            continue;
        if (!query.isEmpty() && !desktopSearchText(entry.app).contains(query))
            continue;
        shown.append(i);
    }
    return shown;
}

// Computes the page's whole picture from the state, the desktop record and the language, and
// signals nothing. Flags come first, then a state view such as progress, then the body, which is
// chosen just when no state view takes its place.
MarketplaceCatalogView MarketplacePageState::catalogView(const DesktopAppsPanelRecord *record,
                                                         const QString &languageCode) const
{
    using View = MarketplaceCatalogView;
    View view;
    view.desktopTab = m_filter == MarketplaceFilter::desktop;
    view.desktopShown = record && (m_filter == MarketplaceFilter::all || view.desktopTab);
    view.catalogueError = !view.desktopTab && m_error.has_value();
    // Counts entries before the query is applied, while cardCount further down counts after it.
    // The difference tells "nothing here" from "nothing found".
    qsizetype available = 0;
    if (view.desktopShown) {
        const bool installedOnly = view.desktopTab && record->installedOnly;
        for (const DesktopAppsPanelRecord::Entry &entry : record->entries)
            available += !installedOnly || entry.installed;
    }
    // The desktop tab looks at desktop entries alone, so a full catalogue does not keep it from
    // being empty.
    view.nothingToShow = (view.desktopTab || m_apps.isEmpty()) && available == 0;
    if (!view.desktopTab && m_loading)
        view.loadingNow = true;
    else if (view.desktopShown)
        view.loadingNow = record->loading;
    view.desktopError = view.desktopShown && record->loadError && !record->loading;
    view.desktopNotOffered = view.desktopShown && record->platformNotOffered;
    // Progress takes over the page just while there is nothing to show; a reload with cards on
    // screen leaves them there. A failed load fills the page if no desktop part is shown, and is
    // otherwise reported by the inline row.
    if (view.loadingNow && view.nothingToShow)
        view.stateView = view.desktopTab ? View::StateView::placeholder : View::StateView::progress;
    else if (view.catalogueError && view.nothingToShow && !view.desktopShown)
        view.stateView = View::StateView::errorState;
    view.showHero = view.stateView == View::StateView::none;
    view.inlineError = view.catalogueError && view.stateView == View::StateView::none;
    view.showDownloadManager = view.desktopTab && record && record->downloadManager;

    const QList<qsizetype> apps = visibleApps(languageCode);
    const QList<qsizetype> desktop =
        view.desktopShown ? desktopEntries(record) : QList<qsizetype>();
    view.cardCount = apps.size() + desktop.size();
    // Rounds up: if a page held 16 cards, 32 would give (32 + 15) / 16 = 2 pages and 33 would give
    // 48 / 16 = 3.
    view.pageCount = int((view.cardCount + View::kPageSize - 1) / View::kPageSize);
    // A narrower result may have fewer pages than the one chosen: page 5 of 3 pages is shown as
    // page 2, counted from 0. m_page itself is left as it is.
    view.shownPage = view.pageCount == 0 ? 0 : std::min(m_page, view.pageCount - 1);
    if (view.stateView == View::StateView::none) {
        // With something available or a message to give, the body is the grid or "nothing found".
        // If there is just the message, the body stays empty, so the page does not claim an empty
        // catalogue after a failed load.
        if (!view.nothingToShow || view.catalogueError || view.desktopError ||
            view.desktopNotOffered) {
            if (!view.nothingToShow && view.cardCount == 0)
                view.body = View::Body::emptyFiltered;
            else if (view.cardCount > 0)
                view.body = View::Body::grid;
        } else if (view.desktopTab) {
            view.body = record && record->installedOnly ? View::Body::noneInstalled
                                                        : View::Body::emptyCatalog;
        } else {
            view.body = View::Body::emptyCatalog;
        }
    }
    if (view.body == View::Body::grid) {
        // The product is made in 64 bits, like the positions counted from it.
        const qint64 first = qint64(view.shownPage) * View::kPageSize;
        const qint64 end = std::min<qint64>(first + View::kPageSize, view.cardCount);
        for (qint64 position = first; position < end; ++position) {
            View::Card card;
            card.position = position;
            // Apps come first, then desktop entries, in one numbering. With 10 apps, 12 entries
            // and pages of 16, the second page has positions 16 to 21, which are entries 6 to 11.
            if (position < apps.size())
                card.appIndex = apps.at(position);
            else
                card.desktopIndex = desktop.at(position - apps.size());
            view.cards.append(card);
        }
    }
    return view;
}

// Headers for the requests that fetch card images. Token and organisation are left out when empty;
// the personal organisation stands in when none is chosen.
HttpHeaders MarketplacePageState::assetRequestHeaders() const
{
    HttpHeaders headers;
    headers.set(u"x-vantle-client"_s, u"app"_s);
    const QString token = m_session.accessToken();
    if (!token.isEmpty())
        headers.set(u"authorization"_s, u"Bearer "_s + token);
    QString org = m_session.currentOrgId();
    if (org.isEmpty())
        org = m_session.personalOrgId();
    if (!org.isEmpty())
        headers.set(u"x-org-id"_s, org);
    return headers;
}

// The server's own message is shown if it is not blank; every other failure gives the general
// text, so no technical wording reaches the user.
QString MarketplacePageState::friendlyError(const std::exception &error, const AppStrings &strings)
{
    if (const auto *request = dynamic_cast<const ApiRequestException *>(&error);
        request && !request->message().trimmed().isEmpty())
        return request->message();
    return MarketplaceTexts(strings).marketplaceUnavailable();
}

const AppStrings &MarketplacePageState::currentStrings() const
{
    return m_strings ? *m_strings : AppStrings::english();
}

void MarketplacePageState::showError(const std::exception &error)
{
    if (m_host)
        m_host->showError(friendlyError(error, currentStrings()));
}

// Recognises the answer "still starting" in two forms, {"error": "app_platform_app_starting"} and
// {"error": {"code": "app_platform_app_starting"}}. A missing body, another type or another code
// means no, and launchPrivateApp() then does not retry.
bool MarketplacePageState::isStartingError(const std::exception &error)
{
    const auto *request = dynamic_cast<const ApiRequestException *>(&error);
    if (!request || !request->body() || !request->body()->is_object())
        return false;
    const Json &body = *request->body();
    const auto code = body.find("error");
    if (code == body.end())
        return false;
    if (code->is_string())
        return code->get<std::string>() == kStartingCode;
    if (code->is_object()) {
        const auto inner = code->find("code");
        return inner != code->end() && inner->is_string() &&
               inner->get<std::string>() == kStartingCode;
    }
    return false;
}

// Maps a card's main button to an action by the app's kind and status. While another action holds
// the busy marker, the press is ignored, whichever app it was for.
QCoro::Task<> MarketplacePageState::runPrimaryAction(MarketplaceApp app, QPointer<QWidget> anchor)
{
    if (m_busyAppId)
        co_return;
    if (app.kind == MarketplaceAppKind::sharedApp) {
        // An organisation opens the app it publishes without a subscription; others need an active
        // one and are offered to subscribe otherwise.
        const bool open = app.publisherSelf || app.subscriptionStatus == u"active"_s;
        QCoro::Task<> action = open ? openSharedApp(std::move(app)) : subscribe(std::move(app));
        co_await std::move(action);
        co_return;
    }
    // With no deployment data there is nothing to start or install, so the button shows the
    // details.
    if (!app.privateApp) {
        QCoro::Task<> details = showDetails(std::move(app), std::move(anchor));
        co_await std::move(details);
        co_return;
    }
    // A copy, because the app is moved into the chosen action while the status is still in use.
    const MarketplacePrivateApp deployment = *app.privateApp;
    switch (deployment.status) {
    // Provisioning is under way already, so the press does nothing.
    case MarketplacePrivateAppStatus::provisioning:
        break;
    case MarketplacePrivateAppStatus::ready: {
        QCoro::Task<> launch = launchPrivateApp(std::move(app));
        co_await std::move(launch);
        break;
    }
    case MarketplacePrivateAppStatus::paused: {
        QCoro::Task<> resume = resumePrivateApp(std::move(app));
        co_await std::move(resume);
        break;
    }
    case MarketplacePrivateAppStatus::notStarted:
    case MarketplacePrivateAppStatus::failed:
        // Both the permission to activate and the access have to allow it; otherwise the press
        // ends here.
        if (deployment.canActivate && deployment.access.installable) {
            QCoro::Task<> install = installPrivateApp(std::move(app));
            co_await std::move(install);
        }
        break;
    }
}

QCoro::Task<> MarketplacePageState::showDetails(MarketplaceApp app, QPointer<QWidget> anchor)
{
    if (!m_host)
        co_return;
    QCoro::Task<> shown = m_host->showDetails(std::move(app), std::move(anchor));
    co_await std::move(shown);
}

// Runs one operation under the busy marker and shows its failure as an error. The caller gets no
// sign of failure or of being turned down, so one that needs a result has to look for it, as
// subscribe() does with its key.
QCoro::Task<> MarketplacePageState::runAppAction(QString appId,
                                                 std::function<QCoro::Task<>()> operation)
{
    if (m_busyAppId)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_busyAppId = appId;
    Q_EMIT changed();
    try {
        // The operation is a parameter held by value in this coroutine. That keeps alive the
        // captures of a lambda that is a coroutine itself, for as long as it runs.
        QCoro::Task<> running = operation();
        co_await std::move(running);
    } catch (const std::exception &failure) {
        if (guard)
            showError(failure);
    } catch (...) {
        // A fault of the program: the marker goes, the fault goes on.
        if (guard) {
            m_busyAppId.reset();
            Q_EMIT changed();
        }
        throw;
    }
    if (!guard)
        co_return;
    m_busyAppId.reset();
    Q_EMIT changed();
}

// Replaces the list after an action, without the loading flag, so the cards stay on screen. A
// failure is thrown on to runAppAction(), which shows it, and the old list remains.
QCoro::Task<> MarketplacePageState::loadAfterAction()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    AuthSessionController &session = m_session;
    const QString org = session.currentOrgId();
    QCoro::Task<QList<MarketplaceApp>> loading = m_marketplace.loadApps();
    QList<MarketplaceApp> apps = co_await std::move(loading);
    if (!guard || session.currentOrgId() != org)
        co_return;
    m_apps = std::move(apps);
    ++m_appsGeneration;
    m_searchTexts.clear();
    m_error.reset();
    Q_EMIT changed();
}

// Joins a request and the reload into one operation, so that the busy marker covers both and the
// card is not free before its new status is there. If the request fails, the reload is skipped.
QCoro::Task<> MarketplacePageState::runAndReload(QString appId,
                                                 std::function<QCoro::Task<>()> request)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // The request is captured by value, as the operation outlasts the statement that makes it.
    std::function<QCoro::Task<>()> operation = [this, guard, request]() -> QCoro::Task<> {
        QCoro::Task<> sent = request();
        co_await std::move(sent);
        if (!guard)
            co_return;
        QCoro::Task<> reload = loadAfterAction();
        co_await std::move(reload);
    };
    QCoro::Task<> running = runAppAction(std::move(appId), std::move(operation));
    co_await std::move(running);
}

// Runs a choice from a private app's menu. Resume also launches the app, uninstall asks first, and
// the others are one update request that differs by its verb.
QCoro::Task<> MarketplacePageState::handlePrivateAction(MarketplaceApp app, MenuAction action)
{
    if (!app.privateApp || !app.privateApp->appSpecId)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    if (action == MenuAction::resume) {
        QCoro::Task<> resuming = resumePrivateApp(std::move(app));
        co_await std::move(resuming);
        co_return;
    }
    if (action != MenuAction::uninstall) {
        QString verb = u"pause"_s;
        // Stays without a value for pause and upgrade; the automatic pause is the one that sends a
        // flag.
        std::optional<bool> enabled;
        if (action == MenuAction::upgrade) {
            verb = u"upgrade"_s;
        } else if (action == MenuAction::autoPause) {
            verb = u"set_auto_pause"_s;
            // The opposite of what the card showed.
            enabled = !app.privateApp->autoPauseEnabled;
        }
        // The lambdas hold the service and a copy of the id, not this object, so the request
        // itself needs nothing from the state.
        MarketplaceService &marketplace = m_marketplace;
        const QString specId = *app.privateApp->appSpecId;
        std::function<QCoro::Task<>()> update = [&marketplace, specId, verb, enabled] {
            return marketplace.updatePrivateApp(specId, verb, enabled);
        };
        QCoro::Task<> updating = runAndReload(app.id, std::move(update));
        co_await std::move(updating);
        co_return;
    }
    if (!m_host)
        co_return;
    QCoro::Task<bool> asking = m_host->confirm(MarketplaceActionHost::Confirmation::uninstall);
    const bool confirmed = co_await std::move(asking);
    // No marker is held while the question is open, and the state may have ended meanwhile.
    if (!confirmed || !guard)
        co_return;
    MarketplaceService &marketplace = m_marketplace;
    const QString specId = *app.privateApp->appSpecId;
    std::function<QCoro::Task<>()> removal = [&marketplace, specId] {
        return marketplace.uninstallPrivateApp(specId);
    };
    QCoro::Task<> removing = runAndReload(app.id, std::move(removal));
    co_await std::move(removing);
}

// Resumes a paused app and then launches it. The list is not reloaded in between, so the launch
// works with the app as the card had it.
QCoro::Task<> MarketplacePageState::resumePrivateApp(MarketplaceApp app)
{
    if (!app.privateApp || !app.privateApp->appSpecId)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    MarketplaceService &marketplace = m_marketplace;
    const QString specId = *app.privateApp->appSpecId;
    std::function<QCoro::Task<>()> operation = [&marketplace, specId]() -> QCoro::Task<> {
        const QString action = u"resume"_s;
        const std::optional<bool> noFlag;
        QCoro::Task<> update = marketplace.updatePrivateApp(specId, action, noFlag);
        co_await std::move(update);
    };
    QCoro::Task<> resuming = runAppAction(app.id, std::move(operation));
    co_await std::move(resuming);
    // A failed resume was told; the launch still tries.
    if (!guard)
        co_return;
    // runAppAction() has released the marker by now, and the launch takes it again. If another
    // action held it from the start, both steps are turned down.
    QCoro::Task<> launching = launchPrivateApp(std::move(app));
    co_await std::move(launching);
}

// Launches the app and opens its address, trying again while the server says it is still starting.
// The busy marker is held over all attempts and waits; the starting marker is set from the first
// retry on, so the card can tell the two apart.
QCoro::Task<> MarketplacePageState::launchPrivateApp(MarketplaceApp app)
{
    if (m_busyAppId)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_busyAppId = app.id;
    m_startingAppId.reset();
    Q_EMIT changed();
    // In the language of the launch's start, whatever the wait.
    const QString refused = MarketplaceTexts(currentStrings()).launchRefused();
    MarketplaceService &marketplace = m_marketplace;
    AppClock &clock = m_clock ? *m_clock : AppClock::system();
    for (int attempt = 1; attempt <= kLaunchAttempts; ++attempt) {
        bool retry = false;
        try {
            QCoro::Task<QUrl> launching = marketplace.launchPrivateApp(app.slug);
            const QUrl address = co_await std::move(launching);
            // A link that does not open is treated like a failed request, so that the same error
            // path shows it.
            if (!openExternalLink(address.toString()))
                throw ApiRequestException(refused);
        } catch (const std::exception &failure) {
            // With a limit of 3, the first two "still starting" answers lead to a wait, and the
            // third is shown as an error. Other failures end the launch at once.
            retry = isStartingError(failure) && attempt < kLaunchAttempts;
            if (!retry && guard)
                showError(failure);
        }
        if (!retry)
            break;
        if (!guard)
            co_return;
        m_startingAppId = app.id;
        Q_EMIT changed();
        const std::chrono::milliseconds delay = kLaunchRetryDelay;
        std::shared_ptr<CancelToken> token = m_tasks.token();
        QCoro::Task<> pause = clock.wait(delay, std::move(token));
        co_await std::move(pause);
        // Closed during the wait: nothing more.
        if (!guard)
            co_return;
    }
    if (!guard)
        co_return;
    // Reached after success and after a failure alike, so the card is freed in both cases.
    m_busyAppId.reset();
    m_startingAppId.reset();
    Q_EMIT changed();
}

// Asks for the models, installs and reloads. The steps before the purchase run without the busy
// marker; runAndReload() takes it.
QCoro::Task<> MarketplacePageState::installPrivateApp(MarketplaceApp app)
{
    if (!app.privateApp)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QList<MarketplaceModelSlot> modelSlots;
    // Slots are offered if the app lets them be configured. Otherwise the list stays empty, the
    // models are not loaded, and the dialog still asks for consent.
    if (app.modelConfig && app.modelConfig->configurable)
        modelSlots = app.modelConfig->slots;
    QList<MarketplaceRuntimeModel> models;
    if (!modelSlots.isEmpty()) {
        try {
            QCoro::Task<QList<MarketplaceRuntimeModel>> loading = m_marketplace.loadRuntimeModels();
            models = co_await std::move(loading);
        } catch (const std::exception &failure) {
            if (guard)
                showError(failure);
            // Without the models the slots could not be filled, so the dialog does not open.
            co_return;
        }
    }
    if (!guard || !m_host)
        co_return;
    QCoro::Task<std::optional<MarketplaceModelSelections>> choosing =
        m_host->chooseInstall(app, modelSlots, models);
    const std::optional<MarketplaceModelSelections> chosen = co_await std::move(choosing);
    // No value is a cancel. An empty selection is an answer and goes on to the purchase.
    if (!chosen || !guard)
        co_return;
    MarketplaceService &marketplace = m_marketplace;
    const QString slug = app.slug;
    const MarketplaceModelSelections selections = *chosen;
    std::function<QCoro::Task<>()> purchase = [&marketplace, slug, selections] {
        return marketplace.installPrivateApp(slug, selections);
    };
    QCoro::Task<> running = runAndReload(app.id, std::move(purchase));
    co_await std::move(running);
}

// Asks, subscribes, reloads and then shows the new key, if one came.
QCoro::Task<> MarketplacePageState::subscribe(MarketplaceApp app)
{
    if (!app.specId || !m_host)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<bool> asking = m_host->confirm(MarketplaceActionHost::Confirmation::subscribe);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !guard)
        co_return;
    MarketplaceService &marketplace = m_marketplace;
    const QString specId = *app.specId;
    // Kept only here and handed to the key dialog: never stored.
    std::optional<QString> key;
    // The key is captured by reference. It lives in this coroutine, which waits for the request
    // below, so the reference holds while the lambda runs.
    std::function<QCoro::Task<>()> subscription = [&marketplace, specId, &key]() -> QCoro::Task<> {
        QCoro::Task<MarketplaceSubscriptionResult> subscribing = marketplace.subscribe(specId);
        const MarketplaceSubscriptionResult result = co_await std::move(subscribing);
        // Set before the reload starts, so a reload that fails does not keep the key from being
        // shown.
        key = result.apiKey;
    };
    QCoro::Task<> running = runAndReload(app.id, std::move(subscription));
    co_await std::move(running);
    // The key is missing if the request failed, was turned down as busy, or brought none.
    if (!guard || !key || !m_host)
        co_return;
    QCoro::Task<> shown = m_host->showKey(*key);
    co_await std::move(shown);
}

// Opens a shared app with a single attempt. It handles the marker itself, and a failure is shown
// before the card is freed.
QCoro::Task<> MarketplacePageState::openSharedApp(MarketplaceApp app)
{
    if (!app.specId || m_busyAppId)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_busyAppId = app.id;
    Q_EMIT changed();
    const QString refused = MarketplaceTexts(currentStrings()).launchRefused();
    try {
        QCoro::Task<QUrl> launching = m_marketplace.launchSharedApp(*app.specId);
        const QUrl address = co_await std::move(launching);
        if (!openExternalLink(address.toString()))
            throw ApiRequestException(refused);
    } catch (const std::exception &failure) {
        if (guard)
            showError(failure);
    }
    if (!guard)
        co_return;
    m_busyAppId.reset();
    Q_EMIT changed();
}

// Loads the usage, lets the user pick, then unsubscribes or changes the key. The usage is an
// extra: if its load fails, the error is shown and the dialog opens without it.
QCoro::Task<> MarketplacePageState::manageSharedApp(MarketplaceApp app)
{
    if (!app.specId || m_busyAppId)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_busyAppId = app.id;
    Q_EMIT changed();
    std::optional<MarketplaceSharedAppUsage> usage;
    try {
        QCoro::Task<MarketplaceSharedAppUsage> loading =
            m_marketplace.loadSharedAppUsage(*app.specId);
        usage = co_await std::move(loading);
    } catch (const std::exception &failure) {
        if (guard)
            showError(failure);
    }
    if (!guard)
        co_return;
    // Released before the dialog opens, since the action picked there runs through runAppAction(),
    // which turns calls down while the marker is set.
    m_busyAppId.reset();
    Q_EMIT changed();
    if (!m_host)
        co_return;
    QCoro::Task<std::optional<MarketplaceSharedManageAction>> choosing =
        m_host->chooseManage(app, usage);
    const std::optional<MarketplaceSharedManageAction> picked = co_await std::move(choosing);
    if (!picked || !guard)
        co_return;
    MarketplaceService &marketplace = m_marketplace;
    const QString specId = *app.specId;
    // Leaving changes the list and so reloads it. What remains is the key change, which does not
    // reload.
    if (*picked == MarketplaceSharedManageAction::unsubscribe) {
        std::function<QCoro::Task<>()> leave = [&marketplace, specId] {
            return marketplace.unsubscribe(specId);
        };
        QCoro::Task<> leaving = runAndReload(app.id, std::move(leave));
        co_await std::move(leaving);
        co_return;
    }
    std::optional<QString> key;
    std::function<QCoro::Task<>()> rotate = [&marketplace, &key]() -> QCoro::Task<> {
        QCoro::Task<QString> rotating = marketplace.rotateSharedAppKey();
        key = co_await std::move(rotating);
    };
    QCoro::Task<> rotation = runAppAction(app.id, std::move(rotate));
    co_await std::move(rotation);
    // If the change failed or was turned down there is no new key, and no dialog opens.
    if (!guard || !key || !m_host)
        co_return;
    QCoro::Task<> shown = m_host->showKey(*key);
    co_await std::move(shown);
}
