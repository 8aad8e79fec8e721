#pragma once

#include "platform/appearance/app_locale_preference.h"
#include "platform/appearance/app_theme_preference.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/settings_destination.h"
#include "platform/scope_follower.h"
#include "shell/drawer_settings_inputs.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <map>

class AppStrings;
class AppearancePreferenceSection;
class AuthSessionController;
class DesktopSettingsLayout;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class SettingsActionRow;
class SettingsCacheState;
class SettingsDetail;

// The settings of a signed-in user. From 760 px of width: the menu of destinations on the
// left and the chosen one in the right pane, a navigator of its own; below: one list whose
// rows open their pages. It draws appearance, account, cache and data sharing itself and
// takes the other destinations from the root's builders (two panes) or openers (one list).
class DrawerSettingsPage : public PageScaffold
{
    Q_OBJECT

public:
    static constexpr int kSplitWidth = 760;
    static constexpr int kRowSpacing = 8;
    enum class Form { single, split };

    // session and the appearance controller of inputs outlive the page.
    DrawerSettingsPage(AuthSessionController &session,
                       DrawerSettingsInputs inputs,
                       QWidget *parent = nullptr);
    ~DrawerSettingsPage() override;

    static Form formFor(int width) { return width >= kSplitWidth ? Form::split : Form::single; }
    // An admin or owner of the current organisation, when it is an organisation account.
    static bool canManageCurrentOrganization(const AuthSessionController &session);
    // An admin of the current organisation, whatever its account type.
    static bool canManageMemberQuotas(const AuthSessionController &session);
    static QString menuLabel(const AppStrings &strings, SettingsDestination destination);
    // Whether the user may see destination's row, by the inputs' rule or the roles' rules.
    bool allows(SettingsDestination destination) const;

    Form form() const { return m_form; }
    SettingsDestination selectedDestination() const { return m_selected; }
    // What the right pane shows: the selected destination while it has a row, else
    // appearance.
    SettingsDestination shownDestination() const;
    // As a tap on a row of the two panes.
    void selectDestination(SettingsDestination destination);
    // The destinations with a row in the menu, top to bottom.
    const QList<SettingsDestination> &menuDestinations() const { return m_menuDestinations; }
    QAbstractButton *menuRow(SettingsDestination destination) const;

    // Null in the single list.
    DesktopSettingsLayout *splitLayout() const { return m_split; }
    SettingsCacheState &cacheState() const { return *m_cache; }
    // Null while the cache row is not built (two panes with another destination shown).
    SettingsActionRow *cacheRow() const { return m_cacheRow; }
    // Inline in the single list, in the detail pane of the two panes while shown.
    AppearancePreferenceSection *appearanceSection() const { return m_section; }
    SettingsActionRow *signOutRow() const { return m_signOut; }
    QAbstractButton *dataSharingRow() const { return m_sharing; }

    // A back request: pops the right pane while it has something to pop; false otherwise.
    bool popPane();
    bool canPopPane() const;
    QCoro::Task<> confirmAndClearCache();
    // The single list's account row: the account page on its own, then account deletion
    // when the user chose it there.
    QCoro::Task<> openAccountSettings();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    using DetailBuilder = std::function<QWidget *()>;

    void build(Form form);
    QScrollArea *buildMenuArea();
    void rebuildMenu();
    void addDestinationRow(QVBoxLayout *layout,
                           SettingsDestination destination,
                           DetailBuilder detail,
                           std::function<void()> open);
    void addDivider(QVBoxLayout *layout);
    SettingsActionRow *makeCacheRow(QWidget *parent);
    QWidget *buildDetail(SettingsDestination destination);
    QWidget *builderPage(SettingsDestination destination) const;
    void pushPage(QWidget *page, const QString &name);
    void popThen(std::function<void()> action);
    void refreshCacheRow();
    void refreshTexts();
    void followAppearance();
    void handleThemeChanged(AppThemePreference preference);
    void handleLocaleChanged(AppLocalePreference preference);

    QPointer<AuthSessionController> m_session;
    DrawerSettingsInputs m_inputs;
    SettingsCacheState *m_cache = nullptr;
    Form m_form = Form::single;
    SettingsDestination m_selected = SettingsDestination::appearance;
    AppThemePreference m_theme = AppThemePreference::system;
    AppLocalePreference m_locale = AppLocalePreference::system;
    // Seen last from the appearance controller: only a change of it replaces the page's value.
    AppThemePreference m_inputTheme = AppThemePreference::system;
    AppLocalePreference m_inputLocale = AppLocalePreference::system;

    QPointer<QWidget> m_content;
    QPointer<QScrollArea> m_menu;
    QPointer<DesktopSettingsLayout> m_split;
    std::map<SettingsDestination, DetailBuilder> m_details;
    std::map<SettingsDestination, QPointer<QAbstractButton>> m_rows;
    QList<SettingsDestination> m_menuDestinations;
    QPointer<SettingsActionRow> m_cacheRow;
    QPointer<SettingsActionRow> m_signOut;
    QPointer<QAbstractButton> m_sharing;
    QPointer<AppearancePreferenceSection> m_section;
    QPointer<SettingsDetail> m_appearanceDetail;
    QPointer<SettingsDetail> m_cacheDetail;
    // The menu is rebuilt with the texts: only for another table.
    ScopeFollower m_scopes{
        this, ScopeFollower::texts([this] { refreshTexts(); }), {.onlyOnChange = true}};
};
