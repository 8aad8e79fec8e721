/*
 * Lays out a card's icon, title and trailing widgets in one row and keeps the title cut to the
 * width it gets. The full title stays in m_title, and every change of title, width or theme ends
 * in elide.
 */
#include "features/video/page/video_card_header.h"

#include "features/video/page/video_glyphs.h"

#include "core/theme/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int kIconSize = 18;

} // namespace

VideoCardHeader::VideoCardHeader(char32_t glyph, QWidget *parent) : QWidget(parent), m_glyph(glyph)
{
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setMinimumWidth(40);
    // Ignored drops the text's own width from the layout, so a long title can't widen the card.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_row->addWidget(m_icon);
    m_row->addWidget(m_titleLabel, 1);
    refreshStyle();
}

void VideoCardHeader::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setAccessibleName(title);
    elide();
}

void VideoCardHeader::addTrailing(QWidget *widget)
{
    widget->setParent(this);
    m_row->addWidget(widget);
}

void VideoCardHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

void VideoCardHeader::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_icon->setPixmap(
        VideoGlyphs::icon(m_glyph, kIconSize, theme.scheme.primary).pixmap(kIconSize, kIconSize));
    m_titleLabel->setFont(theme.textTheme.titleMedium.font());
    // A new font changes the text's width, so the cut is worked out again.
    elide();
}

void VideoCardHeader::elide()
{
    // The floor of 40 matches the label's minimum width. Cutting starts from m_title, so a wider
    // row brings letters back.
    const int width = std::max(m_titleLabel->width(), 40);
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(m_title, Qt::ElideRight, width));
}
