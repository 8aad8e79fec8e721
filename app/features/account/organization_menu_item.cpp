/*
 * Paints one row of the menu by hand on top of QAbstractButton, which supplies the clicks, the
 * keyboard handling and the pressed state. The title is kept as the button's text and the subtitle
 * in m_subtitle. The enter and leave handlers keep m_hovered, and painting combines it with the
 * button's own state to choose the background.
 */
#include "features/account/organization_menu_item.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/settings_row_glyphs.h"

#include <QPainter>
#include <QPainterPath>

using namespace VantleToken;

namespace {

constexpr int kIconSize = 20;

} // namespace

OrganizationMenuItem::OrganizationMenuItem(const QString &title,
                                           const QString &subtitle,
                                           bool current,
                                           QWidget *parent)
    : QAbstractButton(parent), m_subtitle(subtitle), m_current(current)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // The checked state and m_current start out equal, but the painted mark reads m_current. A
    // click that toggles the button therefore does not move the mark.
    setCheckable(true);
    setChecked(current);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize OrganizationMenuItem::sizeHint() const
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // The height follows the two theme fonts and their padding but has a floor: a text height of
    // 40 gives 48, one of 60 gives 60.
    const int text = QFontMetrics(theme.textTheme.bodyMedium.font()).height() +
                     QFontMetrics(theme.textTheme.bodySmall.font()).height() + 2 * kPaddingS;
    return {2 * kIconSize + 3 * kPaddingM + 120, std::max(kMinimumHeight, text)};
}

void OrganizationMenuItem::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OrganizationMenuItem::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// | padM | icon | padM | title    | padM | check | padM |
// |      |      |      | subtitle |      |       |      |
void OrganizationMenuItem::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Keyboard focus shares the hover overlay, so the row can be found without a mouse. The
    // pressed overlay wins over both.
    if (m_hovered || isDown() || hasFocus()) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, kRadiusM, kRadiusM);
        painter.fillPath(shape, isDown() ? theme.colors.pressedOverlay : theme.colors.hoverOverlay);
    }
    // A row 48 high puts the icon at (48 - 20) / 2 = 14.
    const qreal iconTop = (bounds.height() - kIconSize) / 2;
    SettingsRowGlyphs::paint(painter,
                             SettingsRowGlyphs::Glyph::organization,
                             QRectF(kPaddingM, iconTop, kIconSize, kIconSize),
                             theme.colors.textPrimary);
    // The place of the mark is worked out even when it is not painted, because the text width
    // below depends on it. Titles are thus cut at the same point in current and other rows.
    const QRectF check(bounds.width() - kPaddingM - kIconSize, iconTop, kIconSize, kIconSize);
    if (m_current)
        SettingsRowGlyphs::paint(
            painter, SettingsRowGlyphs::Glyph::check, check, theme.colors.accent);

    const qreal left = kPaddingM + kIconSize + kPaddingM;
    // What remains is the row's width less two icons and four paddings. The floor of 0 keeps a
    // very narrow row from giving a negative width.
    const qreal width = std::max<qreal>(0, check.left() - kPaddingM - left);
    const QFont titleFont = theme.textTheme.bodyMedium.font();
    const QFont subtitleFont = theme.textTheme.bodySmall.font();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // The two lines are centred as one block. With line heights of 20 and 16 in a row of 48, the
    // title starts at 6 and the subtitle at 26.
    qreal top = (bounds.height() - titleMetrics.height() - subtitleMetrics.height()) / 2;
    painter.setFont(titleFont);
    painter.setPen(theme.colors.textPrimary);
    painter.drawText(QRectF(left, top, width, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, width));
    top += titleMetrics.height();
    painter.setFont(subtitleFont);
    painter.setPen(theme.colors.textMuted);
    painter.drawText(QRectF(left, top, width, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, width));
}
