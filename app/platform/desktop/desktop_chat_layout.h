#pragma once

#include "platform/navigation/desktop_rail_destination.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppNavigator;
class DesktopRailObserver;

// The window's split: the rail, a hairline, then the content navigator with the chat home as
// its fixed first page. Reports whether the navigator can pop and which rail area its
// topmost tagged route belongs to.
class DesktopChatLayout : public QWidget
{
    Q_OBJECT

public:
    using CanPopChanged = std::function<void(bool canPop)>;
    using DestinationChanged = std::function<void(std::optional<DesktopRailDestination>)>;

    // Takes ownership of rail and homePage.
    DesktopChatLayout(QWidget *rail,
                      QWidget *homePage,
                      CanPopChanged onCanPopChanged,
                      DestinationChanged onDestinationChanged,
                      QWidget *parent = nullptr);

    AppNavigator *contentNavigator() const { return m_navigator; }
    QWidget *rail() const { return m_rail; }

private:
    QWidget *m_rail = nullptr;
    AppNavigator *m_navigator = nullptr;
    DesktopRailObserver *m_observer = nullptr;
};
