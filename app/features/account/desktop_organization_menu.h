#pragma once

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppStrings;
class AuthSessionController;
class DesktopRailButton;
struct AuthOrgMembership;

// The rail's organisation switch for a user with several memberships: a rail button that
// opens a menu of the memberships beside it. Choosing another organisation first returns the
// shell to the chat; when a page refuses to close, nothing switches.
class DesktopOrganizationMenu : public QWidget
{
    Q_OBJECT

public:
    // Back to the chat home; false when an open page refused to close.
    using ReturnToChat = std::function<bool()>;
    static constexpr int kMaxWidth = 320;
    static constexpr int kMaxHeight = 420;
    // What the window keeps beside the menu.
    static constexpr int kWindowInset = 88;
    static constexpr int kSideOffset = 8;

    // session outlives the menu.
    DesktopOrganizationMenu(AuthSessionController &session,
                            ReturnToChat returnToChat,
                            QWidget *parent = nullptr);

    // The window width less 88, within 0 to 320.
    static int menuWidth(int windowWidth);
    // The trimmed name, else the trimmed slug, else the organisation id.
    static QString organizationLabel(const AuthOrgMembership &membership);
    // "Account" or "Organization", then " - " and the role when there is one.
    static QString organizationSubtitle(const AppStrings &strings,
                                        const AuthOrgMembership &membership);
    // What choosing orgId does: for another organisation the return to the chat comes
    // first, and a refusal ends it; then the switch.
    static QCoro::Task<>
    chooseOrganization(AuthSessionController &session, ReturnToChat returnToChat, QString orgId);

    DesktopRailButton *anchor() const { return m_anchor; }
    bool isOpen() const { return !m_menu.isNull(); }
    // The open menu's content; null while closed.
    QWidget *menuContent() const { return m_menu; }
    void close();

private:
    QCoro::Task<> runMenu();
    QWidget *buildMenuContent();
    void refreshAnchor();

    QPointer<AuthSessionController> m_session;
    ReturnToChat m_returnToChat;
    DesktopRailButton *m_anchor = nullptr;
    QPointer<QWidget> m_menu;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshAnchor(); })};
};
