#pragma once

#include "platform/scope_follower.h"

#include <QAbstractButton>
#include <QPixmap>

class QLabel;
class StudioDesktopActionHint;

// The short-drama entry at the top of the studio home: its picture at the end edge behind a
// gradient of the card's colour, and the title, description and call to action at the start.
// One button whose objectName is its tap key; its height is that of its texts.
class StudioDesktopFeatured : public QAbstractButton
{
    Q_OBJECT

public:
    static inline const QColor kAccent = QColor(0xC2, 0x75, 0x3F);

    struct Content
    {
        QString title;
        QString description;
        QString actionLabel;
        QString tapKey;
    };

    explicit StudioDesktopFeatured(Content content, QWidget *parent = nullptr);

    // Where the picture is drawn for rect: scaled to cover it, its right edge's middle on
    // rect's.
    static QRectF pictureRect(const QSizeF &picture, const QRectF &rect);
    // The fill under the texts; the end stop is more see-through in a light theme.
    QColor cardColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshStyle();

    Content m_content;
    QPixmap m_picture;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    StudioDesktopActionHint *m_hint = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshStyle(); })};
};
