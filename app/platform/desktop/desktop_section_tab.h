#pragma once

#include <QAbstractButton>
#include <QIcon>

// One tab of a section column: a start-aligned text button, at least 48 high, with an
// optional 18 px icon; the selected tab sits on the secondary container colour. A label too
// long for the column's one line takes a second and the tab grows to hold it.
class DesktopSectionTab : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 48;
    static constexpr int kIconSize = 18;
    static constexpr int kMaxLabelLines = 2;

    // Without an action the tab is disabled.
    DesktopSectionTab(const QString &label,
                      bool selected,
                      std::function<void()> action = {},
                      const QIcon &icon = {},
                      QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The label as painted at a tab width: its lines joined with line feeds, the last cut
    // with "…" only when two do not hold it.
    QString labelLines(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
    std::function<void()> m_action;
};
