/*
 * Draws one audit event as a card and tells the view how tall that card is. sizeHint() and paint()
 * work out the same vertical layout separately, one as a sum and the other by moving y down line
 * by line, so a change to a height or gap in one must be made in the other. Both read the event
 * from the model through EventRole.
 */
#include "features/account/org_audit_event_delegate.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "features/account/org_audit_event_model.h"

#include <QAbstractItemView>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// One mark per action: a letter on a disc in the action's colour role.
QString markOf(OrgAuditAction action)
{
    // There is no default label, so compilers that check enum switches can point out an action
    // added later without a mark. Such a value would get the "?" below, as unknown does.
    switch (action) {
    case OrgAuditAction::quotaSet:
        return u"Q"_s;
    case OrgAuditAction::memberFreeze:
        return u"F"_s;
    case OrgAuditAction::memberRoleChange:
        return u"R"_s;
    case OrgAuditAction::memberRemove:
        return u"−"_s;
    case OrgAuditAction::memberInvite:
        return u"+"_s;
    case OrgAuditAction::memberAccept:
        return u"✓"_s;
    case OrgAuditAction::memberTag:
        return u"#"_s;
    case OrgAuditAction::unknown:
        break;
    }
    return u"?"_s;
}

} // namespace

OrgAuditEventDelegate::OrgAuditEventDelegate(QAbstractItemView *view) : OrgCardDelegate(view)
{}

OrgAuditFormat::Card OrgAuditEventDelegate::cardOf(const QModelIndex &index) const
{
    const OrgAuditEvent event = index.data(OrgAuditEventModel::EventRole).value<OrgAuditEvent>();
    return OrgAuditFormat::card(strings(m_view), event);
}

QSize OrgAuditEventDelegate::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const int width = rowWidth(option);
    // Only the count of change lines matters here; a full card is built when painting.
    const OrgAuditEvent event = index.data(OrgAuditEventModel::EventRole).value<OrgAuditEvent>();
    // At least one line is reserved even when no key differs between before and after.
    const qsizetype changes =
        std::max<qsizetype>(1, OrgAuditFormat::changedKeys(event.before, event.after).size());
    // The fixed parts are 28 + 22 + 8 + 40 + 8 = 106, and each change adds 26. One change gives
    // 132 and three give 184.
    const int height = 2 * kPadding + kTitleHeight + 8 + 2 * kLineHeight +
                       int(changes) * (kLineHeight + 6) + kCardGap;
    return {width, height};
}

void OrgAuditEventDelegate::paint(QPainter *painter,
                                  const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(m_view);
    const VantleColorScheme &scheme = theme.scheme;
    const OrgAuditEvent event = index.data(OrgAuditEventModel::EventRole).value<OrgAuditEvent>();
    const OrgAuditFormat::Card card = OrgAuditFormat::card(strings(m_view), event);
    // The gap to the next card is part of the row's height, so it is cut off the bottom here and
    // left unpainted.
    const QRect box = option.rect.adjusted(0, 0, 0, -kCardGap);
    // The view uses one painter for its rows; the matching restore() at the end keeps this card's
    // pen, font and brush from leaking into the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintCard(painter, box, option.state & QStyle::State_HasFocus);

    const QRect inner = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    QFont font = option.font;
    int y = inner.top();
    // An 18 pixel disc placed 2 pixels down sits centred in the 22 pixel title line.
    const QRectF mark(inner.left(), y + 2, kIconSize, kIconSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(scheme.secondaryContainer);
    painter->drawEllipse(mark);
    QFont markFont = scaledFont(font, 0.75);
    markFont.setBold(true);
    painter->setFont(markFont);
    painter->setPen(scheme.onSecondaryContainer);
    painter->drawText(mark, Qt::AlignCenter, markOf(event.action));

    const QFont small = scaledFont(font, 0.85);
    const int timeWidth = QFontMetrics(small).horizontalAdvance(card.time) + 4;
    painter->setFont(small);
    painter->setPen(scheme.onSurfaceVariant);
    // QRect::right() is left + width - 1, hence the + 1. With inner.right() at 313 and a timeWidth
    // of 70 the box starts at 244 and ends exactly at 313.
    painter->drawText(QRect(inner.right() - timeWidth + 1, y, timeWidth, kTitleHeight),
                      Qt::AlignRight | Qt::AlignVCenter,
                      card.time);
    QFont title = font;
    title.setBold(true);
    painter->setFont(title);
    painter->setPen(scheme.onSurface);
    const int titleLeft = inner.left() + kIconSize + 8;
    // The time is measured first and the title gets what remains: with inner from 14 to 313 and a
    // time 70 wide, titleLeft is 40 and the width 313 - 70 - 8 - 40 = 195. In a very narrow row
    // this can go negative, so the eliding width is held at 0 or more.
    const int titleWidth = inner.right() - timeWidth - 8 - titleLeft;
    painter->drawText(
        QRect(titleLeft, y, titleWidth, kTitleHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(title).elidedText(card.title, Qt::ElideRight, std::max(0, titleWidth)));
    y += kTitleHeight + 8;

    painter->setFont(font);
    const QFontMetrics metrics(font);
    for (const QString &line : {card.actor, card.target}) {
        painter->drawText(QRect(inner.left(), y, inner.width(), kLineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(line, Qt::ElideRight, inner.width()));
        y += kLineHeight;
    }
    // The change lines use the weaker colour when the card reports no change.
    painter->setPen(card.changed ? scheme.onSurface : scheme.onSurfaceVariant);
    for (const QString &line : card.changes) {
        // The 6 pixels go above each change line, matching the kLineHeight + 6 per change in
        // sizeHint().
        y += 6;
        painter->drawText(QRect(inner.left(), y, inner.width(), kLineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(line, Qt::ElideRight, inner.width()));
        y += kLineHeight;
    }
    painter->restore();
}
