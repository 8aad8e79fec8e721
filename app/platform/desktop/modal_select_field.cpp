/*
 * Shows one chosen option as a form field or a pill and runs its menu from opening to closing.
 * Setters that affect the look call refresh, which derives the accessible name, enabled state and
 * size policy from all fields together, so they can come in any order. A click, a key or a screen
 * reader's press leads to toggleMenu. openMenu pushes a popover route, and followMenu waits for
 * that route to end and is the one place that resets the open state. A choice goes to the
 * callback; the shown value changes only when setValue is called.
 */
#include "platform/desktop/modal_select_field.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "platform/controls/control_icons.h"
#include "platform/desktop/desktop_popover_route.h"
#include "platform/desktop/desktop_popover_scope.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/platform_texts.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// Screen readers announce the field as a button that opens the menu; their press does what a
// click does.
class ModalSelectFieldAccessible : public QAccessibleWidget
{
public:
    explicit ModalSelectFieldAccessible(ModalSelectField *field)
        : QAccessibleWidget(field, QAccessible::Button)
    {}

    // Press is offered only while it could open the menu, and is listed ahead of the base class's
    // actions.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (field()->isInteractive())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &action) override
    {
        // No test is needed here, because openMenu turns away a field that is not interactive.
        if (action == pressAction())
            field()->toggleMenu();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    ModalSelectField *field() const { return static_cast<ModalSelectField *>(widget()); }
};

// Qt calls this with class names of objects that need an interface. Null means the object is not
// handled here and lets Qt look further.
QAccessibleInterface *accessibleSelectField(const QString &key, QObject *object)
{
    auto *field = key == "ModalSelectField"_L1 ? qobject_cast<ModalSelectField *>(object) : nullptr;
    return field ? new ModalSelectFieldAccessible(field) : nullptr;
}

void installAccessibleFactory()
{
    // The function-local static runs the lambda once, when the first field is created.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleSelectField);
        return true;
    }();
    Q_UNUSED(installed);
}

qreal textWidth(const VantleTextStyle &style, qreal scale, const QString &text)
{
    return QFontMetricsF(style.font(scale)).horizontalAdvance(text);
}

} // namespace

ModalSelectField::ModalSelectField(QWidget *parent) : QWidget(parent)
{
    installAccessibleFactory();
    setObjectName(u"modal-select-field"_s);
    setAttribute(Qt::WA_Hover);
    // A press on the field anchors whatever it opens.
    DesktopPopoverScope::markTapTarget(this);
    // With no options and no callback yet, the field starts disabled and without keyboard focus.
    refresh();
}

// The callback is not called. A value that matches no option is kept but shown as no choice, so
// the value may be set before the options.
void ModalSelectField::setValue(const QVariant &value)
{
    m_value = value;
    refresh();
}

void ModalSelectField::setLabel(const QString &label)
{
    m_label = label;
    refresh();
}

void ModalSelectField::setOptions(const QList<ModalSelectOption> &options)
{
    m_options = options;
    refresh();
}

void ModalSelectField::setOnChanged(OnChanged onChanged)
{
    m_onChanged = std::move(onChanged);
    refresh();
}

void ModalSelectField::setOptionsKey(const QString &key)
{
    // Read only when a menu is built, so nothing needs refreshing and an open menu keeps the name
    // it has.
    m_optionsKey = key;
}

void ModalSelectField::setPrefixIcon(const QIcon &icon)
{
    m_prefixIcon = icon;
    refresh();
}

void ModalSelectField::setDense(bool dense)
{
    m_dense = dense;
    refresh();
}

void ModalSelectField::setSearchable(bool searchable)
{
    // Like the options key, this takes effect at the next opening.
    m_searchable = searchable;
}

void ModalSelectField::setCompactWidth(std::optional<qreal> width)
{
    m_compactWidth = width;
    refresh();
}

void ModalSelectField::setCompactStyle(std::optional<ModalSelectCompactStyle> style)
{
    m_compactStyle = style;
    refresh();
}

bool ModalSelectField::isInteractive() const
{
    return bool(m_onChanged) && !m_options.isEmpty();
}

std::optional<int> ModalSelectField::chosenIndex() const
{
    // Two invalid QVariants compare equal, so without this test an option with an invalid value
    // would count as chosen when there is no value.
    if (!m_value.isValid())
        return std::nullopt;
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).value == m_value)
            return i;
    }
    return std::nullopt;
}

ModalSelectMenu *ModalSelectField::menu() const
{
    return m_menu;
}

