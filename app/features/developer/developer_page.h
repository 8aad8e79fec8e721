#pragma once

#include "core/app_config.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ApiKeyService;
class AppClock;
class AuthSessionController;
class DeveloperPageState;
class DeveloperService;
class PageScaffold;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The developer hub: the command-line tool, the API keys and the model catalogue, chosen in
// a side column; the title bar's button opens the integration guide. Holds no service of
// its own.
class DeveloperPage : public QWidget
{
    Q_OBJECT

public:
    DeveloperPage(const AppConfig &config,
                  AuthSessionController &session,
                  ApiKeyService &keys,
                  DeveloperService &developer,
                  AppClock &clock,
                  std::function<void()> openDocs,
                  std::function<void()> login,
                  QWidget *parent = nullptr);
    ~DeveloperPage() override;

    DeveloperPageState &state() const { return *m_state; }
    // The section on screen, made anew for each selection.
    QWidget *sectionWidget() const { return m_section; }

private:
    void scheduleRebuild();
    void rebuildSection();
    void refreshTexts();
    QList<QWidget *> sectionTabs();

    AppConfig m_config;
    AuthSessionController &m_session;
    ApiKeyService &m_keys;
    AppClock &m_clock;
    std::function<void()> m_openDocs;
    std::function<void()> m_login;
    DeveloperPageState *m_state = nullptr;
    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_docsButton = nullptr;
    QLabel *m_intro = nullptr;
    QVBoxLayout *m_sectionSlot = nullptr;
    QPointer<QWidget> m_section;
    bool m_rebuildScheduled = false;
    ScopeFollower m_scopes{
        this, ScopeFollower::both([this] { refreshTexts(); }), {.onlyOnChange = true}};
};
