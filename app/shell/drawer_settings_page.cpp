/*
 * Builds the signed-in settings page as one list or as a menu beside a detail pane, chosen by
 * width, and starts again when the width crosses the limit. rebuildMenu() fills the row map, the
 * destination order and, for two panes, the map of detail builders; the split layout then calls
 * buildDetail(), which looks its page up in that map. Session and text changes run rebuildMenu()
 * again, so theme, language and selection are kept in members of the page and not in the widgets.
 * Replaced widgets go through deleteLater(), and the two coroutines check that the page still
 * exists after each wait.
 */
#include "shell/drawer_settings_page.h"
#include "features/billing/texts/billing_texts.h"
#include "features/developer/developer_texts.h"

#include "platform/navigation/app_area.h"

#include "core/auth/auth_session_controller.h"
#include "core/consent/ai_sharing_scope.h"
#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_texts.h"
#include "features/account/drawer_account_settings_page.h"
#include "features/appearance/appearance_preference_section.h"
#include "features/consent/ai_sharing_page.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/controls/app_version_label.h"
#include "platform/controls/settings_action_row.h"
#include "platform/controls/tech_background.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/unavailable_area_page.h"
#include "platform/navigation/app_navigator.h"
#include "shell/clear_cache_dialog.h"
#include "shell/desktop_settings_layout.h"
#include "shell/settings_cache_state.h"
#include "shell/settings_detail.h"
#include "shell/settings_menu_row.h"
#include "shell/shell_texts.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using Destination = SettingsDestination;
using Glyph = SettingsRowGlyphs::Glyph;

namespace {

// Gives the part of a row's object name that follows "app-drawer-settings-", so memberQuotas
// becomes "app-drawer-settings-member-quotas". The switch has no default, which lets a compiler
// that checks enum switches point at a destination added without a key.
QString destinationKey(Destination destination)
{
    switch (destination) {
    case Destination::appearance:
        return u"appearance"_s;
    case Destination::help:
        return u"help"_s;
    case Destination::billing:
        return u"billing"_s;
    case Destination::dashboard:
        return u"dashboard"_s;
    case Destination::usage:
        return u"usage"_s;
    case Destination::developer:
        return u"developer"_s;
    case Destination::account:
        return u"account"_s;
    case Destination::memberQuotas:
        return u"member-quotas"_s;
    case Destination::auditLog:
        return u"audit-log"_s;
    case Destination::referral:
        return u"referral"_s;
    case Destination::cache:
        return u"cache"_s;
    case Destination::sharing:
        return u"sharing"_s;
    case Destination::accountDeletion:
        return u"account-deletion"_s;
    case Destination::permissions:
        return u"permissions"_s;
    case Destination::developerDocs:
        return u"developer-docs"_s;
    }
    return {};
}

} // namespace

// inputs is moved into m_inputs, so the body must read m_inputs and not the parameter.
DrawerSettingsPage::DrawerSettingsPage(AuthSessionController &session,
                                       DrawerSettingsInputs inputs,
                                       QWidget *parent)
    : PageScaffold(new PageAppBar, new TechBackground, parent)
    , m_session(&session)
    , m_inputs(std::move(inputs))
{
    setObjectName(u"drawer-settings-page"_s);
    // Must exist before build(): the single list calls refreshCacheRow(), which reads m_cache.
    // Without cache access in the inputs, a default-constructed one is used.
    m_cache = new SettingsCacheState(m_inputs.cache.value_or(SettingsCacheAccess()), this);
    if (m_inputs.appearance) {
        // The shown value and the last seen one start equal, so followAppearance() reacts to later
        // changes alone.
        m_theme = m_inputTheme = m_inputs.appearance->themePreference();
        m_locale = m_inputLocale = m_inputs.appearance->localePreference();
        connect(m_inputs.appearance,
                &VantleAppearanceController::changed,
                this,
                &DrawerSettingsPage::followAppearance);
    }
    // The settings page's own back control closes what the right pane shows first.
    disconnect(appBar(), &PageAppBar::backRequested, this, nullptr);
    // With the earlier connections to this page removed, one press does one step: it goes to the
    // pane if that can pop, otherwise to the navigator that holds this page.
    connect(appBar(), &PageAppBar::backRequested, this, [this] {
        if (popPane())
            return;
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->maybePop();
    });
    connect(m_cache, &SettingsCacheState::changed, this, &DrawerSettingsPage::refreshCacheRow);
    // A session change can take away the row being shown. If the audit log is open and the right
    // to it is lost, rebuildMenu() leaves it out of m_details, shownDestination() turns to
    // appearance, and the pane has to be told after the rebuild.
    connect(&session, &AuthSessionController::changed, this, [this] {
        rebuildMenu();
        if (m_split)
            m_split->setSelectedDestination(shownDestination());
    });
    // The page fills its parent: start in the form of the parent's width.
    build(formFor(parent ? parent->width() : width()));
    // Set by hand because refreshTexts() runs for a change of the text table, not for the first
    // one.
    appBar()->setTitle(strings(this).settingsLabel());
    // Started after changed was connected above, so no change reported during the load is missed.
    runDetached(m_cache->load(), u"cache size"_s);
}

