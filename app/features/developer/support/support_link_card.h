#pragma once

#include <QAbstractButton>

class QLabel;

// A card that opens something: a title, a second line and a chevron. A button, so a click,
// the keyboard and a screen reader's press all open it.
class SupportLinkCard : public QAbstractButton
{
    Q_OBJECT

public:
    SupportLinkCard(const QString &objectName,
                    const QString &title,
                    const QString &subtitle,
                    QWidget *parent = nullptr);

    // An icon in front of the texts (the play icon of a video guide).
    void setLeadingIcon(const QIcon &icon);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_leading = nullptr;
};
