#pragma once

#include "platform/scope_follower.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class ApiKeyService;
class ApiKeysPageState;
class AppClock;
class AuthSessionController;
class DesktopSectionTab;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// The "API keys" section of the developer hub: the host's section tabs and the status tabs
// in the side column, the organisation's keys beside them; creates a key and shows it once,
// revokes one after asking. Draws no frame: its host has the title bar.
class ApiKeysPage : public QWidget
{
    Q_OBJECT

public:
    ApiKeysPage(AuthSessionController &session,
                ApiKeyService &service,
                AppClock &clock,
                std::function<void()> login,
                const QList<QWidget *> &desktopSections = {},
                QWidget *parent = nullptr);
    ~ApiKeysPage() override;

    ApiKeysPageState &state() const { return *m_state; }

    void createKey();
    void revoke(const QString &id);

private:
    void buildList();
    void refresh();
    void refreshTexts();
    void rebuildCards();

    ApiKeysPageState *m_state = nullptr;
    AppClock &m_clock;
    std::function<void()> m_login;
    bool m_hasHostTabs = false;
    QWidget *m_statusColumn = nullptr;
    QList<DesktopSectionTab *> m_statusTabs;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_signedOut = nullptr;
    QPushButton *m_loginButton = nullptr;
    QWidget *m_progress = nullptr;
    QPointer<QWidget> m_errorPane;
    QString m_shownError;
    QWidget *m_pull = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_create = nullptr;
    QToolButton *m_refresh = nullptr;
    QProgressBar *m_loadingBar = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_cards = nullptr;
    quint64 m_shownKeys = 0;
    int m_shownTab = -1;
    bool m_textsChanged = true;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
