/*
 * Shows an optional line of text beside an information icon. setNotice() controls content and
 * visibility, while refreshStyle() derives the icon and text colours from the theme, once at
 * construction and again on each style change. The two are independent, so either may run first.
 */
#include "features/chat/view/chat_routing_notice_banner.h"

#include "features/chat/view/chat_glyphs.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace VantleToken;

namespace {

constexpr int kIconSize = 16;
constexpr qreal kIconOpacity = 0.64;
constexpr qreal kTextOpacity = 0.72;

} // namespace

ChatRoutingNoticeBanner::ChatRoutingNoticeBanner(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, kPaddingXs, 0, kPaddingXs);
    row->setSpacing(kPaddingS);
    m_icon = new QLabel;
    m_icon->setFixedSize(kIconSize, kIconSize);
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel;
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1, Qt::AlignTop);
    setVisible(false);
    refreshStyle();
}

void ChatRoutingNoticeBanner::setNotice(const std::optional<QString> &notice)
{
    m_text->setText(notice.value_or(QString()));
    setAccessibleName(notice.value_or(QString()));
    // Visibility follows the presence of the value and not its length: an empty string still shows
    // the banner.
    setVisible(notice.has_value());
}

QString ChatRoutingNoticeBanner::text() const
{
    return m_text->text();
}

void ChatRoutingNoticeBanner::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QColor icon = theme.scheme.onSurface;
    icon.setAlphaF(kIconOpacity);
    // The colour is fixed in the pixmap, so a theme change needs a new one.
    m_icon->setPixmap(
        ChatGlyphs::icon(ChatGlyphs::Glyph::info, kIconSize, icon, icon, this).pixmap(kIconSize));
    QColor text = theme.scheme.onSurface;
    text.setAlphaF(kTextOpacity);
    QFont font = theme.textTheme.bodySmall.font();
    font.setWeight(QFont::DemiBold);
    m_text->setFont(font);
    // Starting from the label's own palette changes only the text role and leaves the others as
    // they were.
    QPalette colors = m_text->palette();
    colors.setColor(QPalette::WindowText, text);
    m_text->setPalette(colors);
}
