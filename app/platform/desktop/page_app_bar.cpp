/*
 * Lays out and paints a page's top bar: a leading widget or an implied back button, a title and
 * trailing actions. The setters store their value and, where positions depend on it, call
 * relayout, which places the children by hand; a resize does the same. Values left unset are
 * resolved during that pass by small query methods, so the defaults follow the leading widget and
 * the lifted state. The back button only emits backRequested; leaving the page is up to the
 * receiver.
 */
#include "platform/desktop/page_app_bar.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/compact_back_button.h"

#include <QLabel>
#include <QPainter>

PageAppBar::PageAppBar(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title, this)), m_impliedBack(new CompactBackButton(this))
{
    setObjectName(QStringLiteral("page-app-bar"));
    m_title->setObjectName(QStringLiteral("page-app-bar-title"));
    m_title->setFont(ThemeScope::of(this).textTheme.titleMedium.font());
    // The button is created once and kept; relayout decides when it shows.
    m_impliedBack->hide();
    connect(m_impliedBack, &QAbstractButton::clicked, this, &PageAppBar::backRequested);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

void PageAppBar::setTitle(const QString &title)
{
    m_title->setText(title);
    relayout();
}

QString PageAppBar::title() const
{
    return m_title->text();
}

void PageAppBar::setLeading(QWidget *leading)
{
    // The bar owns its leading widget, so the previous one is deleted here. Passing null brings
    // back the implied button where that is allowed.
    delete m_leading;
    m_leading = leading;
    if (leading) {
        // Reparenting hides a widget; one set on a shown bar must appear.
        leading->setParent(this);
        leading->show();
    }
    relayout();
}

void PageAppBar::addAction(QWidget *action)
{
    action->setParent(this);
    action->show();
    m_actions.append(action);
    relayout();
}

void PageAppBar::setBackgroundColor(std::optional<QColor> color)
{
    m_background = color;
    // A colour moves no child, so a repaint is enough. Without a colour, paintEvent falls back to
    // the theme's surface.
    QWidget::update();
}

void PageAppBar::setCenterTitle(std::optional<bool> center)
{
    m_centerTitle = center;
    relayout();
}

void PageAppBar::setTitleSpacing(std::optional<int> spacing)
{
    m_titleSpacing = spacing;
    relayout();
}

void PageAppBar::setLeadingWidth(std::optional<int> width)
{
    m_leadingWidth = width;
    relayout();
}

void PageAppBar::setAutomaticallyImplyLeading(bool imply)
{
    m_implyLeading = imply;
    relayout();
}

void PageAppBar::setLifted(bool lifted)
{
    m_lifted = lifted;
    // The height must change before relayout, which centres the children in height().
    setFixedHeight(lifted ? kLiftedHeight : kHeight);
    relayout();
}

void PageAppBar::setCanDismiss(bool canDismiss)
{
    m_canDismiss = canDismiss;
    relayout();
}

bool PageAppBar::usesImpliedBack() const
{
    // A leading widget that was set wins over the button; without one, the bar must both imply a
    // button and be able to dismiss.
    return !m_leading && m_implyLeading && m_canDismiss;
}

bool PageAppBar::hasLeading() const
{
    return m_leading || usesImpliedBack();
}

bool PageAppBar::isTitleCentered() const
{
    // Left unset, the title is centred only when nothing stands before it.
    return m_centerTitle.value_or(!hasLeading());
}

int PageAppBar::effectiveTitleSpacing() const
{
    // An explicit value wins, then the lifted bar's own value, then the default.
    // effectiveLeadingWidth keeps the same order, but its lifted case asks for the implied button
    // and not just any leading widget.
    if (m_titleSpacing)
        return *m_titleSpacing;
    if (m_lifted && hasLeading())
        return VantleToken::kPaddingS;
    return kDefaultTitleSpacing;
}

int PageAppBar::effectiveLeadingWidth() const
{
    if (m_leadingWidth)
        return *m_leadingWidth;
    if (m_lifted && usesImpliedBack())
        return m_impliedBack->width();
    return kDefaultLeadingWidth;
}

QSize PageAppBar::sizeHint() const
{
    return {QWidget::sizeHint().width(), m_lifted ? kLiftedHeight : kHeight};
}

void PageAppBar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_background.value_or(ThemeScope::of(this).scheme.surface));
}

void PageAppBar::resizeEvent(QResizeEvent *)
{
    relayout();
}

//  | leading (leadingWidth) | titleSpacing | title ...      | 8 | action | 8 | action | 8 |
void PageAppBar::relayout()
{
    const int barHeight = height();
    const bool implied = usesImpliedBack();
    m_impliedBack->setVisible(implied);
    // implied is false whenever m_leading is set, so the two never share the slot.
    QWidget *leading = m_leading ? m_leading.data() : (implied ? m_impliedBack : nullptr);
    int left = 0;
    if (leading) {
        const int slot = effectiveLeadingWidth();
        // The widget is cut down to the slot if need be and centred in it: a hint 40 wide in a
        // slot of 56 lands at x 8.
        const QSize size = leading->sizeHint().boundedTo(QSize(slot, barHeight));
        leading->setGeometry((slot - size.width()) / 2,
                             (barHeight - size.height()) / 2,
                             size.width(),
                             size.height());
        left = slot;
    }
    int right = width() - VantleToken::kPaddingS;
    // Goes from the last action to the first, so the last one added sits at the right edge. In a
    // bar 400 wide with gaps of 8, two actions 40 wide land at 352 and 304, and right ends at 296,
    // one gap before them.
    for (auto it = m_actions.crbegin(); it != m_actions.crend(); ++it) {
        QWidget *action = *it;
        if (!action)
            continue;
        // A fixed-size action keeps its size: placing it by its hint alone pushed it past the edge.
        const QSize size = action->sizeHint()
                               .expandedTo(action->minimumSize())
                               .boundedTo(action->maximumSize())
                               .boundedTo(QSize(width(), barHeight));
        right -= size.width();
        action->setGeometry(right, (barHeight - size.height()) / 2, size.width(), size.height());
        right -= VantleToken::kPaddingS;
    }
    const int titleLeft = left + effectiveTitleSpacing();
    const int titleWidth = qMax(0, right - titleLeft);
    // The label is no wider than its text, so moving the label is what centres the title.
    const int textWidth = qMin(titleWidth, m_title->sizeHint().width());
    // Centred on the whole bar, then pushed back into the free space. With a bar of 400 and free
    // space from 72 to 296, a text 100 wide sits at 150, but one 200 wide would start at 100 and
    // is moved to 96 to clear the actions.
    const int x =
        isTitleCentered()
            // A bar narrower than its controls leaves the title no room at all.
            ? qBound(titleLeft, (width() - textWidth) / 2, qMax(titleLeft, right - textWidth))
            : titleLeft;
    m_title->setGeometry(x, 0, textWidth, barHeight);
}
