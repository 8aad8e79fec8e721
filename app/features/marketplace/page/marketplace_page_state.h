#pragma once

#include "features/marketplace/catalog/marketplace_app.h"
#include "features/marketplace/desktop/panel/desktop_apps_panel_record.h"
#include "features/marketplace/page/marketplace_catalog_view.h"
#include "features/marketplace/page/marketplace_filter.h"

#include "core/http/http_headers.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class AppLifecycle;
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

Q_SIGNALS:
    void changed();
    // Another user or organisation: the page starts a fresh desktop panel.
    void accountChanged();
    // After a page change: the grid should come into view.
    void pageChangeScrollRequested();

private:
    void followSession();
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
    TaskOwner m_tasks;
};