DrawerSettingsPage::~DrawerSettingsPage() = default;

bool DrawerSettingsPage::canManageCurrentOrganization(const AuthSessionController &session)
{
    return appAreaRightsAllow(AppAreaRights::organizationManager, session);
}

bool DrawerSettingsPage::canManageMemberQuotas(const AuthSessionController &session)
{
    return appAreaRightsAllow(AppAreaRights::memberQuotaManager, session);
}

// A rule from the inputs replaces the role rules completely. rebuildMenu() asks about memberQuotas
// and auditLog; the help row depends on its builder and the sharing entry on its scope, whatever
// this returns for them.
bool DrawerSettingsPage::allows(SettingsDestination destination) const
{
    if (m_inputs.allows)
        return m_inputs.allows(destination);
    if (destination == Destination::memberQuotas)
        return canManageMemberQuotas(*m_session);
    if (destination == Destination::auditLog)
        return canManageCurrentOrganization(*m_session);
    return true;
}

// Static and given its strings, so the title callback in builderPage() can use it without holding
// on to the page.
QString DrawerSettingsPage::menuLabel(const AppStrings &strings, SettingsDestination destination)
{
    const ShellTexts texts(strings);
    switch (destination) {
    case Destination::appearance:
        return texts.appearanceLabel();
    case Destination::help:
        return DeveloperTexts(strings).settingsHelpLabel();
    case Destination::billing:
        return texts.settingsBillingLabel();
    case Destination::dashboard:
        return BillingTexts(strings).settingsDashboardLabel();
    case Destination::usage:
        return BillingTexts(strings).settingsUsageLabel();
    case Destination::developer:
        return DeveloperTexts(strings).settingsDeveloperLabel();
    case Destination::account:
        return texts.settingsAccountLabel();
    case Destination::memberQuotas:
        return AccountTexts(strings).settingsQuotasLabel();
    case Destination::auditLog:
        return AccountTexts(strings).settingsAuditLogLabel();
    case Destination::referral:
        return texts.settingsRewardsLabel();
    case Destination::cache:
        return texts.settingsCacheLabel();
    case Destination::sharing:
        return texts.settingsDataSharingLabel();
    case Destination::accountDeletion:
        return AccountTexts(strings).deleteAccountLabel();
    // These two have no menu label and give an empty string.
    case Destination::permissions:
    case Destination::developerDocs:
        break;
    }
    return {};
}

// m_selected itself is left alone, so a selected row that vanishes and later returns is shown
// again. In the single list m_details is empty and the answer is appearance.
SettingsDestination DrawerSettingsPage::shownDestination() const
{
    return m_details.contains(m_selected) ? m_selected : Destination::appearance;
}

// Stores the choice even when it has no row, but marks the row of what is really shown. In the
// single list the rows are not SettingsMenuRow, so the cast gives null and nothing is marked.
void DrawerSettingsPage::selectDestination(SettingsDestination destination)
{
    m_selected = destination;
    const Destination shown = shownDestination();
    for (const auto &[rowDestination, row] : m_rows) {
        if (auto *menuRow = qobject_cast<SettingsMenuRow *>(row.data()))
            menuRow->setSelected(rowDestination == shown);
    }
    if (m_split)
        m_split->setSelectedDestination(shown);
}

