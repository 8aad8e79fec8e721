#pragma once

#include <QList>
#include <QWidget>

// The rail down the left of the window, 64 px wide: the upper items in a scrollable column,
// then the organisation menu when there is one, then the foot button.
class DesktopNavigationRail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 64;

    // Takes ownership of every widget; organisationMenu may be nullptr.
    DesktopNavigationRail(const QList<QWidget *> &upperItems,
                          QWidget *footButton,
                          QWidget *organisationMenu = nullptr,
                          QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
