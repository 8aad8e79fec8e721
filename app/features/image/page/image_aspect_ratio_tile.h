#pragma once

#include "platform/scope_follower.h"

#include <QAbstractButton>
#include <QSizeF>

// One output ratio of the expand scenario: a 106 x 84 tile with an outline of the ratio's
// proportions and "label · ratio" under it, in the primary colours when chosen.
class ImageAspectRatioTile : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr QSize kSize{106, 84};
    static constexpr qreal kFrame = 34;

    ImageAspectRatioTile(const QString &label, const QString &ratio, QWidget *parent = nullptr);

    // Width and height from "w:h": a part that is no number counts as 1, as does a missing
    // second part.
    static QSizeF proportionsOf(const QString &ratio);
    // The outline drawn inside the tile, in tile coordinates.
    QRectF ratioRect() const;
    const QString &ratio() const { return m_ratio; }
    void showChecked(bool checked);

    QSize sizeHint() const override { return kSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_ratio;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { update(); })};
};