// Null both when the destination has no row and when its widget has already been destroyed.
QAbstractButton *DrawerSettingsPage::menuRow(SettingsDestination destination) const
{
    const auto found = m_rows.find(destination);
    return found == m_rows.end() ? nullptr : found->second.data();
}

bool DrawerSettingsPage::canPopPane() const
{
    return m_split && m_split->detailNavigator()->canPop();
}

bool DrawerSettingsPage::popPane()
{
    AppNavigator *pane = m_split ? m_split->detailNavigator() : nullptr;
    if (!pane || !pane->canPop())
        return false;
    // The result of maybePop() is not passed on: true means that the pane took the back request,
    // not that a page closed.
    pane->maybePop();
    return true;
}

void DrawerSettingsPage::resizeEvent(QResizeEvent *event)
{
    PageScaffold::resizeEvent(event);
    const Form form = formFor(event->size().width());
    // Growing from 759 to 760 px rebuilds the page; from 760 to 1200 px it does not, so the pages
    // open in the right pane stay as they are.
    if (form != m_form)
        build(form);
}

// The order matters: m_form is set first because rebuildMenu() and addDestinationRow() read it,
// and the menu is filled before the split layout is made because shownDestination() needs
// m_details.
void DrawerSettingsPage::build(Form form)
{
    m_form = form;
    if (m_content) {
        // Later: a resize can arrive while one of the old controls is being used.
        m_content->hide();
        m_content->deleteLater();
    }
    // deleteLater() leaves the old widgets alive for a while and their QPointers set. Clearing
    // them here keeps later updates from going to widgets on their way out.
    m_split = nullptr;
    m_section = nullptr;
    m_cacheRow = nullptr;
    m_appearanceDetail = nullptr;
    m_cacheDetail = nullptr;
    // The cast holds because the constructor gives PageScaffold a TechBackground as its body.
    auto *background = static_cast<TechBackground *>(body());
    m_menu = buildMenuArea();
    rebuildMenu();
    if (form == Form::single) {
        m_content = m_menu;
    } else {
        m_split = new DesktopSettingsLayout(
            m_menu,
            shownDestination(),
            [this](SettingsDestination destination) { return buildDetail(destination); },
            background);
        m_content = m_split;
    }
    background->layout()->addWidget(m_content);
    // The layout would place the new content on its next pass; this gives it the full size at
    // once.
    m_content->setGeometry(background->rect());
    m_content->show();
}

