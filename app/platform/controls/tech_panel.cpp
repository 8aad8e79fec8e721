/*
 * Paints a rounded, bordered box with a soft shadow and lays out one child inside it. Margin,
 * padding and maximum width all pass through applyGeometry(), which turns them into layout margins
 * and a widget width limit. paintEvent() resolves the style afresh, takes the shadow from
 * shadowImage() and draws the box on top. The shadow is blurred on the CPU, so it is cached and
 * rebuilt only for a new box size, pixel ratio or style.
 */
#include "platform/controls/tech_panel.h"

#include "core/theme/theme_scope.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A blur radius as the standard deviation of the Gaussian it stands for.
qreal sigmaOf(qreal blur)
{
    // A blur of 18 gives about 10.89; zero stays zero, so no blur is made at all.
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

// Three box blurs of this radius come close to a Gaussian of sigma.
int boxRadiusFor(qreal sigma)
{
    // A box of radius r has the variance r(r + 1) / 3, so three have r(r + 1); this solves that
    // for sigma squared. Sigma 10.89 gives 10.4, rounded to 10.
    return std::max(0, int(std::lround((std::sqrt(1 + 4 * sigma * sigma) - 1) / 2)));
}

// Averages each value with its neighbours through a running sum, so the cost doesn't grow with the
// radius. Values beyond the ends count as zero: with radius 1, 0 0 90 0 0 becomes 0 30 30 30 0.
// The stride is 1 for a row and the bytes per line for a column.
void boxBlurLine(uchar *line, int count, int stride, int radius, std::vector<int> &scratch)
{
    // The sum must read the values from before this pass, while the line is being overwritten.
    scratch.assign(count, 0);
    for (int i = 0; i < count; ++i)
        scratch[i] = line[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += (i >= 0 && i < count) ? scratch[i] : 0;
    for (int i = 0; i < count; ++i) {
        line[i * stride] = uchar(sum / window);
        const int leaving = i - radius;
        const int entering = i + radius + 1;
        sum += (entering < count ? scratch[entering] : 0) - (leaving >= 0 ? scratch[leaving] : 0);
    }
}

void blurAlpha(QImage &alpha, int radius)
{
    if (radius <= 0)
        return;
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < alpha.height(); ++y)
            boxBlurLine(alpha.scanLine(y), alpha.width(), 1, radius, scratch);
        for (int x = 0; x < alpha.width(); ++x)
            boxBlurLine(
                alpha.bits() + x, alpha.height(), int(alpha.bytesPerLine()), radius, scratch);
    }
}

} // namespace

// The colours come from the tokens at widget; theme only decides between the dark and the light
// shadow. Radius, border width and shadow offset keep their defaults.
TechPanel::Style TechPanel::Style::of(const VantleAppTheme &theme, const QWidget *widget)
{
    const VantleTechTokens tokens = ThemeScope::techTokens(widget);
    const bool dark = theme.brightness == VantleBrightness::Dark;
    Style style;
    style.fill = tokens.panelFill();
    style.border = tokens.panelBorder();
    style.shadow = QColor::fromRgba(VantlePrimitive::kBlack);
    style.shadow.setAlphaF(dark ? kDarkShadowOpacity : kLightShadowOpacity);
    style.shadowBlur = dark ? kDarkShadowBlur : kLightShadowBlur;
    return style;
}

TechPanel::TechPanel(QWidget *child, QWidget *parent) : QWidget(parent)
{
    // The layout has to exist before setChild() and applyGeometry(), which both use it.
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    setChild(child);
    applyGeometry();
}

void TechPanel::setChild(QWidget *child)
{
    if (child == m_child)
        return;
    delete m_child;
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

void TechPanel::setPadding(const QMargins &padding)
{
    m_padding = padding;
    applyGeometry();
}

void TechPanel::setMargin(const QMargins &margin)
{
    m_margin = margin;
    applyGeometry();
}

void TechPanel::setMaximumBoxWidth(std::optional<int> width)
{
    m_maxWidth = width;
    applyGeometry();
}

QRect TechPanel::boxRect() const
{
    return rect().marginsRemoved(m_margin);
}

void TechPanel::applyGeometry()
{
    // The border lies inside the padding, as a box decoration does.
    layout()->setContentsMargins(m_margin + m_padding);
    // The limit is meant for the box, but Qt applies it to the whole widget, so the side margins
    // are added: a box of 400 with margins of 24 allows 448.
    setMaximumWidth(m_maxWidth ? *m_maxWidth + m_margin.left() + m_margin.right()
                               : QWIDGETSIZE_MAX);
    // A new margin moves the painted box even when the widget keeps its size.
    update();
}

// The returned reference points at the cache and holds until the next call with other arguments.
const QImage &TechPanel::shadowImage(const Style &style, const QSize &box, qreal ratio)
{
    if (!m_shadow.isNull() && m_shadowBox == box && m_shadowRatio == ratio &&
        m_shadowStyle == style) {
        return m_shadow;
    }
    const int radius = boxRadiusFor(sigmaOf(style.shadowBlur) * ratio);
    // Each of the three passes spreads the edge by radius pixels; one more leaves a clear rim, so
    // the blur isn't cut off.
    const int spread = 3 * radius + 1;
    const QSize device = (QSizeF(box) * ratio).toSize();
    QImage alpha(device + QSize(2 * spread, 2 * spread), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        // The block ends the painter before blurAlpha() works on the pixels.
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(QPointF(spread, spread), QSizeF(device)),
                                style.radius * ratio,
                                style.radius * ratio);
    }
    blurAlpha(alpha, radius);

    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(style.shadow);
    {
        QPainter painter(&shadow);
        // Keeps the flat shadow colour only in proportion to the blurred mask, so the colour's own
        // opacity and the mask multiply.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
    }
    // Set after the painting above, which counts in device pixels. The offset carries the spread
    // to paintEvent(), also in device pixels.
    shadow.setDevicePixelRatio(ratio);
    shadow.setOffset(QPoint(spread, spread));
    m_shadow = shadow;
    m_shadowBox = box;
    m_shadowRatio = ratio;
    m_shadowStyle = style;
    return m_shadow;
}

void TechPanel::paintEvent(QPaintEvent *)
{
    const Style style = Style::of(ThemeScope::of(this), this);
    const QRect box = boxRect();
    if (box.isEmpty())
        return;
    QPainter painter(this);
    if (style.shadow.alpha() > 0) {
        const qreal ratio = devicePixelRatioF();
        const QImage &shadow = shadowImage(style, box.size(), ratio);
        // Back to logical pixels: at ratio 2 and blur 18 the spread is 64 device pixels, so the
        // image starts 32 to the left of the box.
        const QPointF spread = QPointF(shadow.offset()) / ratio;
        painter.drawImage(QPointF(box.topLeft()) + QPointF(0, style.shadowOffsetY) - spread,
                          shadow);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path. Moving the path in by half the border keeps the stroke inside
    // the box, and the radius shrinks by the same amount so that the outer corner keeps
    // style.radius.
    const qreal inset = style.borderWidth / 2;
    painter.setPen(QPen(style.border, style.borderWidth));
    painter.setBrush(style.fill);
    painter.drawRoundedRect(QRectF(box).adjusted(inset, inset, -inset, -inset),
                            style.radius - inset,
                            style.radius - inset);
}
