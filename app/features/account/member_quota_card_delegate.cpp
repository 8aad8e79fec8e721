/*
 * Paints a member's card directly in an item view and handles clicks and tooltips without any
 * child widgets. Each entry point builds the card's content afresh from the index through
 * contentOf(). The geometry lives in small helpers: cardRect() cuts the gap off the row,
 * buttonRect() serves both painting and hit testing, and infoRect() repeats the place where
 * paint() puts the information mark. A change to the vertical order in paint() therefore has to be
 * carried over to sizeHint() and infoRect().
 */
#include "features/account/member_quota_card_delegate.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "features/account/member_quota_list_model.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

using namespace Qt::StringLiterals;
using Tone = MemberQuotaCardContent::Tone;

namespace {

constexpr int kChipPaddingX = 10;
constexpr int kTagGap = 8;
constexpr int kButtonGap = 8;
constexpr int kButtonPaddingX = 14;
constexpr int kLineHeight = 20;
constexpr int kInfoSize = 16;

// A scheme may lack a tertiary colour, in which case the warning bar uses the secondary one.
QColor toneColor(const VantleColorScheme &scheme, Tone tone)
{
    switch (tone) {
    case Tone::error:
        return scheme.error;
    case Tone::tertiary:
        return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    case Tone::primary:
        break;
    }
    return scheme.primary;
}

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

QFont smallFont(const QFont &font)
{
    return scaledFont(font, 0.85);
}

// The advance width of one line, without padding; callers add their own padding on both sides.
int textWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

MemberQuotaCardDelegate::MemberQuotaCardDelegate(QAbstractItemView *view) : OrgCardDelegate(view)
{}

// When the index comes from another kind of model, such as a proxy, the cast gives null and the
// member is treated as not personal, so its tags are kept.
MemberQuotaCardContent MemberQuotaCardDelegate::contentOf(const QModelIndex &index) const
{
    const auto *model = qobject_cast<const MemberQuotaListModel *>(index.model());
    const MemberQuotaMember member =
        index.data(MemberQuotaListModel::MemberRole).value<MemberQuotaMember>();
    return MemberQuotaCardContent::build(strings(m_view), member, model && model->isPersonal());
}

QRect MemberQuotaCardDelegate::cardRect(const QRect &rect) const
{
    // The gap below the card is part of the row. Painting and hit testing both leave it out, so a
    // click there meets no button.
    return rect.adjusted(0, 0, 0, -kCardGap);
}

int MemberQuotaCardDelegate::tagsHeight(const QStringList &tags, int width) const
{
    if (tags.isEmpty())
        return 0;
    const QFont font = smallFont(m_view ? m_view->font() : QFont());
    int lines = 1;
    int x = 0;
    for (const QString &tag : tags) {
        const int chip = textWidth(font, tag) + 2 * kChipPaddingX;
        // A chip at the start of a line never wraps, so one wider than the card takes a single
        // line and leaves no empty line above it.
        if (x > 0 && x + chip > width) {
            ++lines;
            x = 0;
        }
        x += chip + kTagGap;
    }
    // Gaps lie between the lines, one fewer than there are lines. The closing kGap parts the tags
    // from the buttons and is counted here so that a card without tags does not reserve it.
    return lines * kTagHeight + (lines - 1) * kTagGap + kGap;
}

QSize MemberQuotaCardDelegate::sizeHint(const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const int width = rowWidth(option);
    const MemberQuotaCardContent content = contentOf(index);
    // Adds the parts from top to bottom: header, two usage blocks each with its gap, tags,
    // buttons. The last kCardGap is the strip that cardRect() removes again.
    const int height = 2 * kPadding + kHeaderHeight + kGap + 2 * (kUsageHeight + kGap) +
                       tagsHeight(content.tags, width - 2 * kPadding) + kButtonHeight + kCardGap;
    return {width, height};
}

// Expects the rectangle of the whole row, not of the card. The buttons hang from the lower right
// corner, so their place does not depend on where the tags end.
QRect MemberQuotaCardDelegate::buttonRect(const QRect &rect,
                                          const QModelIndex &index,
                                          Button button) const
{
    const QRect card = cardRect(rect);
    const MemberQuotaCardContent content = contentOf(index);
    const QFont font = m_view ? m_view->font() : QFont();
    const int editWidth = textWidth(font, content.editLabel) + 2 * kButtonPaddingX;
    const int activityWidth = textWidth(font, content.activityLabel) + 2 * kButtonPaddingX;
    // QRect::bottom() and right() name the last pixel inside, hence the + 1 here and below. With
    // right() at 299 and a width of 60, the edit button starts at 240 - kPadding and ends at 299 -
    // kPadding.
    const int top = card.bottom() - kPadding - kButtonHeight + 1;
    const QRect edit(card.right() - kPadding - editWidth + 1, top, editWidth, kButtonHeight);
    if (button == Button::edit)
        return edit;
    // Placed leftwards from the edit button: with that at 240 and a width of 80, this one covers
    // 152 to 231 and leaves 8 pixels free.
    return {edit.left() - kButtonGap - activityWidth, top, activityWidth, kButtonHeight};
}

// Expects the card's rectangle, unlike buttonRect(). It steps over the header and the first usage
// block because the mark belongs to the second, the compute row.
QRect MemberQuotaCardDelegate::infoRect(const QRect &card) const
{
    const int top = card.top() + kPadding + kHeaderHeight + kGap + kUsageHeight + kGap;
    return {card.left() + kPadding, top + 2, kInfoSize, kInfoSize};
}

void MemberQuotaCardDelegate::paint(QPainter *painter,
                                    const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(m_view);
    const VantleColorScheme &scheme = theme.scheme;
    const MemberQuotaCardContent content = contentOf(index);
    const QRect card = cardRect(option.rect);
    const QFont font = option.font;
    // The view uses the same painter for the following rows, so pens, fonts and hints set here are
    // undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    paintCard(painter, card, option.state & QStyle::State_HasFocus);

    const QRect inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // The running top edge: each block draws from y and then moves it down by its height and gap.
    int y = inner.top();

    // Header: the status mark, the label and role, the chip.
    const QRectF mark(inner.left(), y + 8, 24, 24);
    painter->setPen(Qt::NoPen);
    painter->setBrush(content.frozen ? scheme.errorContainer : scheme.primaryContainer);
    painter->drawEllipse(mark);
    painter->setPen(QPen(content.frozen ? scheme.onErrorContainer : scheme.onPrimaryContainer, 2));
    // A frozen member gets a level bar, an active one a tick through three points, so the states
    // differ in shape as well as in colour.
    if (content.frozen) {
        painter->drawLine(mark.center() + QPointF(-5, 0), mark.center() + QPointF(5, 0));
    } else {
        painter->drawPolyline(QPolygonF({mark.center() + QPointF(-5, 0),
                                         mark.center() + QPointF(-1, 4),
                                         mark.center() + QPointF(5, -4)}));
    }

    const QFont chipFont = smallFont(font);
    const int chipWidth = textWidth(chipFont, content.statusText) + 2 * kChipPaddingX;
    // Placed from the right edge, with + 1 for the inclusive right(). Its left side then limits
    // the title.
    const QRectF chip(inner.right() - chipWidth + 1, y + 8, chipWidth, kTagHeight);
    painter->setPen(Qt::NoPen);
    painter->setBrush(content.frozen ? scheme.errorContainer : scheme.surfaceContainerHighest);
    painter->drawRoundedRect(chip, kTagHeight / 2.0, kTagHeight / 2.0);
    painter->setFont(chipFont);
    painter->setPen(content.frozen ? scheme.onErrorContainer : scheme.onSurfaceVariant);
    painter->drawText(chip, Qt::AlignCenter, content.statusText);

    const int textLeft = inner.left() + 24 + 12;
    // The title ends 8 before the chip. With inner running from 0 to 299 and a chip of 60, the
    // chip starts at 240, the text at 36, and 240 - 8 - 36 = 204 - 8 = 196 remain.
    const int textWidthAvailable = int(chip.left()) - 8 - textLeft;
    // Set before the title is shortened, because the metrics are taken from the painter's current
    // font and bold text is wider.
    painter->setFont(boldFont(font));
    painter->setPen(scheme.onSurface);
    const QRect titleBox(textLeft, y, textWidthAvailable, kLineHeight);
    painter->drawText(titleBox,
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(painter->font())
                          .elidedText(content.title, Qt::ElideRight, textWidthAvailable));
    if (!content.role.isEmpty()) {
        painter->setFont(smallFont(font));
        painter->setPen(scheme.onSurfaceVariant);
        painter->drawText(QRect(textLeft, y + kLineHeight, textWidthAvailable, kLineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          content.role);
    }
    // The same step as in infoRect(), which must find the usage rows at this height.
    y += kHeaderHeight + kGap;

    // Usage rows.
    for (const MemberQuotaCardContent::Usage *row : {&content.llm, &content.compute}) {
        int titleLeft = inner.left();
        // Just a row with an explanation has the mark; its title moves right by 16 + 6 = 22 to
        // make room.
        if (!row->explanation.isEmpty()) {
            const QRectF info(inner.left(), y + 2, kInfoSize, kInfoSize);
            painter->setPen(QPen(scheme.onSurfaceVariant, 1.2));
            painter->setBrush(Qt::NoBrush);
            // Drawn 1 inside the box so that the outline does not leave the 16 pixels that
            // infoRect() reports.
            painter->drawEllipse(info.adjusted(1, 1, -1, -1));
            painter->setFont(smallFont(font));
            painter->drawText(info, Qt::AlignCenter, u"i"_s);
            titleLeft += kInfoSize + 6;
        }
        painter->setFont(smallFont(font));
        painter->setPen(scheme.onSurfaceVariant);
        painter->drawText(QRect(titleLeft, y, inner.right() - titleLeft, kLineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          row->title);
        painter->setFont(font);
        painter->setPen(scheme.onSurface);
        painter->drawText(QRect(inner.left(), y + kLineHeight, inner.width(), kLineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          row->amounts);
        // Title and amounts take 20 each, so the bar starts at y + 46. Texts beside it start 6
        // higher, at y + 40, as a third line.
        const int barTop = y + 2 * kLineHeight + 6;
        // Without a percentage there is no track at all, and the dash stands where the bar would
        // begin.
        if (!row->fraction) {
            painter->drawText(QRect(inner.left(), barTop - 6, inner.width(), kLineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              row->percentText);
        } else {
            // Measured on a fixed sample instead of the actual text, so the tracks of both rows
            // end at the same place. With 400 inside and a sample of 34, the track is 358 wide and
            // the text runs from 366 to 400.
            const int pctWidth = textWidth(font, u"000%"_s) + 8;
            const QRectF track(inner.left(), barTop, inner.width() - pctWidth, kBarHeight);
            painter->setPen(Qt::NoPen);
            painter->setBrush(scheme.surfaceContainerHighest);
            painter->drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
            if (*row->fraction > 0) {
                QRectF fill = track;
                // At least as wide as the bar is high, so that the rounded ends keep their shape:
                // 1% of 358 would be under 4 pixels. A fraction of zero draws no fill.
                fill.setWidth(std::max<qreal>(kBarHeight, track.width() * *row->fraction));
                painter->setBrush(toneColor(scheme, row->tone));
                painter->drawRoundedRect(fill, kBarHeight / 2.0, kBarHeight / 2.0);
            }
            painter->setPen(scheme.onSurface);
            painter->drawText(QRectF(track.right() + 8, barTop - 6, pctWidth - 8, kLineHeight),
                              Qt::AlignRight | Qt::AlignVCenter,
                              row->percentText);
        }
        y += kUsageHeight + kGap;
    }

    // Tags, wrapping.
    if (!content.tags.isEmpty()) {
        painter->setFont(chipFont);
        int x = inner.left();
        for (const QString &tag : content.tags) {
            const int width = textWidth(chipFont, tag) + 2 * kChipPaddingX;
            // The test against the left edge keeps a chip wider than the card on its line instead
            // of moving it to a new one.
            if (x > inner.left() && x + width > inner.right()) {
                x = inner.left();
                y += kTagHeight + kTagGap;
            }
            const QRectF box(x, y, width, kTagHeight);
            painter->setPen(QPen(scheme.outlineVariant, 1));
            painter->setBrush(scheme.surfaceContainerLow);
            // The half pixel puts the one pixel outline on pixel centres, which keeps it sharp
            // under antialiasing and inside the box.
            painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            painter->setPen(scheme.onSurfaceVariant);
            painter->drawText(box, Qt::AlignCenter, tag);
            x += width + kTagGap;
        }
    }

    // The two text buttons.
    painter->setFont(font);
    for (Button button : {Button::activity, Button::edit}) {
        // Taken from the row's rectangle, just as editorEvent() does, so the labels are painted
        // exactly where clicks are looked for.
        const QRect box = buttonRect(option.rect, index, button);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(scheme.primary);
        painter->drawText(box,
                          Qt::AlignCenter,
                          button == Button::edit ? content.editLabel : content.activityLabel);
    }
    painter->restore();
}

bool MemberQuotaCardDelegate::editorEvent(QEvent *event,
                                          QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    // The type is checked first because the static_cast below is valid for mouse events alone.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            for (Button button : {Button::activity, Button::edit}) {
                if (buttonRect(option.rect, index, button).contains(mouse->position().toPoint())) {
                    Q_EMIT buttonClicked(index, button);
                    // True marks the release as handled, so the base class does not see a click on
                    // a button. Other buttons, places and events go on to it.
                    return true;
                }
            }
        }
    }
    return OrgCardDelegate::editorEvent(event, model, option, index);
}

bool MemberQuotaCardDelegate::helpEvent(QHelpEvent *event,
                                        QAbstractItemView *view,
                                        const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip &&
        infoRect(cardRect(option.rect)).adjusted(-4, -4, 4, 4).contains(event->pos())) {
        // The content is built just for a hit, and the explanation is that of the compute row, the
        // one infoRect() points at.
        QToolTip::showText(event->globalPos(), contentOf(index).compute.explanation, view);
        return true;
    }
    return OrgCardDelegate::helpEvent(event, view, option, index);
}
