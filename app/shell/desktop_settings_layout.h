#pragma once

#include "platform/navigation/settings_destination.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppNavigator;

// The two panes of the settings on a wide window:
//
//     +-- 264 --+-+---------------------------+
//     |  menu   |1|  detail of the selected    |
//     | surface | |  destination (a navigator) |
//     +---------+-+---------------------------+
//
// The right pane is a navigator of its own holding one page, keyed by the selected
// destination: pages a detail pushes stay inside the pane, and choosing another destination
// replaces the page and drops what was pushed on it.
class DesktopSettingsLayout : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMenuWidth = 264;
    // Makes a fresh detail page; the layout takes ownership.
    using DetailBuilder = std::function<QWidget *(SettingsDestination destination)>;

    // Takes ownership of menu.
    DesktopSettingsLayout(QWidget *menu,
                          SettingsDestination selected,
                          DetailBuilder detail,
                          QWidget *parent = nullptr);

    SettingsDestination selectedDestination() const { return m_selected; }
    // Builds the new destination's page when it differs from the shown one.
    void setSelectedDestination(SettingsDestination destination);

    QWidget *menu() const { return m_menu; }
    AppNavigator *detailNavigator() const { return m_detail; }
    QWidget *detailPage() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showDetail();

    QWidget *m_menu = nullptr;
    AppNavigator *m_detail = nullptr;
    DetailBuilder m_builder;
    SettingsDestination m_selected;
};
