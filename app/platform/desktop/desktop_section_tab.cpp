/*
 * Implements a text tab whose height depends on the width it is given. One function breaks the
 * label into lines, and both the height calculation and the painting use it, so the space reserved
 * matches the text drawn. Any change to padding or icon size must reach the width hint, the line
 * breaking and the painting alike. The selected flag is set from outside; pressing the tab only
 * runs the action.
 */
#include "platform/desktop/desktop_section_tab.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/elided_lines.h"

#include <QPainter>

#include <algorithm>

DesktopSectionTab::DesktopSectionTab(const QString &label,
                                     bool selected,
                                     std::function<void()> action,
                                     const QIcon &icon,
                                     QWidget *parent)
    : QAbstractButton(parent), m_selected(selected), m_action(std::move(action))
{
    setText(label);
    setIcon(icon);
    setAccessibleName(label);
    setCheckable(false);
    setEnabled(bool(m_action));
    setFocusPolicy(Qt::StrongFocus);
    // The tab stretches across the column, while its height is fixed to whatever heightForWidth
    // returns for that width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The action runs when the button goes down, not on release, so dragging off the tab
    // afterwards does not cancel it.
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (m_action)
            m_action();
    });
}

void DesktopSectionTab::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QSize DesktopSectionTab::sizeHint() const
{
    // The hint is for the whole label on one line. With 8 px padding, a 60 px label beside an icon
    // asks for 16 + 26 + 60 = 102.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int iconWidth = icon().isNull() ? 0 : kIconSize + VantleToken::kPaddingS;
    return {2 * VantleToken::kPaddingS + iconWidth + textWidth, kMinimumHeight};
}

QString DesktopSectionTab::labelLines(int width) const
{
    const int iconWidth = icon().isNull() ? 0 : kIconSize + VantleToken::kPaddingS;
    // A tab 100 wide with an icon leaves 100 - 16 - 26 = 58 for the label. The lower bound of 1
    // keeps very narrow tabs from passing a zero or negative width on to the line breaking.
    const int labelWidth = std::max(1, width - 2 * VantleToken::kPaddingS - iconWidth);
    if (fontMetrics().horizontalAdvance(text()) <= labelWidth)
        return text();
    return elidedLines(text(), font(), labelWidth, kMaxLabelLines);
}

int DesktopSectionTab::heightForWidth(int width) const
{
    const int lines = int(labelLines(width).count(u'\n')) + 1;
    // With a line spacing of 17, one line needs 33 and gets the minimum 48, while two lines need
    // 50 and make the tab grow.
    return std::max(int(kMinimumHeight),
                    2 * VantleToken::kPaddingS + lines * fontMetrics().lineSpacing());
}

//  +-8-[icon 18]-8-[label ............]-8-+   48 high, padded 8
void DesktopSectionTab::paintEvent(QPaintEvent *)
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor foreground = scheme.onSurface;
    if (m_selected) {
        const QColor background =
            scheme.secondaryContainer.isValid() ? scheme.secondaryContainer : scheme.secondary;
        // The text colour falls back independently of the background, so a scheme defining just
        // one of the container colours mixes the two pairs.
        foreground = scheme.onSecondaryContainer.isValid() ? scheme.onSecondaryContainer
                                                           : scheme.onSecondary;
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(rect(), VantleToken::kRadiusM, VantleToken::kRadiusM);
    } else if (underMouse() || hasFocus()) {
        QColor layer = scheme.onSurface;
        layer.setAlphaF(VantleToken::kHoverOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer);
        painter.drawRoundedRect(rect(), VantleToken::kRadiusM, VantleToken::kRadiusM);
    }
    // Applied after the selected colours are chosen, so a disabled tab is dimmed whether selected
    // or not.
    if (!isEnabled())
        foreground.setAlphaF(VantleToken::kDisabledOpacity);
    QRect content = rect().adjusted(VantleToken::kPaddingS,
                                    VantleToken::kPaddingS,
                                    -VantleToken::kPaddingS,
                                    -VantleToken::kPaddingS);
    if (!icon().isNull()) {
        const QRect iconRect(
            content.left(), content.center().y() - kIconSize / 2, kIconSize, kIconSize);
        icon().paint(&painter, iconRect);
        // QRect::right() is the last pixel inside, hence the + 1: an icon from 8 to 25 puts the
        // label at 34.
        content.setLeft(iconRect.right() + 1 + VantleToken::kPaddingS);
    }
    painter.setPen(foreground);
    // The full tab width is passed, not the content's, because labelLines subtracts the padding
    // and icon itself.
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, labelLines(width()));
}
