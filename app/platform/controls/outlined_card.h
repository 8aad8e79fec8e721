#pragma once

#include <QWidget>

class QPainter;
class QVBoxLayout;

// A card of the account pages: the theme's card fill inside a one-pixel outline, with a
// column of content inside a padding.
class OutlinedCard : public QWidget
{
    Q_OBJECT

public:
    OutlinedCard(const QString &name, int padding, int spacing, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }

    // The card's outline and fill over rect, for widgets that paint their own content.
    static void paintCard(QPainter &painter, const QWidget *widget, const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
};
