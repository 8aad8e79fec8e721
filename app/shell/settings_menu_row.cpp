/*
 * Draws one row of a menu as a custom button whose look is worked out on each paint from the
 * nearest theme, the text scale and the button's state. The title lives in the button's text,
 * which both the size hint and the painting read. Changing the selection only schedules a repaint.
 */
#include "shell/settings_menu_row.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>

using namespace VantleToken;

SettingsMenuRow::SettingsMenuRow(const QString &title, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_selected(selected)
{
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsMenuRow::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QSize SettingsMenuRow::sizeHint() const
{
    return {2 * kPaddingL + fontMetrics().horizontalAdvance(text()), kMinimumHeight};
}

QSize SettingsMenuRow::minimumSizeHint() const
{
    // The title is left out on purpose: a layout may squeeze the row below its text, and
    // paintEvent then elides it.
    return {2 * kPaddingL, kMinimumHeight};
}

//  +- radius 8 -----------------------------+
//  | 16  title                          16  |  48 high
//  +----------------------------------------+
void SettingsMenuRow::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const VantleColorScheme &scheme = theme.scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor foreground = scheme.onSurface;
    const bool interactive = isEnabled();
    // Tested before the enabled state, so a disabled row that is selected still gets its fill and
    // full text colour.
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer.isValid() ? scheme.secondaryContainer
                                                             : scheme.secondary);
        painter.drawRoundedRect(rect(), kRadiusM, kRadiusM);
        foreground = scheme.onSecondaryContainer.isValid() ? scheme.onSecondaryContainer
                                                           : scheme.onSecondary;
    } else if (interactive && (underMouse() || hasFocus() || isDown())) {
        painter.setPen(Qt::NoPen);
        // Pressed goes first, because a pressed row is usually hovered too.
        painter.setBrush(isDown() ? theme.colors.pressedOverlay : theme.colors.hoverOverlay);
        painter.drawRoundedRect(rect(), kRadiusM, kRadiusM);
    }
    painter.setFont(theme.textTheme.bodyLarge.font(VantleTextScaleBoundary::of(this)));
    painter.setPen(foreground);
    // With 16 of padding, a row 200 wide leaves 168 for the title.
    const QRect content = rect().adjusted(kPaddingL, 0, -kPaddingL, 0);
    painter.drawText(content,
                     Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, content.width()));
}
