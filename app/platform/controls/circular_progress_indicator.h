#pragma once

#include <QVariantAnimation>
#include <QWidget>

// An indeterminate circular progress indicator in the theme's progress colour. It turns only
// while shown, and stands still when the desktop asks for reduced motion.
class CircularProgressIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSize = 36;
    static constexpr qreal kStrokeWidth = 4;

    explicit CircularProgressIndicator(QWidget *parent = nullptr);

    // Thinner strokes for indicators smaller than kSize.
    void setStrokeWidth(qreal width);
    qreal strokeWidth() const { return m_strokeWidth; }

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_strokeWidth = kStrokeWidth;
    QVariantAnimation m_spin;
};
