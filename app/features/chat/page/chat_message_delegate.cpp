/*
 * Paints and measures message cards for a plain item view. Painting and measuring share the same
 * style and the same shortened text, which is what keeps a row exactly as high as its content.
 * Measured heights are remembered per message record, width and brightness of the theme, so a view
 * asking for many rows lays out just the new or replaced ones. A message whose text changes must
 * come as a new record, or its old height would be found.
 */
#include "features/chat/page/chat_message_delegate.h"

#include "features/chat/page/chat_message_list_model.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

using namespace VantleToken;

namespace {

// The plain list lays out at most this much of one message; the rich view replaces it.
constexpr qsizetype kShownCharacters = 20'000;
// Once the cache has grown past this it is emptied as a whole; the heights are then measured again
// on demand.
constexpr int kCacheLimit = 4096;

// The text for both paint and sizeHint. A longer message is cut to 20,000 characters plus an
// ellipsis, which bounds the cost of wrapping it.
QString shownText(const QModelIndex &index)
{
    QString text = index.data(Qt::DisplayRole).toString();
    if (text.size() > kShownCharacters)
        text = text.first(kShownCharacters) + QChar(0x2026);
    return text;
}

} // namespace

// Both the drawing and the height are worked out from these values, so a distance added in one of
// them has to be added in the other.
ChatMessageDelegate::Style ChatMessageDelegate::Style::standard(const VantleAppTheme &theme)
{
    Style style;
    style.insetX = kPaddingXl;
    style.insetY = kPaddingXs;
    style.padding = kPaddingM;
    style.gap = kPaddingXs;
    style.radius = kRadiusM;
    style.roleStyle =
        theme.textTheme.labelMedium.withWeight(QFont::DemiBold).withColor(theme.colors.textMuted);
    style.textStyle = theme.textTheme.bodyMedium.withColor(theme.scheme.onSurface);
    style.userFill = theme.scheme.secondaryContainer;
    style.assistantFill = theme.colors.surfaceRaised;
    style.errorColor = theme.colors.danger;
    return style;
}

void ChatMessageDelegate::setRoleLabels(QString user, QString assistant)
{
    m_userLabel = std::move(user);
    m_assistantLabel = std::move(assistant);
    m_heights.clear();
}

//  24 from the list's sides, 4 between rows:
//  +- radius 8 ------------------------------+
//  | 12  role (label, muted)             12  |
//  |     4                                   |
//  |     text (body, wrapped)                |
//  | 12                                      |
//  +-----------------------------------------+
void ChatMessageDelegate::paint(QPainter *painter,
                                const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const Style style = Style::standard(ThemeScope::of(option.widget));
    const bool user = index.data(ChatMessageListModel::IsUserRole).toBool();
    // A failed message is recognised by its error role; the text to draw still comes from the
    // display role.
    const bool failed = !index.data(ChatMessageListModel::ErrorRole).toString().isEmpty();
    const QRectF card =
        QRectF(option.rect).adjusted(style.insetX, style.insetY, -style.insetX, -style.insetY);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(card, style.radius, style.radius);
    painter->fillPath(shape, user ? style.userFill : style.assistantFill);

    const QRectF inner =
        card.adjusted(style.padding, style.padding, -style.padding, -style.padding);
    const QFont roleFont = style.roleStyle.font();
    painter->setFont(roleFont);
    painter->setPen(style.roleStyle.color);
    const qreal roleHeight = QFontMetricsF(roleFont).height();
    painter->drawText(QRectF(inner.left(), inner.top(), inner.width(), roleHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      user ? m_userLabel : m_assistantLabel);

    painter->setFont(style.textStyle.font());
    painter->setPen(failed ? style.errorColor : style.textStyle.color);
    const QRectF body = inner.adjusted(0, roleHeight + style.gap, 0, 0);
    painter->drawText(body, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shownText(index));
    painter->restore();
}

QSize ChatMessageDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    const auto *model = qobject_cast<const ChatMessageListModel *>(index.model());
    const ChatMessagePtr record = model ? model->messageAt(index.row()) : nullptr;
    // Views may ask before the row has a width, so the widget's width and then 400 stand in.
    const int width = option.rect.width() > 0 ? option.rect.width()
                      : option.widget         ? option.widget->width()
                                              : 400;
    const CacheKey key{record.get(), width, theme.scheme.surface.lightness() < 128};
    // The address in the key is not enough: a new record can get the address of a freed one. Then
    // the stored weak pointer no longer locks to this record and the row is measured again.
    if (const auto found = m_heights.constFind(key);
        found != m_heights.cend() && found->record.lock() == record)
        return {width, found->height};

    const Style style = Style::standard(theme);
    // At a width of 400 with the 24 and 12 of the drawing above, 400 - 2 * 36 = 328 is left for
    // the text. The floor of 40 keeps narrow rows from a zero or negative width.
    const qreal textWidth = std::max(40, width - 2 * (style.insetX + style.padding));
    const QFontMetricsF role(style.roleStyle.font());
    const QFontMetricsF text(style.textStyle.font());
    // The height of 1e6 is a bound no message reaches, so only the width makes the text wrap.
    const QRectF bounds = text.boundingRect(
        QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap | Qt::AlignLeft, shownText(index));
    // Rounded up, since a fraction cut off would clip the last line.
    const int height = int(std::ceil(2 * style.insetY + 2 * style.padding + role.height() +
                                     style.gap + bounds.height()));
    if (m_heights.size() > kCacheLimit)
        m_heights.clear();
    m_heights.insert(key, {record, height});
    return {width, height};
}
