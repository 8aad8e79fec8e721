/*
 * Builds a fixed-width column in which the upper items scroll while the menu and foot button stay
 * put below them. The scroll area takes the spare height, and its layers are left unfilled so that
 * the surface painted by the rail shows through.
 */
#include "platform/desktop/desktop_navigation_rail.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

DesktopNavigationRail::DesktopNavigationRail(const QList<QWidget *> &upperItems,
                                             QWidget *footButton,
                                             QWidget *organisationMenu,
                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-navigation-rail"));
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, VantleToken::kPaddingS);
    layout->setSpacing(0);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the item column grow to the viewport's height, which gives the stretch at its end room
    // to work; a taller column scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bar does not turn scrolling off: the wheel still moves the items in a low window.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent, so the rail's own fill shows behind the items.
    scroll->viewport()->setAutoFillBackground(false);
    auto *items = new QWidget;
    auto *column = new QVBoxLayout(items);
    column->setContentsMargins(VantleToken::kPaddingS,
                               VantleToken::kPaddingS,
                               VantleToken::kPaddingS,
                               VantleToken::kPaddingS);
    column->setSpacing(VantleToken::kPaddingXs);
    for (QWidget *item : upperItems)
        column->addWidget(item, 0, Qt::AlignHCenter);
    // Takes the leftover height, so the items stay packed at the top.
    column->addStretch(1);
    scroll->setWidget(items);
    // setWidget turns the fill on; the rail's own surface shows through instead.
    items->setAutoFillBackground(false);
    // The only stretch in the outer layout, which keeps the widgets added after it at the bottom
    // edge.
    layout->addWidget(scroll, 1);

    if (organisationMenu)
        layout->addWidget(organisationMenu, 0, Qt::AlignHCenter);
    if (footButton)
        layout->addWidget(footButton, 0, Qt::AlignHCenter);
}

void DesktopNavigationRail::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ThemeScope::of(this).scheme.surface);
}
