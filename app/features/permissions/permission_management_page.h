#pragma once

#include "features/permissions/permission_snapshot.h"
#include "platform/controls/settings_glyphs.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppLifecycle;
class PermissionStatusReader;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class SettingsListRow;
class SystemSettingsLauncher;

// "System permissions": the state of each operating-system permission the application uses,
// a request for one never asked for, and a way to the application's system settings. Read
// on opening, on every return to the foreground and from "Retry"; only the newest read
// counts. A host that cannot tell shows the permissions as unreadable.
class PermissionManagementPage : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString key;
        SettingsGlyphs::Glyph glyph;
    };

    // reader and launcher must outlive the page; lifecycle defaults to the application's.
    PermissionManagementPage(PermissionStatusReader &reader,
                             SystemSettingsLauncher &launcher,
                             QWidget *parent = nullptr,
                             AppLifecycle *lifecycle = nullptr);
    ~PermissionManagementPage() override;

    // The rows shown for a platform, in order; none before the first read.
    static QList<Row> rowsFor(const std::optional<QString> &platform);
    // The text of a status in the table in scope of context; any unknown status reads as
    // unavailable.
    static QString statusText(const QWidget *context, const QString &status);
    static QString permissionLabel(const QWidget *context, const QString &key);
    static bool isActionableStatus(const QString &status);

    bool isLoading() const { return m_loading; }
    bool isUnreadable() const { return m_unreadable; }
    bool isBusy() const { return m_busy; }
    const std::optional<PermissionSnapshot> &snapshot() const { return m_snapshot; }
    bool isActionable(const QString &key) const;
    SettingsListRow *row(const QString &key) const;

    QCoro::Task<> refresh();
    QCoro::Task<> managePermission(QString key);
    QCoro::Task<> openSystemSettings();

private:
    void setupContent();
    void refreshView();
    void rebuildRows(const QList<Row> &rows);

    PermissionStatusReader &m_reader;
    SystemSettingsLauncher &m_launcher;
    bool m_loading = true;
    bool m_unreadable = false;
    bool m_busy = false;
    std::optional<PermissionSnapshot> m_snapshot;
    int m_readCounter = 0;

    QProgressBar *m_progress = nullptr;
    QWidget *m_unreadableBox = nullptr;
    QLabel *m_unreadableText = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_card = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    QList<QPointer<QWidget>> m_rowWidgets;
    QStringList m_rowKeys;
    QPushButton *m_openSettings = nullptr;
    QLabel *m_note = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshView(); })};
};
