#pragma once

#include "core/theme/vantle_tokens.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

struct VantleAppTheme;

// A raised box of the tech-styled pages around its child:
//
//     margin
//     +-- 1 px border, radius 8 ----------+
//     |  padding                          |
//     |     child                         |
//     +-----------------------------------+
//       shadow, 8 px down
//
// With a maximum width the box is at most that wide; the parent's layout places it. The
// shadow is painted inside this widget, so it shows only as far as the margin reaches.
class TechPanel : public QWidget
{
    Q_OBJECT

public:
    struct Style
    {
        static constexpr qreal kDarkShadowOpacity = 0.22;
        static constexpr int kDarkShadowBlur = VantleScale::kSpace12;
        static constexpr qreal kLightShadowOpacity = 0.04;
        static constexpr int kLightShadowBlur = 18;

        QColor fill;
        QColor border;
        QColor shadow; // already at its opacity
        qreal borderWidth = 1;
        int radius = VantleToken::kRadiusM;
        int shadowOffsetY = VantleScale::kSpace8;
        int shadowBlur = kDarkShadowBlur;

        // In the theme and the tech tokens in force at widget.
        static Style of(const VantleAppTheme &theme, const QWidget *widget);
        bool operator==(const Style &) const = default;
    };

    explicit TechPanel(QWidget *child = nullptr, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    QMargins padding() const { return m_padding; }
    void setPadding(const QMargins &padding);
    QMargins margin() const { return m_margin; }
    void setMargin(const QMargins &margin);
    std::optional<int> maximumBoxWidth() const { return m_maxWidth; }
    void setMaximumBoxWidth(std::optional<int> width);

    // The box inside the margin.
    QRect boxRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyGeometry();
    const QImage &shadowImage(const Style &style, const QSize &box, qreal ratio);

    QPointer<QWidget> m_child;
    QMargins m_padding;
    QMargins m_margin;
    std::optional<int> m_maxWidth;

    // The blurred shadow of the last box size and style, reused while neither changes.
    QImage m_shadow;
    QSize m_shadowBox;
    qreal m_shadowRatio = 0;
    Style m_shadowStyle;
};
