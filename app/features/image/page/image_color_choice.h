#pragma once

#include "platform/scope_follower.h"

#include <QAbstractButton>

// One colour swatch: a 34 px circle, a 3 px primary ring and a check when chosen (white on a
// dark colour, black on a light one), a thin outline otherwise. A checkable button named by
// its colour text.
class ImageColorChoice : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kSize = 34;

    explicit ImageColorChoice(const QString &color, QWidget *parent = nullptr);

    const QString &color() const { return m_color; }
    void showChecked(bool checked);
    // The colour of the check mark drawn now.
    QColor checkColor() const;

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_color;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { update(); })};
};
