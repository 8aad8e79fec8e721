/*
 * Lets the user switch organisation from a rail button. A press starts runMenu, which builds the
 * list, pushes it as a popover route and waits for that route to end with an organisation id or
 * with nothing. An id goes on to chooseOrganization, which may first have to leave the open page.
 * m_menu is the shared state: it is set while the menu is open, and the button's press handler,
 * its selected look and close() depend on it.
 */
#include "features/account/desktop_organization_menu.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_texts.h"
#include "features/account/organization_menu_item.h"
#include "platform/controls/settings_row_glyphs.h"
#include "platform/desktop/desktop_popover_barrier.h"
#include "platform/desktop/desktop_popover_panel.h"
#include "platform/desktop/desktop_rail_button.h"
#include "platform/navigation/app_navigator.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

DesktopOrganizationMenu::DesktopOrganizationMenu(AuthSessionController &session,
                                                 ReturnToChat returnToChat,
                                                 QWidget *parent)
    : QWidget(parent), m_session(&session), m_returnToChat(std::move(returnToChat))
{
    setObjectName(u"desktop-organization-menu"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_anchor = new DesktopRailButton(
        QIcon(),
        QString(),
        [this] {
            // The same button opens and closes: with m_menu set, a press must not push a second
            // menu over the first.
            if (m_menu)
                close();
            else
                runDetached(runMenu(), u"organization menu"_s);
        },
        false,
        this);
    m_anchor->setObjectName(u"app-drawer-organization-menu"_s);
    layout->addWidget(m_anchor);
    // The button was made without icon or text; its icon, tooltip and accessible name come from
    // here.
    refreshAnchor();
}

int DesktopOrganizationMenu::menuWidth(int windowWidth)
{
    // A window 1000 wide leaves 912 and is capped at 320; one 300 wide gives 212; one 60 wide
    // would give -28 and yields 0.
    return std::clamp(windowWidth - kWindowInset, 0, kMaxWidth);
}

QString DesktopOrganizationMenu::organizationLabel(const AuthOrgMembership &membership)
{
    const QString name = membership.organization.name.trimmed();
    if (!name.isEmpty())
        return name;
    // A missing slug is treated like a blank one, so both fall through to the id.
    const QString slug = membership.organization.slug.value_or(QString()).trimmed();
    return slug.isEmpty() ? membership.orgId : slug;
}

QString DesktopOrganizationMenu::organizationSubtitle(const AppStrings &strings,
                                                      const AuthOrgMembership &membership)
{
    // Any account type other than "personal", an empty one included, is labelled as an
    // organisation.
    const QString kind = membership.organization.accountType.trimmed() == u"personal"_s
                             ? strings.accountLabel()
                             : strings.organizationLabel();
    const QString role = membership.role.trimmed();
    return role.isEmpty() ? kind : kind + u" - "_s + membership.role;
}

QCoro::Task<> DesktopOrganizationMenu::chooseOrganization(AuthSessionController &session,
                                                          ReturnToChat returnToChat,
                                                          QString orgId)
{
    // The callback below may close pages and run other code, so the session is watched across it.
    QPointer<AuthSessionController> guard(&session);
    // The callback is skipped when orgId is already current, and a missing callback counts as
    // consent. Only a callback that returns false stops the switch.
    if (session.currentOrgIdValue() != orgId && returnToChat && !returnToChat())
        co_return;
    if (!guard)
        co_return;
    QCoro::Task<> switching = guard->switchOrg(orgId);
    co_await std::move(switching);
}

void DesktopOrganizationMenu::close()
{
    if (!m_menu)
        return;
    AppNavigator *navigator = AppNavigator::of(m_menu);
    // Pop only while the menu is the top route; with another route above it, the pop would close
    // that one instead.
    if (navigator && navigator->currentRoute() && navigator->isCurrent(m_menu))
        navigator->pop();
}

void DesktopOrganizationMenu::refreshAnchor()
{
    const QString label = AccountTexts::of(this).switchOrganizationLabel();
    m_anchor->setToolTip(label);
    m_anchor->setAccessibleName(label);
    m_anchor->setIcon(SettingsRowGlyphs::railIcon(
        SettingsRowGlyphs::Glyph::organization, DesktopRailButton::kIconSize, this));
    // Reads m_menu, so runMenu has to set or clear it before calling this.
    m_anchor->setSelected(!m_menu.isNull());
}

//  +-- anchor --+ 8 +------ menu (window - 88, at most 320) ------+
//  |            |   | Switch organization                         |
//  +------------+   | [icon] Name                              ✓  |
//                   |        Organization - admin                 |
//                   +---------------------------------------------+
QCoro::Task<> DesktopOrganizationMenu::runMenu()
{
    AppNavigator *navigator = AppNavigator::rootOf(this);
    if (!navigator || !m_session)
        co_return;
    // The menu can stay open for any length of time, and this widget may be destroyed meanwhile;
    // after the wait, members are reached through this pointer only.
    QPointer<DesktopOrganizationMenu> self(this);
    QWidget *content = buildMenuContent();
    auto *panel = new DesktopPopoverPanel(content, &DesktopPopoverPanelStyle::menu);
    const int padding = panel->panelStyle().padding;
    const int width = menuWidth(window()->width());
    // The panel adds its padding on both sides, so the content gets the menu's size less twice the
    // padding. The lower bound of 0 keeps a very narrow window from giving a negative width.
    content->setFixedWidth(std::max(0, width - 2 * padding));
    content->setMaximumHeight(std::max(0, kMaxHeight - 2 * padding));

    // An empty anchor at the button's top right, one gap to the side: the menu's top-left.
    const QRect button(m_anchor->mapTo(navigator, QPoint(0, 0)), m_anchor->size());
    DesktopPopoverBarrier::Placement placement;
    // A button at x 10 and 40 wide puts the anchor at x 58. The 8 pixels are already included
    // there, hence the gap of 0.
    placement.anchor = QRectF(button.x() + button.width() + kSideOffset, button.y(), 0, 0);
    placement.gap = 0;
    placement.insetPadding = kSideOffset;
    auto *barrier = new DesktopPopoverBarrier(panel, placement, navigator);
    barrier->hide();
    // Set before the push, so that the button looks selected and its next press closes the menu.
    m_menu = content;
    refreshAnchor();
    QCoro::Task<AppNavigator::Result> showing =
        navigator->push(AppRoute::popover(barrier, u"organization-menu"_s));
    const AppNavigator::Result chosen = co_await std::move(showing);
    if (!self)
        co_return;
    // The popped menu goes with the next deferred deletion; it is closed now.
    self->m_menu = nullptr;
    self->refreshAnchor();
    // A menu closed without a choice ends here, and so does one whose session has gone.
    if (!chosen || !self->m_session)
        co_return;
    const QString orgId = chosen->toString();
    // Copied out of the widget, because returning to the chat may destroy it. chooseOrganization
    // is static and takes the callback and the id by value, so it can finish without this object.
    const ReturnToChat returnToChat = self->m_returnToChat;
    QCoro::Task<> choosing = chooseOrganization(*self->m_session, returnToChat, orgId);
    co_await std::move(choosing);
}

// Needs a live m_session, which runMenu has checked before the call. The returned widget has no
// parent yet; the caller hands it to the panel.
QWidget *DesktopOrganizationMenu::buildMenuContent()
{
    const AppStrings &texts = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    auto *content = new QWidget;
    content->setObjectName(u"desktop-organization-menu-content"_s);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *heading = new QLabel(AccountTexts(texts).switchOrganizationLabel(), content);
    heading->setObjectName(u"desktop-organization-menu-heading"_s);
    heading->setFont(theme.textTheme.titleSmall.font());
    heading->setContentsMargins(kPaddingM, kPaddingS, kPaddingM, kPaddingS);
    layout->addWidget(heading);

    auto *items = new QWidget;
    auto *itemsLayout = new QVBoxLayout(items);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->setSpacing(0);
    // With no current organisation this is empty, equals no id, and leaves each item unchecked.
    const std::optional<QString> current = m_session->currentOrgIdValue();
    for (const AuthOrgMembership &membership : m_session->organizations()) {
        auto *item = new OrganizationMenuItem(organizationLabel(membership),
                                              organizationSubtitle(texts, membership),
                                              current == membership.orgId,
                                              items);
        item->setObjectName(u"desktop-organization-item-"_s + membership.orgId);
        // The handler runs long after the loop, so it keeps its own copy of the id. It is
        // connected after the item received its initial checked state, which therefore does not
        // count as a choice.
        const QString orgId = membership.orgId;
        // Any change of the checked state is a choice, so a screen reader's toggle action
        // chooses as a click does.
        connect(item, &QAbstractButton::toggled, item, [item, orgId] {
            // The id becomes the result that runMenu is waiting for.
            if (AppNavigator *navigator = AppNavigator::of(item))
                navigator->pop(QVariant(orgId));
        });
        itemsLayout->addWidget(item);
    }
    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(items);
    // QScrollArea::setWidget turns on the background fill of its widget, so the fill is switched
    // off after that call; the panel's own ground then shows through.
    scroll->viewport()->setAutoFillBackground(false);
    items->setAutoFillBackground(false);
    // As tall as the items, as far as the menu's height allows.
    const int room = kMaxHeight - 2 * kPaddingXs - heading->sizeHint().height();
    // With room for 360, items 200 high give a list of 200, while items 500 high give 360 and
    // scroll.
    scroll->setFixedHeight(std::max(0, std::min(items->sizeHint().height(), room)));
    layout->addWidget(scroll, 1);
    return content;
}
