#pragma once

#include <QAbstractButton>
#include <QIcon>

// One tab of a section column: a start-aligned text button, at least 48 high, with an
// optional 18 px icon; the selected tab sits on the secondary container colour.
class DesktopSectionTab : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 48;
    static constexpr int kIconSize = 18;

    // Without an action the tab is disabled.
    DesktopSectionTab(const QString &label,
                      bool selected,
                      std::function<void()> action = {},
                      const QIcon &icon = {},
                      QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
    std::function<void()> m_action;
};
