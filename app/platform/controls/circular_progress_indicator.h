#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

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
    // A share of the ring from 0 to 1, drawn from the top clockwise and standing still; none
    // turns the indicator.
    void setValue(std::optional<qreal> value);
    std::optional<qreal> value() const { return m_value; }
    bool isSpinning() const;

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_strokeWidth = kStrokeWidth;
    std::optional<qreal> m_value;
    QVariantAnimation m_spin;
};