// Empty when nothing is chosen, but also when the chosen option's label is empty; callers here
// treat both as no choice.
QString ModalSelectField::chosenLabel() const
{
    const std::optional<int> chosen = chosenIndex();
    return chosen ? m_options.at(*chosen).label : QString();
}

void ModalSelectField::refresh()
{
    const QString chosen = chosenLabel();
    // With label "Sort" and choice "Name", screen readers get "Sort: Name"; without a choice just
    // "Sort".
    setAccessibleName(chosen.isEmpty() ? m_label : m_label + u": "_s + chosen);
    // A pill with a choice no longer shows the field's label, so the tooltip carries it.
    setToolTip(isCompact() ? m_label : QString());
    setEnabled(isInteractive());
    setFocusPolicy(isInteractive() ? Qt::StrongFocus : Qt::NoFocus);
    setSizePolicy(isCompact() ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The size hint depends on label, options, choice and style, so the parent layout has to ask
    // for it again.
    updateGeometry();
    update();
}

void ModalSelectField::toggleMenu()
{
    if (m_menuOpen)
        closeMenu();
    else
        openMenu();
}

void ModalSelectField::openMenu()
{
    AppNavigator *navigator = AppNavigator::rootOf(this);
    // Asking for the menu is quietly ignored when there is nothing to choose, a menu is already
    // open, or no navigator can show it.
    if (!isInteractive() || m_menuOpen || !navigator)
        return;
    // Focus comes back here when the menu closes.
    setFocus(Qt::OtherFocusReason);

    const VantleAppTheme &theme = ThemeScope::of(this);
    // The menu gets the state as it is now; the setters do not pass later changes on to an open
    // menu.
    ModalSelectMenu::Setup setup;
    setup.label = m_label;
    setup.options = m_options;
    setup.chosen = chosenIndex();
    setup.searchable = m_searchable;
    setup.searchText = m_searchText;
    setup.searchHint = PlatformTexts::of(this).selectSearchHint();
    setup.optionsKey = m_optionsKey;
    setup.size = ModalSelectMenu::menuSize(navigator->size(), m_compactWidth);
    setup.padding = DesktopPopoverPanelStyle::menu(theme).padding;
    auto *menu = new ModalSelectMenu(setup);
    connect(menu, &ModalSelectMenu::searchTextChanged, this, [this](const QString &search) {
        // Kept in the field so that searchText can report it while the menu is open.
        m_searchText = search;
    });
    connect(menu, &ModalSelectMenu::optionChosen, this, [this](const QVariant &value) {
        choose(value);
    });

    DesktopPopoverOptions options;
    options.anchor = this;
    options.gap = kMenuGap;
    // Menus may reach the window's edges; only the width is clamped to the window.
    options.insetPadding = 0;
    options.panelStyle = &DesktopPopoverPanelStyle::menu;
    options.name = u"modal-select-menu"_s;
    AppRoute route = desktopPopoverRoute(navigator, this, menu, options);
    // Set before the push: if the route ended at once, followMenu would clear these, and assigning
    // them afterwards would leave the field marked open without a menu.
    m_menu = menu;
    m_menuRoute = route.widget;
    m_menuOpen = true;
    QCoro::Task<AppNavigator::Result> closed = navigator->push(route);
    runDetached(followMenu(std::move(closed)), u"select menu"_s);
}

// Takes the task by value so that it lives as long as this coroutine. The route's result is not
// used: a choice arrives through optionChosen, and a dismissal needs only the reset below.
QCoro::Task<> ModalSelectField::followMenu(QCoro::Task<AppNavigator::Result> closed)
{
    const QPointer<ModalSelectField> self = this;
    co_await std::move(closed);
    // The field may be destroyed while its menu is open; its members must not be touched then.
    if (!self)
        co_return;
    m_menuOpen = false;
    m_menu = nullptr;
    m_menuRoute = nullptr;
    // The next opening shows every option.
    m_searchText.clear();
    // The form field draws its focused border while the menu is open, so closing needs a repaint.
    update();
}

void ModalSelectField::closeMenu()
{
    AppNavigator *navigator = AppNavigator::rootOf(this);
    // pop removes whatever route is on top, so it is called only when that is the menu; otherwise
    // it would close a page opened above it. The open state is left to followMenu.
    if (navigator && m_menuRoute && navigator->isCurrent(m_menuRoute))
        navigator->pop();
}

void ModalSelectField::choose(const QVariant &value)
{
    // The callback or the options may have been taken away while the menu was open.
    if (!isInteractive())
        return;
    // The callback may delete this field or set another callback. The guard detects the first, and
    // the local copy keeps the running function alive in both cases.
    const QPointer<ModalSelectField> self = this;
    const OnChanged onChanged = m_onChanged;
    // m_value is left alone: whoever handles the change calls setValue if the choice is to be
    // shown.
    onChanged(value);
    if (self)
        closeMenu();
}

// Built anew for each use, so no cached style can go stale when the theme or compact style
// changes.
ModalSelectFieldStyle ModalSelectField::fieldStyle() const
{
    return ModalSelectFieldStyle::standard(ThemeScope::of(this)).mergedWith(m_compactStyle);
}

QSize ModalSelectField::sizeHint() const
{
    const ModalSelectFieldStyle style = fieldStyle();
    const qreal scale = VantleTextScaleBoundary::of(this);
    if (isCompact()) {
        // The pill is sized for its current text alone, so its width follows the choice.
        const QString text = chosenLabel().isEmpty() ? m_label : chosenLabel();
        const qreal width = 2 * style.pillPadding + textWidth(style.pillTextStyle, scale, text) +
                            style.pillGap + style.pillIconSize;
        // With a gap of 6 and a least height of 38, a line of 20 gives 32 and the pill stays at
        // 38, while a line of 28 gives 40 and the pill grows.
        const qreal height = style.pillTextStyle.lineHeightPixels(scale) + 2 * style.pillGap;
        return {qCeil(width), qMax(style.pillMinHeight, qCeil(height))};
    }
    // Room is made for the widest of the label and all options, so the form field's hint does not
    // change with the choice.
    qreal text = textWidth(style.textStyle, scale, m_label);
    for (const ModalSelectOption &option : m_options)
        text = qMax(text, textWidth(style.textStyle, scale, option.label));
    // With padding 12, icon 24 and a text of 100, this is 24 + 100 + 12 + 24 = 160; a prefix icon
    // adds 36 and makes it 196.
    qreal width = 2 * style.padding + text + style.padding + style.iconSize;
    if (!m_prefixIcon.isNull())
        width += style.iconSize + style.padding;
    return {qCeil(width), m_dense ? style.denseHeight : style.height};
}

QSize ModalSelectField::minimumSizeHint() const
{
    const ModalSelectFieldStyle style = fieldStyle();
    const QSize hint = sizeHint();
    // Everything but the text, which is elided when space runs out: 20 + 6 + 16 = 42 for a pill
    // with padding 10, 36 + 24 = 60 for a form field with padding 12.
    const int least = isCompact() ? 2 * style.pillPadding + style.pillGap + style.pillIconSize
                                  : 3 * style.padding + style.iconSize;
    return {qMin(hint.width(), least), hint.height()};
}

void ModalSelectField::paintEvent(QPaintEvent *)
{
    const ModalSelectFieldStyle style = fieldStyle();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so it fades the whole control, icons and text included.
    if (!isEnabled())
        p.setOpacity(style.disabledOpacity);
    if (isCompact())
        paintPill(p, style);
    else
        paintFormField(p, style);
}

//      label (body small, floating once an option is chosen)
// +-- border, radius 4 ------------------------------------------+
// | 12 [prefix 24] 12  chosen label (body large)   12 [chevron 24] 12
// +--------------------------------------------------------------+  56, dense 48
void ModalSelectField::paintFormField(QPainter &p, const ModalSelectFieldStyle &style)
{
    const qreal scale = VantleTextScaleBoundary::of(this);
    const QString chosen = chosenLabel();
    const bool focused = hasFocus() || m_menuOpen;
    const qreal borderWidth = focused ? 2 : 1;
    const qreal floatingHeight = style.floatingLabelStyle.lineHeightPixels(scale);
    const bool floating = !m_dense && !chosen.isEmpty() && !m_label.isEmpty();
    // The box starts half a label height down, so a label 16 high, drawn from 0 to 16, sits across
    // an edge near 8. The space is kept without a choice too, so the box does not jump when one is
    // made.
    const qreal top = m_dense ? 0 : floatingHeight / 2;
    // A stroke is centred on its path; moving the path in by half the border width keeps the whole
    // line inside the widget.
    const QRectF box = QRectF(rect()).adjusted(
        borderWidth / 2, top + borderWidth / 2, -borderWidth / 2, -borderWidth / 2);

    if (m_hovered && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(style.hoverOverlay);
        p.drawRoundedRect(box, style.radius, style.radius);
    }

    QRectF floatingRect;
    if (floating) {
        const QFont font = style.floatingLabelStyle.font(scale);
        const qreal width = QFontMetricsF(font).horizontalAdvance(m_label);
        // The gap is 4 wider than the label on each side, and centring the text in it puts the
        // label's start at the box's padding.
        floatingRect = QRectF(box.left() + style.padding - 4, 0, width + 8, floatingHeight);
    }
    // The clip set below must apply to the border alone; restoring the painter lifts it before the
    // label is drawn into the gap.
    p.save();
    if (floating) {
        // The floating label cuts the top border.
        QPainterPath clip;
        clip.addRect(rect());
        QPainterPath gap;
        gap.addRect(floatingRect);
        p.setClipPath(clip.subtracted(gap));
    }
    p.setPen(QPen(focused ? style.focusBorder : style.border, borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, style.radius, style.radius);
    p.restore();

    if (floating) {
        p.setFont(style.floatingLabelStyle.font(scale));
        p.setPen(focused ? style.focusBorder : style.label);
        p.drawText(floatingRect, Qt::AlignCenter, m_label);
    }

    // The text gets what the icons leave. For a box from 0 to 200 with padding 12 and icons of 24,
    // the prefix takes 12 to 36, the chevron 164 to 188, and the text 48 to 152.
    QRectF content = box.adjusted(style.padding, 0, -style.padding, 0);
    if (!m_prefixIcon.isNull()) {
        const QRectF icon(content.left(),
                          box.center().y() - style.iconSize / 2.0,
                          style.iconSize,
                          style.iconSize);
        m_prefixIcon.paint(&p, icon.toAlignedRect());
        content.setLeft(icon.right() + style.padding);
    }
    const QRectF chevron(content.right() - style.iconSize,
                         box.center().y() - style.iconSize / 2.0,
                         style.iconSize,
                         style.iconSize);
    ControlIcons::paint(p, ControlIcons::Glyph::chevronDown, chevron, style.icon);
    content.setRight(chevron.left() - style.padding);

    // Without a choice the label rests inside the empty field (never in the dense look).
    const bool showsLabel = chosen.isEmpty() && !m_dense;
    const QString text = showsLabel ? m_label : chosen;
    const QFont font = style.textStyle.font(scale);
    p.setFont(font);
    p.setPen(showsLabel ? style.label : style.text);
    p.drawText(content,
               Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(text, Qt::ElideRight, content.width()));
}

// (  10  chosen label or field label (label large)  6  [chevron 16]  10  )  at least 38 high
void ModalSelectField::paintPill(QPainter &p, const ModalSelectFieldStyle &style)
{
    const qreal scale = VantleTextScaleBoundary::of(this);
    const QRectF pill = rect();
    const qreal radius = pill.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(style.pillBackground);
    p.drawRoundedRect(pill, radius, radius);
    if (m_hovered && isEnabled()) {
        p.setBrush(style.hoverOverlay);
        p.drawRoundedRect(pill, radius, radius);
    }
    if (hasFocus()) {
        p.setPen(QPen(style.focusRing, 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide, so the ring is moved in by 1 to stay inside the widget, and its
        // radius shrinks by 1 to follow the pill's curve.
        p.drawRoundedRect(pill.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }

    const QRectF content = pill.adjusted(style.pillPadding, 0, -style.pillPadding, 0);
    const QRectF chevron(content.right() - style.pillIconSize,
                         pill.center().y() - style.pillIconSize / 2.0,
                         style.pillIconSize,
                         style.pillIconSize);
    ControlIcons::paint(p, ControlIcons::Glyph::chevronDown, chevron, style.pillForeground);
    // For a pill 120 wide with padding 10, gap 6 and icon 16, the chevron spans 94 to 110 and the
    // text 10 to 88.
    const QRectF textRect(
        content.left(), pill.top(), chevron.left() - style.pillGap - content.left(), pill.height());
    const QString text = chosenLabel().isEmpty() ? m_label : chosenLabel();
    const QFont font = style.pillTextStyle.font(scale);
    p.setFont(font);
    p.setPen(style.pillForeground);
    p.drawText(textRect,
               Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(text, Qt::ElideRight, textRect.width()));
}

void ModalSelectField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The menu opens on release, not here, so the press can still be cancelled by moving off the
    // field.
    m_pressed = true;
    event->accept();
}

void ModalSelectField::mouseReleaseEvent(QMouseEvent *event)
{
    // Worked out before the flag is cleared. The press must have begun on this field and the
    // release must fall inside it.
    const bool clicked = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    if (clicked)
        toggleMenu();
}

void ModalSelectField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keypad's Enter carries KeypadModifier and counts as plain. Combinations such as
        // Ctrl+Return go on to the base class, leaving them to other handlers.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            toggleMenu();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ModalSelectField::enterEvent(QEnterEvent *event)
{
    // Both paint methods draw the hover overlay from this flag, and only while the field is
    // enabled.
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ModalSelectField::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}
