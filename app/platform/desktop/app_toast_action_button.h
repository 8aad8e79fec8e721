#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

// The action on a toast's card. It sits over the card as a sibling of the toast's layer, which
// lets the pointer through everywhere else; screen readers press it like any button.
class AppToastActionButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Style
    {
        QColor foreground;
        QFont font;
        int padding = 0;
        int height = 0;
        int radius = 0;
    };

    AppToastActionButton(const QString &label, QWidget *parent);

    void setStyle(const Style &style);
    // Follows the card's fade while it enters.
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Style m_style;
    qreal m_opacity = 1;
    bool m_hovered = false;
};
