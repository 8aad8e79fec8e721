/*
 * Paints an icon and a title beside a real tool button, and reports clicks without acting on them.
 * A click on the row or the button emits toggleRequested(); the state changes only when
 * setExpanded() is called, which then renews the chevron and its texts through refresh(). The
 * title is not in the layout, so the size hints add up the row's parts by hand, in step with
 * paintEvent().
 */
#include "platform/controls/collapsible_history_header.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/control_icons.h"
#include "platform/platform_texts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kLeadingIconSize = VantleScale::kSpace20;
constexpr int kToggleIconSize = VantleScale::kSpace24;
// Between the leading icon and the title, and between the title and the button.
constexpr int kGap = kPaddingL;

} // namespace

CollapsibleHistoryHeader::CollapsibleHistoryHeader(QWidget *parent)
    : QWidget(parent), m_toggle(new QToolButton(this))
{
    setAttribute(Qt::WA_Hover);
    m_toggle->setIconSize(QSize(kToggleIconSize, kToggleIconSize));
    m_toggle->setAutoRaise(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Pushes the button to the right edge. The space left open is where paintEvent() draws the
    // icon and the title.
    layout->addStretch();
    layout->addWidget(m_toggle, 0, Qt::AlignVCenter);
    // The button accepts its own mouse events, so a click on it does not also reach the row's
    // handlers and ask for two toggles.
    connect(m_toggle, &QToolButton::clicked, this, &CollapsibleHistoryHeader::toggleRequested);
    refresh();
}

void CollapsibleHistoryHeader::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void CollapsibleHistoryHeader::setExpanded(bool expanded)
{
    // Stores the new state and compares the old one in a single step, so the icon is rebuilt only
    // on a real change.
    if (std::exchange(m_expanded, expanded) != expanded)
        refresh();
}

void CollapsibleHistoryHeader::setToggleKey(const QString &key)
{
    // The key becomes the button's object name, by which findChild and style sheets can reach it.
    m_toggle->setObjectName(key);
}

void CollapsibleHistoryHeader::refresh()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const PlatformTexts texts = PlatformTexts::of(this);
    // The text names what a click will do, not the present state: an expanded list offers to
    // collapse.
    const QString tip = m_expanded ? texts.collapseHistoryTooltip() : texts.expandHistoryTooltip();
    m_toggle->setToolTip(tip);
    m_toggle->setAccessibleName(tip);
    // The icon is made with the colours and pixel ratio of this moment, unlike the row, which
    // reads the theme at each paint. A change in either shows on the button only after another
    // refresh().
    m_toggle->setIcon(ControlIcons::icon(m_expanded ? ControlIcons::Glyph::chevronUp
                                                    : ControlIcons::Glyph::chevronDown,
                                         kToggleIconSize,
                                         theme.components.iconButton.foreground,
                                         theme.colors.textDisabled,
                                         devicePixelRatioF()));
    update();
}

QSize CollapsibleHistoryHeader::sizeHint() const
{
    const VantleTextStyle &style = ThemeScope::of(this).textTheme.titleMedium;
    const QFontMetrics metrics(style.font(VantleTextScaleBoundary::of(this)));
    // Larger text can make the row taller, but it does not fall below the control height or the
    // button's own height.
    const int height = std::max({kControlHeight,
                                 m_toggle->sizeHint().height(),
                                 qCeil(style.lineHeightPixels(VantleTextScaleBoundary::of(this)))});
    // A title 100 wide beside a button 32 wide asks for 20 + 16 + 100 + 16 + 32 = 184.
    return {kLeadingIconSize + kGap + metrics.horizontalAdvance(m_title) + kGap +
                m_toggle->sizeHint().width(),
            height};
}

QSize CollapsibleHistoryHeader::minimumSizeHint() const
{
    // The title counts for nothing here because paintEvent() can elide it; the icon, both gaps and
    // the button remain.
    return {kLeadingIconSize + 2 * kGap + m_toggle->sizeHint().width(), sizeHint().height()};
}

// +----+----+---------------------------+----+--------+
// | 20 | 16 | title (title medium)      | 16 | toggle |
// +----+----+---------------------------+----+--------+
// No padding of its own: the row sits flush with the list below it.
void CollapsibleHistoryHeader::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted before the icon and the title so that it lies beneath them. Pressed wins over
    // hovered.
    if (m_hovered || m_pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_pressed ? theme.colors.pressedOverlay : theme.colors.hoverOverlay);
        painter.drawRoundedRect(
            QRectF(rect()), theme.components.listRow.radius, theme.components.listRow.radius);
    }

    const QRectF iconBox(
        0, (height() - kLeadingIconSize) / 2.0, kLeadingIconSize, kLeadingIconSize);
    ControlIcons::paint(
        painter, ControlIcons::Glyph::history, iconBox, theme.components.listRow.iconColor);

    const VantleTextStyle &style = theme.textTheme.titleMedium;
    painter.setFont(style.font(scale));
    painter.setPen(theme.components.listRow.textColor);
    const qreal left = iconBox.right() + kGap;
    // The title ends one gap before the button's actual position: with the button at 200 and left
    // at 36, it gets 200 - 16 - 36 = 148. In a very narrow row the difference turns negative,
    // hence the floor of zero.
    const QRectF titleBox(left, 0, std::max<qreal>(0, m_toggle->x() - kGap - left), height());
    painter.drawText(
        titleBox,
        Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(m_title, Qt::ElideRight, int(titleBox.width())));
}

void CollapsibleHistoryHeader::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to the base class, which ignores the event so that a parent can have it. A
    // left press stays accepted, and that is what brings the matching release here even if the
    // pointer has left the row.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
}

void CollapsibleHistoryHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts only after a press that began on this row.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the signal goes out, so a handler finds the row already at rest.
    m_pressed = false;
    update();
    // Letting go outside the row cancels the click.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT toggleRequested();
}

void CollapsibleHistoryHeader::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void CollapsibleHistoryHeader::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}
