/*
 * Sets a fixed-width menu, a divider and a navigator side by side, and shows in the navigator the
 * page the builder makes for the selected destination. The constructor and
 * setSelectedDestination() both end in showDetail(), the one place where a page is made.
 */
#include "shell/desktop_settings_layout.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/app_viewport.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

DesktopSettingsLayout::DesktopSettingsLayout(QWidget *menu,
                                             SettingsDestination selected,
                                             DetailBuilder detail,
                                             QWidget *parent)
    : QWidget(parent), m_menu(menu), m_builder(std::move(detail)), m_selected(selected)
{
    setObjectName(u"desktop-settings-layout"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menu->setParent(this);
    m_menu->setFixedWidth(kMenuWidth);
    layout->addWidget(m_menu);
    layout->addWidget(new DesktopDivider(Qt::Vertical, this));
    m_detail = new AppNavigator;
    m_detail->setObjectName(u"desktop-settings-detail"_s);
    layout->addWidget(new AppViewport(m_detail, this), 1);
    showDetail();
}

void DesktopSettingsLayout::setSelectedDestination(SettingsDestination destination)
{
    if (destination == m_selected)
        return;
    m_selected = destination;
    showDetail();
}

QWidget *DesktopSettingsLayout::detailPage() const
{
    // The first route and not the current one, so a page pushed by the detail is not returned.
    return m_detail->depth() > 0 ? m_detail->routes().first().widget.data() : nullptr;
}

void DesktopSettingsLayout::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(m_menu->geometry(), ThemeScope::of(this).scheme.surface);
}

void DesktopSettingsLayout::showDetail()
{
    // A missing builder or a null page gives an empty widget, so the pane still has a first route.
    QWidget *page = m_builder ? m_builder(m_selected) : nullptr;
    if (!page)
        page = new QWidget;
    AppRoute route = AppRoute::page(page, u"settings-detail"_s);
    if (m_detail->depth() == 0) {
        m_detail->push(std::move(route));
        return;
    }
    // Replacing acts on the top page, so the pushed ones go first: a depth of 3 becomes 1, and the
    // replacement keeps it at 1.
    m_detail->popToFirst();
    m_detail->pushReplacement(std::move(route));
}
