#pragma once

#include "features/marketplace/catalog/marketplace_app.h"
#include "features/marketplace/desktop/panel/desktop_apps_panel_record.h"
#include "features/marketplace/page/marketplace_card_presentation.h"
#include "features/marketplace/page/marketplace_catalog_view.h"
#include "features/marketplace/page/marketplace_filter.h"

#include "core/http/http_headers.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class AppClock;
class AppLifecycle;
class MarketplaceActionHost;
class AppStrings;
class AuthSessionController;
class MarketplaceService;

// The marketplace screen's state: the organisation's catalogue, the tab, the query and the
// page, reloaded when the organisation changes or the application returns to the foreground.
// Results of a load whose organisation changed meanwhile are dropped. Holds no widget.
class MarketplacePageState : public QObject
{
    Q_OBJECT

public:
    MarketplacePageState(AuthSessionController &session,
                         MarketplaceService &marketplace,
                         AppLifecycle *lifecycle,
                         QObject *parent = nullptr);
    ~MarketplacePageState() override;

    // Follows the lifecycle and the session; loads when someone is signed in.
    void start();
    // Loads the catalogue; nothing while one runs or nobody is signed in. Also the retry.
    QCoro::Task<> load();
    void setQuery(const QString &query);
    // Also when the tab is chosen already: the page goes back to the first.
    void selectFilter(MarketplaceFilter filter);
    void changePage(int page);
    // The panel's installed-only filter changed.
    void resetPage();
    // A record of the panel arrived: a refresh that ran or ended forgets the entries' texts.
    void noteDesktopRecord(const DesktopAppsPanelRecord &record);

    bool isSignedIn() const;
    QString userId() const;
    const std::optional<QString> &orgId() const { return m_orgId; }
    const QList<MarketplaceApp> &apps() const { return m_apps; }
    bool isLoading() const { return m_loading; }
    MarketplaceFilter filter() const { return m_filter; }
    int page() const { return m_page; }
    const QString &query() const { return m_query; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &busyAppId() const { return m_busyAppId; }
    const std::optional<QString> &startingAppId() const { return m_startingAppId; }
    // Moves on with every catalogue the state takes.
    quint64 appsGeneration() const { return m_appsGeneration; }

    // The indices of the apps of the tab and query, in server order.
    QList<qsizetype> visibleApps(const QString &languageCode) const;
    static bool isWorkflow(const MarketplaceApp &app);
    // The indices of the record's entries the tab and query show.
    QList<qsizetype> desktopEntries(const DesktopAppsPanelRecord *record) const;
    MarketplaceCatalogView catalogView(const DesktopAppsPanelRecord *record,
                                       const QString &languageCode) const;
    // "x-vantle-client", and the bearer token and organisation when there are.
    HttpHeaders assetRequestHeaders() const;

    // The request's own message, else the marketplace's fall-back text in the language of
    // the table in force.
    static QString friendlyError(const std::exception &error, const AppStrings &strings);
    // The table the page is shown in; English until set.
    void setStrings(const AppStrings *strings) { m_strings = strings; }

    // The app actions. One runs at a time on the whole page (busyAppId); a second one, also
    // on another app, is dropped without a word. Failures end in one error toast.
    static constexpr int kLaunchAttempts = 40;
    static constexpr std::chrono::seconds kLaunchRetryDelay{3};
    // The dialogs and toasts of the actions; without one they show nothing and ask nothing.
    void setActionHost(MarketplaceActionHost *host) { m_host = host; }
    // The clock of the launch's waits; the system's until set.
    void setClock(AppClock &clock) { m_clock = &clock; }

    // A card's primary button: open, subscribe, details, launch, resume or install.
    QCoro::Task<> runPrimaryAction(MarketplaceApp app, QPointer<QWidget> anchor);
    QCoro::Task<> showDetails(MarketplaceApp app, QPointer<QWidget> anchor);
    QCoro::Task<> handlePrivateAction(MarketplaceApp app,
                                      MarketplaceCardPresentation::MenuAction action);
    QCoro::Task<> manageSharedApp(MarketplaceApp app);
    // Asks up to kLaunchAttempts times, kLaunchRetryDelay apart, while the server answers
    // that the app is starting; opens the address in the browser.
    QCoro::Task<> launchPrivateApp(MarketplaceApp app);
    // Resumes, then launches whatever the resume gave.
    QCoro::Task<> resumePrivateApp(MarketplaceApp app);
    QCoro::Task<> installPrivateApp(MarketplaceApp app);
    // The key is taken before the reload and shown after it, failed or not.
    QCoro::Task<> subscribe(MarketplaceApp app);
    QCoro::Task<> openSharedApp(MarketplaceApp app);
    // The server says the app is still starting: "error" is the code, or its "code" is.
    static bool isStartingError(const std::exception &error);

Q_SIGNALS:
    void changed();
    // Another user or organisation: the page starts a fresh desktop panel.
    void accountChanged();
    // After a page change: the grid should come into view.
    void pageChangeScrollRequested();

private:
    void followSession();
    const AppStrings &currentStrings() const;
    void showError(const std::exception &error);
    // Runs operation unless an action runs already; marks the app busy meanwhile.
    QCoro::Task<> runAppAction(QString appId, std::function<QCoro::Task<>()> operation);
    // The catalogue again, kept only when the organisation stayed; fails to the caller.
    QCoro::Task<> loadAfterAction();
    // The guarded request, then the catalogue again.
    QCoro::Task<> runAndReload(QString appId, std::function<QCoro::Task<>()> request);
    const QStringList &searchTexts(qsizetype index, const QString &languageCode) const;
    QString desktopSearchText(const DesktopCatalogApp &app) const;

    AuthSessionController &m_session;
    MarketplaceService &m_marketplace;
    AppLifecycle *m_lifecycle;
    QList<MarketplaceApp> m_apps;
    quint64 m_appsGeneration = 0;
    bool m_loading = false;
    MarketplaceFilter m_filter = MarketplaceFilter::all;
    int m_page = 0;
    QString m_query;
    std::optional<QString> m_orgId;
    QString m_userId;
    std::optional<QString> m_busyAppId;
    std::optional<QString> m_startingAppId;
    std::optional<QString> m_error;
    // Lower-cased search texts per language, made once per catalogue.
    mutable QHash<QString, QList<QStringList>> m_searchTexts;
    mutable QHash<QString, QString> m_desktopSearchTexts;
    std::optional<std::pair<bool, qsizetype>> m_desktopRecordShape;
    const AppStrings *m_strings = nullptr;
    MarketplaceActionHost *m_host = nullptr;
    AppClock *m_clock = nullptr;
    TaskOwner m_tasks;
};
