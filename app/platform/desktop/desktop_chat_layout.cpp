/*
 * Puts the rail, a divider and a page navigator side by side, with the navigator taking the spare
 * width. The home page is pushed first, and then the callbacks are wired up: one to the
 * navigator's signal, the other through a rail observer.
 */
#include "platform/desktop/desktop_chat_layout.h"

#include "platform/desktop/desktop_divider.h"
#include "platform/desktop/desktop_rail_observer.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>

DesktopChatLayout::DesktopChatLayout(QWidget *rail,
                                     QWidget *homePage,
                                     CanPopChanged onCanPopChanged,
                                     DestinationChanged onDestinationChanged,
                                     QWidget *parent)
    : QWidget(parent), m_rail(rail), m_navigator(new AppNavigator)
{
    setObjectName(QStringLiteral("desktop-chat-layout"));
    m_navigator->setObjectName(QStringLiteral("desktop-content-navigator"));
    m_navigator->setFadesInPages(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(rail);
    layout->addWidget(new DesktopDivider(Qt::Vertical, this));
    layout->addWidget(m_navigator, 1);

    m_navigator->push(AppRoute::page(homePage, QStringLiteral("home")));
    // Calling an empty std::function throws, so no connection is made without a callback.
    // Connecting after the push keeps signals emitted during it from reaching the callback.
    if (onCanPopChanged) {
        connect(m_navigator, &AppNavigator::canPopChanged, this, [onCanPopChanged](bool canPop) {
            onCanPopChanged(canPop);
        });
    }
    m_observer = new DesktopRailObserver(m_navigator, std::move(onDestinationChanged), this);
}
