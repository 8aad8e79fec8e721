#pragma once

#include "core/app_version_info.h"
#include "core/shared_task.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppearancePreferenceSection;
class AppVersionLabel;
class DesktopSettingsLayout;
class QPushButton;
class SettingsDetail;
class SettingsMenuRow;
class VantleAppearanceController;

// The settings of a signed-out user: the brand, "Login", "Register", the appearance and the
// version. From 760 px of width it is the two-pane settings layout with the appearance in
// the detail pane; below, one list with the appearance inline.
class SignedOutDrawer : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSplitWidth = 760;
    enum class Form { single, split };

    // The version label shows nothing when versionInfo holds no task.
    SignedOutDrawer(std::function<void()> onLogin,
                    std::function<void()> onRegister,
                    VantleAppearanceController &appearance,
                    SharedTask<AppVersionInfo> versionInfo,
                    QWidget *parent = nullptr);

    static Form formFor(int width) { return width >= kSplitWidth ? Form::split : Form::single; }
    Form form() const { return m_form; }

    QPushButton *loginButton() const;
    QPushButton *registerButton() const;
    // In the list (single) or in the detail pane (split).
    AppearancePreferenceSection *appearanceSection() const;
    // Null in the single form.
    DesktopSettingsLayout *splitLayout() const;
    SettingsMenuRow *appearanceRow() const;
    AppVersionLabel *versionLabel() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build(Form form);
    QWidget *buildMenu(Form form);
    void refreshTexts();

    std::function<void()> m_onLogin;
    std::function<void()> m_onRegister;
    QPointer<VantleAppearanceController> m_appearance;
    SharedTask<AppVersionInfo> m_versionInfo;
    Form m_form = Form::single;
    QPointer<QWidget> m_content;
    QPointer<QPushButton> m_login;
    QPointer<QPushButton> m_register;
    QPointer<AppearancePreferenceSection> m_section;
    QPointer<DesktopSettingsLayout> m_split;
    QPointer<SettingsDetail> m_detail;
    QPointer<SettingsMenuRow> m_appearanceRow;
    QPointer<AppVersionLabel> m_version;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
