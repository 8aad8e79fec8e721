/*
 * Paints the brand glyph on a tinted square with a title and a subtitle beside it, inside a panel.
 * BrandContent keeps no texts or colours: at each paint it asks its header for the strings and the
 * scopes for the theme and the text scale. That is why refreshTexts() only has to renew the
 * accessible name and request a repaint.
 */
#include "shell/drawer_brand_header.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "platform/controls/shell_glyphs.h"
#include "shell/shell_texts.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace VantleToken;

namespace {

constexpr qreal kTintOpacity = VantleScale::kOpacity12;

// Painted rather than labels, so both lines are cut with an ellipsis instead of wrapping.
class BrandContent : public QWidget
{
public:
    explicit BrandContent(DrawerBrandHeader *header) : QWidget(header), m_header(header)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // With the 40 pixel box drawn below this asks for 160 by 40, while the minimum is the box
        // alone: in a narrow drawer the texts shrink and the icon stays whole.
        return {DrawerBrandHeader::kIconBox * 4, DrawerBrandHeader::kIconBox};
    }
    QSize minimumSizeHint() const override
    {
        return {DrawerBrandHeader::kIconBox, DrawerBrandHeader::kIconBox};
    }

protected:
    //  +- 40 -+ 12  Kestrin                    (title medium, bold)
    //  | icon |     Native neural workspace    (body small, muted)
    //  +------+
    void paintEvent(QPaintEvent *) override
    {
        const VantleAppTheme &theme = ThemeScope::of(this);
        const qreal scale = VantleTextScaleBoundary::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(0,
                            (height() - DrawerBrandHeader::kIconBox) / 2.0,
                            DrawerBrandHeader::kIconBox,
                            DrawerBrandHeader::kIconBox);
        QColor tint = theme.scheme.primary;
        tint.setAlphaF(kTintOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(square, kRadiusM, kRadiusM);
        // Half the difference on each side centres the glyph in its square.
        const qreal inset = (DrawerBrandHeader::kIconBox - DrawerBrandHeader::kIconSize) / 2.0;
        ShellGlyphs::paint(painter,
                           ShellGlyphs::Glyph::brand,
                           square.adjusted(inset, inset, -inset, -inset),
                           theme.scheme.primary);

        const VantleTextStyle titleStyle = titleStyleOf(theme);
        const VantleTextStyle subtitleStyle = subtitleStyleOf(theme);
        // With a box of 40 and a gap of 12 the text starts at 52, so a content width of 200 leaves
        // 148 for it.
        const qreal left = square.right() + kPaddingM;
        const qreal textWidth = width() - left;
        const qreal titleHeight = titleStyle.lineHeightPixels(scale);
        const qreal subtitleHeight = subtitleStyle.lineHeightPixels(scale);
        // Both lines are centred as one block: heights of 20 and 16 in 40 start at 2, and the
        // second line follows at 22.
        qreal y = (height() - titleHeight - subtitleHeight) / 2.0;
        for (const auto &[style, text, lineHeight] :
             {std::tuple{titleStyle, m_header->title(), titleHeight},
              std::tuple{subtitleStyle, m_header->subtitle(), subtitleHeight}}) {
            // The same scaled font measures and draws, so the ellipsis falls where the drawn text
            // really runs out of room.
            const QFont font = style.font(scale);
            painter.setFont(font);
            painter.setPen(style.color);
            painter.drawText(QRectF(left, y, textWidth, lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(font).elidedText(text, Qt::ElideRight, textWidth));
            y += lineHeight;
        }
    }

private:
    static VantleTextStyle titleStyleOf(const VantleAppTheme &theme)
    {
        return theme.textTheme.titleMedium.withWeight(QFont::Bold)
            .withColor(theme.scheme.onSurface);
    }
    static VantleTextStyle subtitleStyleOf(const VantleAppTheme &theme)
    {
        return theme.textTheme.bodySmall.withColor(theme.colors.textMuted);
    }
    DrawerBrandHeader *m_header;
};

} // namespace

DrawerBrandHeader::DrawerBrandHeader(QWidget *parent) : TechPanel(nullptr, parent)
{
    setObjectName(QStringLiteral("drawer-brand-header"));
    setPadding(QMargins(kPaddingM, kPaddingM, kPaddingM, kPaddingM));
    // The content needs this header as its parent and text source, so it is made here and set
    // afterwards, while the base class starts with no child.
    m_content = new BrandContent(this);
    m_content->setFixedHeight(kIconBox);
    setChild(m_content);
    refreshTexts();
}

void DrawerBrandHeader::refreshTexts()
{
    // Painted text is invisible to a screen reader, so both lines are given as the accessible
    // name, one under the other.
    m_content->setAccessibleName(title() + QLatin1Char('\n') + subtitle());
    m_content->update();
}

QString DrawerBrandHeader::title() const
{
    // Looked up at each call and not stored, so a repaint after a language change shows the new
    // text.
    return ShellTexts::of(this).brandTitle();
}

QString DrawerBrandHeader::subtitle() const
{
    return strings(this).nativeNeuralWorkspaceLabel();
}
