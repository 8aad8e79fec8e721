/*
 * Wires a callback to a fixed-size icon button and paints it by hand from the theme in force.
 * Clicking runs the callback but leaves the selection alone: the owner has to call setSelected,
 * which only stores the flag and schedules a repaint.
 */
#include "platform/desktop/desktop_rail_button.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>

DesktopRailButton::DesktopRailButton(const QIcon &icon,
                                     const QString &label,
                                     std::function<void()> action,
                                     bool selected,
                                     QWidget *parent)
    : QAbstractButton(parent), m_selected(selected), m_action(std::move(action))
{
    setIcon(icon);
    setToolTip(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    // The member is tested because the parameter has already been moved from. A button built
    // without an action stays disabled.
    setEnabled(bool(m_action));
    setMinimumSize(kSize, kSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void DesktopRailButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

//  +------48------+
//  |   +--22--+   |  the icon centred; the selected fill and the hover layer are the
//  |   | icon |   |  whole button with the medium radius
//  |   +------+   |
//  +--------------+
void DesktopRailButton::paintEvent(QPaintEvent *)
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_selected) {
        // A scheme may leave the container colour unset, and an invalid colour would not give the
        // intended fill.
        painter.setBrush(scheme.secondaryContainer.isValid() ? scheme.secondaryContainer
                                                             : scheme.secondary);
        // Selection takes precedence: a selected button shows no hover, focus or pressed layer.
        painter.drawRoundedRect(rect(), VantleToken::kRadiusM, VantleToken::kRadiusM);
    } else if (underMouse() || hasFocus() || isDown()) {
        QColor layer = scheme.onSurface;
        // Keyboard focus shares the hover strength, and holding the button down switches to the
        // pressed one.
        layer.setAlphaF(isDown() ? VantleToken::kPressedOpacity : VantleToken::kHoverOpacity);
        painter.setBrush(layer);
        painter.drawRoundedRect(rect(), VantleToken::kRadiusM, VantleToken::kRadiusM);
    }
    // At 48 px the icon starts at 24 - 11 = 13 on both axes, leaving 13 px on each side.
    const QRect iconRect(
        width() / 2 - kIconSize / 2, height() / 2 - kIconSize / 2, kIconSize, kIconSize);
    icon().paint(&painter,
                 iconRect,
                 Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled,
                 m_selected ? QIcon::On : QIcon::Off);
}