QScrollArea *DrawerSettingsPage::buildMenuArea()
{
    auto *scroll = new QScrollArea(body());
    scroll->setObjectName(u"settings-menu"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the scroll area paints its own ground, so the TechBackground shows
    // behind the menu.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    return scroll;
}

// The menu follows the session: management rows come and go with the current membership,
// and the scroll offset stays.
void DrawerSettingsPage::rebuildMenu()
{
    // Without a menu there is nothing to fill. Once the session controller is gone the rows
    // already built stay as they are.
    if (!m_menu || !m_session)
        return;
    const AppStrings &texts = strings(this);
    const bool split = m_form == Form::split;
    const int offset = m_menu->verticalScrollBar()->value();
    // This drops the registered builders, not pages already made from them: what the right pane
    // shows survives a menu rebuild.
    m_details.clear();
    m_rows.clear();
    m_menuDestinations.clear();
    m_signOut = nullptr;
    m_sharing = nullptr;
    // In the single list both widgets sit in the column about to be replaced. With two panes they
    // belong to the detail pane, which stays, so their pointers must stay valid for
    // refreshCacheRow() and followAppearance().
    if (!split) {
        m_section = nullptr;
        m_cacheRow = nullptr;
    }

    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    layout->setSpacing(split ? kRowSpacing : 0);
    // Built inside the page, so that the rows find its scopes from the start.
    column->setParent(m_menu);
    // Copies the destination, as the click comes long after this call has returned, and reads
    // m_inputs.open at that moment. Without an opener the row does nothing.
    const auto open = [this](Destination destination) -> std::function<void()> {
        return [this, destination] {
            if (m_inputs.open)
                m_inputs.open(destination);
        };
    };
    const auto builderDetail = [this](Destination destination) -> DetailBuilder {
        return [this, destination] {
            return builderPage(destination);
        };
    };

    // Only the two panes have an appearance row. The single list shows the same section inline
    // further down.
    if (split) {
        addDestinationRow(
            layout,
            Destination::appearance,
            [this] {
                auto *detail =
                    new SettingsDetail(ShellTexts::of(this).appearanceLabel(), nullptr, this);
                // Runs when the pane asks for the detail, so the section starts with the theme and
                // language current at that time, not those from when the row was added.
                m_section = new AppearancePreferenceSection(
                    m_theme,
                    m_locale,
                    [this](AppThemePreference preference) { handleThemeChanged(preference); },
                    [this](AppLocalePreference preference) { handleLocaleChanged(preference); },
                    detail->contentParent());
                detail->setContent(m_section);
                m_appearanceDetail = detail;
                return detail;
            },
            {});
    }
    // No builder, no help row. In the single list this row pushes the builder's page itself
    // instead of asking the root to open the destination.
    if (m_inputs.builders.contains(Destination::help)) {
        addDestinationRow(layout, Destination::help, builderDetail(Destination::help), [this] {
            pushPage(builderPage(Destination::help), u"settings-help"_s);
        });
    }
    addDestinationRow(layout,
                      Destination::billing,
                      builderDetail(Destination::billing),
                      open(Destination::billing));
    addDestinationRow(layout,
                      Destination::dashboard,
                      builderDetail(Destination::dashboard),
                      open(Destination::dashboard));
    addDestinationRow(
        layout, Destination::usage, builderDetail(Destination::usage), open(Destination::usage));
    addDestinationRow(layout,
                      Destination::developer,
                      builderDetail(Destination::developer),
                      open(Destination::developer));
    addDestinationRow(
        layout,
        Destination::account,
        [this] {
            // In the pane the account page receives a builder for the deletion page, with the
            // unavailable page as fallback. openAccountSettings() passes an empty one and acts on
            // the result of the route instead.
            SettingsPageBuilders::Builder deletion =
                m_inputs.builders.builder(Destination::accountDeletion);
            DrawerAccountSettingsPage::PageBuilder inPane = [this, deletion]() -> QWidget * {
                return deletion ? deletion() : builderPage(Destination::accountDeletion);
            };
            return new DrawerAccountSettingsPage(
                *m_session, inPane, m_inputs.imageSelector, m_inputs.legalDocumentPage, this);
        },
        [this] { runDetached(openAccountSettings(), u"account settings"_s); });

    const bool quotas = allows(Destination::memberQuotas);
    const bool audit = allows(Destination::auditLog);
    // One divider serves both management rows. With neither right it is left out, and the referral
    // row follows the account row directly.
    if (quotas || audit)
        addDivider(layout);
    if (quotas) {
        addDestinationRow(layout,
                          Destination::memberQuotas,
                          builderDetail(Destination::memberQuotas),
                          open(Destination::memberQuotas));
    }
    if (audit) {
        addDestinationRow(layout,
                          Destination::auditLog,
                          builderDetail(Destination::auditLog),
                          open(Destination::auditLog));
    }
    addDestinationRow(layout,
                      Destination::referral,
                      builderDetail(Destination::referral),
                      open(Destination::referral));
    addDivider(layout);

    if (split) {
        addDestinationRow(layout,
                          Destination::cache,
                          [this] {
                              auto *detail = new SettingsDetail(
                                  ShellTexts::of(this).cacheDetailTitle(), nullptr, this);
                              // The row exists from the first time this detail is built; until
                              // then refreshCacheRow() returns early. The call below gives the new
                              // row its subtitle and trailing state.
                              m_cacheRow = makeCacheRow(detail->contentParent());
                              detail->setContent(m_cacheRow);
                              m_cacheDetail = detail;
                              refreshCacheRow();
                              return detail;
                          },
                          {});
    } else {
        // Made again on each rebuild with m_theme and m_locale, so the choices shown carry over
        // from the section being replaced.
        m_section = new AppearancePreferenceSection(
            m_theme,
            m_locale,
            [this](AppThemePreference preference) { handleThemeChanged(preference); },
            [this](AppLocalePreference preference) { handleLocaleChanged(preference); },
            column);
        layout->addWidget(m_section);
        addDivider(layout);
        m_cacheRow = makeCacheRow(column);
        layout->addWidget(m_cacheRow);
        refreshCacheRow();
    }
    addDivider(layout);

    m_signOut = new SettingsActionRow(Glyph::signOut, texts.signOutLabel(), column);
    m_signOut->setObjectName(u"app-drawer-sign-out-tile"_s);
    connect(m_signOut, &QAbstractButton::clicked, this, [this] { popThen(m_inputs.signOut); });
    layout->addWidget(m_signOut);

    if (m_inputs.versionInfo.isValid()) {
        auto *version = new AppVersionLabel(m_inputs.versionInfo, column);
        version->setObjectName(u"app-drawer-version-label"_s);
        version->setAlignment(Qt::AlignCenter);
        layout->addWidget(version);
    }

    // Without a sharing controller in scope there is no entry in either form. The two panes get a
    // normal destination row; the single list gets a text button, which is not in m_rows or
    // m_menuDestinations and is reached through m_sharing.
    if (AiSharingController *sharing = AiSharingScope::of(this)) {
        if (split) {
            addDestinationRow(layout,
                              Destination::sharing,
                              [this, sharing] { return new AiSharingPage(*sharing, this); },
                              {});
        } else {
            auto *link = new QPushButton(ShellTexts(texts).settingsDataSharingLabel(), column);
            link->setObjectName(u"app-drawer-settings-sharing"_s);
            link->setProperty("variant", u"text"_s);
            connect(link, &QPushButton::clicked, this, [this, sharing] {
                pushPage(new AiSharingPage(*sharing), u"ai-sharing"_s);
            });
            layout->addWidget(link, 0, Qt::AlignHCenter);
            m_sharing = link;
        }
    }
    layout->addStretch(1);
    // Drawn once every row registered its detail: a selected row that vanished leaves
    // appearance shown.
    const Destination shown = shownDestination();
    for (const auto &[rowDestination, row] : m_rows) {
        if (auto *menuRow = qobject_cast<SettingsMenuRow *>(row.data()))
            menuRow->setSelected(rowDestination == shown);
    }

    // Later: the rebuild may come from a control of the old menu (a language tile, sign-out).
    if (QWidget *old = m_menu->takeWidget()) {
        // setWidget() deletes a widget still installed straight away. Taking it out first passes
        // ownership here, so that its deletion can wait.
        old->hide();
        old->deleteLater();
    }
    m_menu->setWidget(column);
    // Has to follow setWidget(), which switches the fill on; set earlier it would be undone and
    // the column would cover the background.
    column->setAutoFillBackground(false);
    // An offset beyond the scroll bar's current range is cut to its maximum, as when the new menu
    // is shorter.
    m_menu->verticalScrollBar()->setValue(offset);
}

// Takes both ways of showing a destination and uses one. Two panes store the detail builder and
// select on click; the single list drops the builder and calls open. Rows appear in the order of
// the calls, and m_menuDestinations records it.
void DrawerSettingsPage::addDestinationRow(QVBoxLayout *layout,
                                           SettingsDestination destination,
                                           DetailBuilder detail,
                                           std::function<void()> open)
{
    // The layout must already be set on its column, which becomes the parent of the row.
    QWidget *column = layout->parentWidget();
    const QString label = menuLabel(strings(this), destination);
    QAbstractButton *row = nullptr;
    if (m_form == Form::split) {
        m_details[destination] = std::move(detail);
        auto *menuRow = new SettingsMenuRow(label, false, column);
        connect(menuRow, &QAbstractButton::clicked, this, [this, destination] {
            selectDestination(destination);
        });
        row = menuRow;
    } else {
        auto *actionRow = new SettingsActionRow(std::nullopt, label, column);
        actionRow->setTrailing(SettingsActionRow::Trailing::chevron);
        connect(actionRow, &QAbstractButton::clicked, this, [open] {
            if (open)
                open();
        });
        row = actionRow;
    }
    row->setObjectName(u"app-drawer-settings-"_s + destinationKey(destination));
    m_rows[destination] = row;
    m_menuDestinations.append(destination);
    layout->addWidget(row);
}

void DrawerSettingsPage::addDivider(QVBoxLayout *layout)
{
    layout->addWidget(new DesktopDivider(Qt::Horizontal, layout->parentWidget()));
}

SettingsActionRow *DrawerSettingsPage::makeCacheRow(QWidget *parent)
{
    auto *row =
        new SettingsActionRow(Glyph::cache, menuLabel(strings(this), Destination::cache), parent);
    row->setObjectName(u"app-drawer-cache-tile"_s);
    connect(row, &QAbstractButton::clicked, this, [this] {
        runDetached(confirmAndClearCache(), u"clear cache"_s);
    });
    return row;
}

// Falls back from the destination's builder to the one for appearance, then to an empty widget, so
// the split layout gets a page in each case.
QWidget *DrawerSettingsPage::buildDetail(SettingsDestination destination)
{
    auto found = m_details.find(destination);
    if (found == m_details.end())
        found = m_details.find(Destination::appearance);
    QWidget *page = found != m_details.end() && found->second ? found->second() : nullptr;
    return page ? page : new QWidget;
}

// Never returns null: a missing builder and a builder that returns null both end in the
// unavailable page.
QWidget *DrawerSettingsPage::builderPage(SettingsDestination destination) const
{
    if (const SettingsPageBuilders::Builder builder = m_inputs.builders.builder(destination)) {
        if (QWidget *page = builder())
            return page;
    }
    // A destination this build has no page for yet.
    return new UnavailableAreaPage([destination](const AppStrings &texts) {
        return destination == Destination::accountDeletion
                   ? AccountTexts(texts).deleteAccountLabel()
                   : menuLabel(texts, destination);
    });
}

// Takes over the page: it goes to the navigator or, when there is none, is deleted here so that it
// does not leak.
void DrawerSettingsPage::pushPage(QWidget *page, const QString &name)
{
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->push(AppRoute::page(page, name));
    else
        delete page;
}

// The action is taken by value because popping may destroy this page together with m_inputs.
// Nothing after the pop may touch a member.
void DrawerSettingsPage::popThen(std::function<void()> action)
{
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop();
    if (action)
        action();
}

QCoro::Task<> DrawerSettingsPage::confirmAndClearCache()
{
    // A second request during a running clear ends here, before another dialog opens.
    if (m_cache->isClearing())
        co_return;
    // The page can be destroyed while the dialog is open or the cache is being cleared, so self is
    // tested after each co_await before any member is used.
    QPointer<DrawerSettingsPage> self(this);
    AppDialogOptions options;
    options.name = u"clear-cache-dialog"_s;
    QCoro::Task<std::optional<bool>> asking =
        showAppDialog<bool>(this, new ClearCacheDialog, std::move(options));
    const std::optional<bool> answer = co_await std::move(asking);
    // A dialog closed without an answer gives an empty optional, which also differs from true; an
    // explicit yes is needed to go on.
    if (!self || answer != true)
        co_return;
    QCoro::Task<bool> clearing = m_cache->clear();
    const bool cleared = co_await std::move(clearing);
    if (!self)
        co_return;
    const ShellTexts texts = ShellTexts::of(this);
    if (cleared)
        AppToast::show(this, texts.cacheClearedMessage(), AppToastTone::success);
    else
        AppToast::show(this, texts.cacheClearFailed(), AppToastTone::error);
}

QCoro::Task<> DrawerSettingsPage::openAccountSettings()
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator || !m_session)
        co_return;
    QPointer<DrawerSettingsPage> self(this);
    // Not under this page: the route of a page must not sit inside another route.
    auto *page = new DrawerAccountSettingsPage(
        *m_session, {}, m_inputs.imageSelector, m_inputs.legalDocumentPage);
    QCoro::Task<AppNavigator::Result> pushed =
        navigator->push(AppRoute::page(page, u"account-settings"_s));
    const AppNavigator::Result answer = co_await std::move(pushed);
    // Leaving the account page without a result, or with one that is not true, ends here and the
    // settings stay open.
    if (!self || !answer || !answer->toBool())
        co_return;
    // Copies the opener instead of capturing this, since popThen() removes the settings page
    // before it calls the action.
    popThen([open = m_inputs.open] {
        if (open)
            open(SettingsDestination::accountDeletion);
    });
}

