#include "features/dev_agent/view/development_sidebar_row.h"

#include <QPainter>

namespace {

constexpr int kPadding = 8;
constexpr int kGlyph = 18;
constexpr int kGap = 8;

} // namespace

DevelopmentSidebarRow::DevelopmentSidebarRow(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DevelopmentSidebarRow::setGlyph(std::optional<DevelopmentWorkspaceGlyphs::Glyph> glyph)
{
    m_glyph = glyph;
    update();
}

void DevelopmentSidebarRow::setTrailing(std::optional<DevelopmentWorkspaceGlyphs::Glyph> glyph)
{
    m_trailing = glyph;
    update();
}

void DevelopmentSidebarRow::setIndent(int indent)
{
    m_indent = indent;
    updateGeometry();
}

void DevelopmentSidebarRow::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void DevelopmentSidebarRow::setColors(const QColor &text,
                                      const QColor &selectedBackground,
                                      const QColor &selectedText)
{
    m_text = text;
    m_selectedBackground = selectedBackground;
    m_selectedText = selectedText;
    update();
}

void DevelopmentSidebarRow::setTextFont(const QFont &font)
{
    m_font = font;
    updateGeometry();
    update();
}

void DevelopmentSidebarRow::setRowHeight(int height)
{
    m_height = height;
    setFixedHeight(height);
}

QSize DevelopmentSidebarRow::sizeHint() const
{
    return {m_indent + 2 * kPadding + kGlyph + kGap + QFontMetrics(m_font).averageCharWidth() * 8,
            m_height};
}

QSize DevelopmentSidebarRow::minimumSizeHint() const
{
    return {m_indent + 2 * kPadding + kGlyph, m_height};
}

void DevelopmentSidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_selected ? m_selectedText : m_text;
    QColor layer;
    if (m_selected)
        layer = m_selectedBackground;
    else if (isEnabled() && (isDown() || underMouse())) {
        layer = m_text;
        layer.setAlphaF(isDown() ? 0.14 : 0.08);
    }
    painter.setPen(hasFocus() ? QPen(ink, 1) : Qt::NoPen);
    painter.setBrush(layer.isValid() ? QBrush(layer) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    QColor shown = ink;
    if (!isEnabled())
        shown.setAlphaF(0.38);
    int left = m_indent + kPadding;
    int right = width() - kPadding;
    const int glyphTop = (height() - kGlyph) / 2;
    if (m_glyph) {
        DevelopmentWorkspaceGlyphs::paint(
            painter, QRectF(left, glyphTop, kGlyph, kGlyph), shown, *m_glyph);
        left += kGlyph + kGap;
    }
    if (m_trailing) {
        right -= kGlyph;
        DevelopmentWorkspaceGlyphs::paint(
            painter, QRectF(right, glyphTop, kGlyph, kGlyph), shown, *m_trailing);
        right -= kGap;
    }
    const QFontMetrics metrics(m_font);
    painter.setPen(shown);
    painter.setFont(m_font);
    painter.drawText(QRect(left, 0, std::max(0, right - left), height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, std::max(0, right - left)));
}
