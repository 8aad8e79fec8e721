#pragma once

#include <QAbstractButton>

// A row of the settings menu: its title in a 48-high row; the selected one sits on the
// secondary container colour. A row without an action is inert but keeps its full colour,
// like the selected "Appearance" row whose content fills the detail pane.
class SettingsMenuRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 48;

    SettingsMenuRow(const QString &title, bool selected, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};
