#pragma once

#include <QAbstractButton>
#include <QIcon>

#include <functional>

// An icon button of the rail, 48 x 48 with a 22 px icon; its label is the tooltip and the
// accessible name. The selected one sits on the secondary container colour.
class DesktopRailButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kSize = 48;
    static constexpr int kIconSize = 22;

    DesktopRailButton(const QIcon &icon,
                      const QString &label,
                      std::function<void()> action = {},
                      bool selected = false,
                      QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
    std::function<void()> m_action;
};
