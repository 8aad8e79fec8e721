/*
 * Paints one row of the navigation column straight from the last Look it was given, without child
 * widgets. setLook() stores that state and sets focus, mouse handling and accessible name to suit
 * its kind; sizeHint() and paintEvent() then read it back. Painting runs as a chain of early
 * returns: divider, heading, then the frame and icon that entries and the toggle share, and last
 * the label and count of an expanded entry. Colours and fonts come from the theme at paint time,
 * so none are stored here.
 */
#include "features/studio/tavvi/tavvi_navigation_entry.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/lucide_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPadding = 10;
constexpr int kGap = 10;
constexpr int kRadius = 8;

} // namespace

TavviNavigationEntry::TavviNavigationEntry(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint on enter and leave, which the underMouse() fill in paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
}

void TavviNavigationEntry::setLook(const Look &look)
{
    m_look = look;
    const bool interactive = look.kind == Kind::entry || look.kind == Kind::toggle;
    // "&" is shown, not taken as a mnemonic.
    setText(QString(look.label).replace(u'&', QStringLiteral("&&")));
    setToolTip(interactive ? look.label : QString());
    // Set both ways on every call, because the same widget may change from a heading to an entry
    // and must then rejoin the Tab order.
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    setAccessibleName(look.label);
    // The size hint depends on kind and collapsed, so the layout has to ask again.
    updateGeometry();
    update();
}

QSize TavviNavigationEntry::sizeHint() const
{
    switch (m_look.kind) {
    case Kind::heading:
        // A collapsed heading gives up its height, while dividers keep theirs.
        return {100, m_look.collapsed ? 0 : kHeadingHeight};
    case Kind::divider:
        return {100, kDividerHeight};
    default:
        return {100, kEntryHeight};
    }
}

// +--------------------------------------------+
// | pad | icon 18 | gap | label ...  | count | pad |   entry, 36 high, radius 8
// +--------------------------------------------+
void TavviNavigationEntry::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = rect();
    if (m_look.kind == Kind::divider) {
        painter.setPen(QPen(theme.scheme.outlineVariant, 1));
        const int y = box.center().y();
        painter.drawLine(QPoint(box.left() + 4, y), QPoint(box.right() - 4, y));
        return;
    }
    if (m_look.kind == Kind::heading) {
        if (m_look.collapsed)
            return;
        painter.setFont(theme.textTheme.labelSmall.font());
        painter.setPen(theme.scheme.onSurfaceVariant);
        painter.drawText(box.adjusted(kPadding, 0, -kPadding, 0),
                         Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                         m_look.label);
        return;
    }

    const QRectF frame = QRectF(box).adjusted(0.5, 2.5, -0.5, -2.5);
    QColor fill;
    // Selection wins over hover and focus. With neither, fill stays an invalid colour and no frame
    // is painted.
    if (m_look.selected)
        fill = theme.scheme.secondaryContainer;
    else if (isEnabled() && (underMouse() || hasFocus()))
        fill = theme.scheme.surfaceContainerHigh;
    if (fill.isValid()) {
        QPainterPath path;
        path.addRoundedRect(frame, kRadius, kRadius);
        painter.fillPath(path, fill);
    }
    QColor ink = m_look.selected ? theme.scheme.onSecondaryContainer : theme.scheme.onSurface;
    if (!isEnabled())
        ink.setAlphaF(0.38f);

    const bool centred = m_look.collapsed;
    QRectF icon(0, box.center().y() - kIconSize / 2.0 + 0.5, kIconSize, kIconSize);
    if (m_look.kind == Kind::toggle && !centred)
        icon.moveRight(box.right() - kPadding);
    else if (centred)
        icon.moveLeft(box.center().x() - kIconSize / 2.0 + 0.5);
    else
        icon.moveLeft(kPadding);
    // A badge takes precedence over the icon. Its box grows by 6 on both sides, from 18 to 30
    // wide, so that longer numbers fit while staying centred where the icon would be.
    if (!m_look.badge.isEmpty()) {
        QFont font = theme.textTheme.labelMedium.font();
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(icon.adjusted(-6, 0, 6, 0), Qt::AlignCenter, m_look.badge);
    } else if (m_look.icon) {
        LucideGlyphs::paint(painter, m_look.icon, icon, kIconSize - 2, ink);
    }
    if (centred || m_look.kind == Kind::toggle)
        return;

    QRectF text(icon.right() + kGap, box.top(), 0, box.height());
    text.setRight(box.right() - kPadding);
    painter.setFont(theme.textTheme.labelLarge.font());
    // The count is drawn first and its width taken from the label's space. In a row 200 wide the
    // text runs from 38 to 189; a count 14 wide moves the right edge to 165, so the label is
    // elided before it reaches the count.
    if (!m_look.count.isEmpty()) {
        const int width = painter.fontMetrics().horizontalAdvance(m_look.count);
        painter.setPen(theme.scheme.onSurfaceVariant);
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, m_look.count);
        text.setRight(text.right() - width - kGap);
    }
    painter.setPen(ink);
    const QString elided =
        painter.fontMetrics().elidedText(m_look.label, Qt::ElideRight, int(text.width()));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
}