void DrawerSettingsPage::refreshCacheRow()
{
    // The normal case with two panes while the cache detail has not been built or has been
    // destroyed.
    if (!m_cacheRow)
        return;
    const AppStrings &texts = strings(this);
    const bool clearing = m_cache->isClearing();
    m_cacheRow->setTitle(menuLabel(texts, Destination::cache));
    m_cacheRow->setSubtitle(m_cache->subtitle(texts));
    m_cacheRow->setTrailing(clearing ? SettingsActionRow::Trailing::progress
                                     : SettingsActionRow::Trailing::chevron,
                            ShellTexts(texts).clearingCacheLabel());
    // Disabled while clearing, so a click cannot start a second run; it is enabled again by the
    // refresh after the state has changed.
    m_cacheRow->setEnabled(!clearing);
}

void DrawerSettingsPage::refreshTexts()
{
    const AppStrings &texts = strings(this);
    appBar()->setTitle(texts.settingsLabel());
    // The details in the pane are not part of the menu and outlive its rebuild, so their titles
    // are replaced here.
    if (m_appearanceDetail)
        m_appearanceDetail->setTitle(ShellTexts(texts).appearanceLabel());
    if (m_cacheDetail)
        m_cacheDetail->setTitle(ShellTexts(texts).cacheDetailTitle());
    // Row labels are given at construction, so a new language means new rows.
    rebuildMenu();
    // Needed for two panes, where rebuildMenu() does not touch the cache row in the pane. In the
    // single list the row has just been refreshed.
    refreshCacheRow();
}

// A preference changed elsewhere replaces what the page shows; one the page set itself
// comes back equal and changes nothing.
void DrawerSettingsPage::followAppearance()
{
    if (!m_inputs.appearance)
        return;
    const AppThemePreference theme = m_inputs.appearance->themePreference();
    const AppLocalePreference locale = m_inputs.appearance->localePreference();
    // Compares with the last value seen from the controller, not with the one shown. If a theme
    // chosen here could not be stored and then the language changes elsewhere, theme still equals
    // m_inputTheme and the user's choice stays on the page.
    if (theme != m_inputTheme)
        m_theme = theme;
    if (locale != m_inputLocale)
        m_locale = locale;
    m_inputTheme = theme;
    m_inputLocale = locale;
    if (m_section)
        m_section->setPreferences(m_theme, m_locale);
}

void DrawerSettingsPage::handleThemeChanged(AppThemePreference preference)
{
    // Set before the controller is called: its changed signal may run followAppearance() inside
    // that call, and by then the page must already hold the new value.
    m_theme = preference;
    if (m_section)
        m_section->setPreferences(m_theme, m_locale);
    // Without a controller the choice lives in this page alone.
    if (!m_inputs.appearance)
        return;
    // A failed store is logged and goes no further; the page goes on showing the chosen theme.
    try {
        m_inputs.appearance->setThemePreference(preference);
    } catch (const std::exception &error) {
        debugPrint(u"Could not store the theme preference: "_s + QString::fromUtf8(error.what()));
    }
}

void DrawerSettingsPage::handleLocaleChanged(AppLocalePreference preference)
{
    // Set first for one more reason than the theme: a new language can lead to refreshTexts() and
    // a menu rebuild while this handler runs, and in the single list the new section is then
    // created from m_locale.
    m_locale = preference;
    if (m_section)
        m_section->setPreferences(m_theme, m_locale);
    if (!m_inputs.appearance)
        return;
    // As with the theme, a failure is logged and the chosen language stays selected on the page.
    try {
        m_inputs.appearance->setLocalePreference(preference);
    } catch (const std::exception &error) {
        debugPrint(u"Could not store the locale preference: "_s + QString::fromUtf8(error.what()));
    }
}
