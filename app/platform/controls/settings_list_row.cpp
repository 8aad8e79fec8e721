/*
 * Paints a clickable settings row with one line each for title and subtitle, both cut with an
 * ellipsis when too long. The setters store state and request a repaint, and paintEvent() lays
 * everything out again from the current size and theme. Progress and the trailing glyph share one
 * place: trailing() decides which is reported, and paintEvent() follows the same order. The spin
 * animation supplies the spinner's position and runs only while progress is shown and motion is
 * not reduced.
 */
#include "platform/controls/settings_list_row.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/list_row_chrome.h"
#include "platform/reduced_motion.h"

#include <QPainter>

using namespace VantleToken;

namespace {

// The least height of a row; sizeHint() exceeds it only when the text lines and their padding need
// more.
constexpr int kRowHeight = kControlHeight + kPaddingS;

} // namespace

SettingsListRow::SettingsListRow(SettingsGlyphs::Glyph leading,
                                 const QString &title,
                                 QWidget *parent)
    : QAbstractButton(parent), m_leading(leading)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The fixed vertical policy makes the height from sizeHint() binding, which suffices because
    // neither text line wraps.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ListRowChrome::setUpSpin(m_spin, this);
}

void SettingsListRow::setTitle(const QString &title)
{
    setText(title);
    setAccessibleName(title);
    update();
}

void SettingsListRow::setSubtitle(const QString &subtitle)
{
    // An unchanged subtitle returns early and so costs no new layout pass or repaint.
    if (subtitle == m_subtitle)
        return;
    m_subtitle = subtitle;
    setAccessibleDescription(subtitle);
    updateGeometry();
    update();
}

void SettingsListRow::setTrailingGlyph(std::optional<SettingsGlyphs::Glyph> glyph)
{
    m_trailingGlyph = glyph;
    update();
}

void SettingsListRow::setProgress(bool shown, const QString &label)
{
    m_progress = shown;
    m_progressLabel = shown ? label : QString();
    // The description speaks the label while progress is shown and goes back to the stored
    // subtitle when it ends.
    setAccessibleDescription(shown ? label : m_subtitle);
    refreshAnimation();
    update();
}

SettingsListRow::Trailing SettingsListRow::trailing() const
{
    // Progress hides the glyph without clearing it, so the glyph comes back by itself when
    // setProgress(false) is called.
    if (m_progress)
        return Trailing::progress;
    return m_trailingGlyph ? Trailing::glyph : Trailing::none;
}

QSize SettingsListRow::sizeHint() const
{
    const auto &row = ThemeScope::of(this).components.listRow;
    const int title = QFontMetrics(row.titleStyle.font()).height();
    const int subtitle = m_subtitle.isEmpty() ? 0 : QFontMetrics(row.subtitleStyle.font()).height();
    const int text = title + subtitle + 2 * kPaddingS;
    // The width covers just the icons and paddings, with nothing for the text; the expanding
    // policy is what gives the text its room. For the height, a title of 20, a subtitle of 16 and
    // a small padding of 8 need 20 + 16 + 16 = 52, which counts only if it is more than
    // kRowHeight.
    return {kIconSize + 2 * kPaddingM + 2 * kPaddingL + kIconSize, std::max(kRowHeight, text)};
}

QSize SettingsListRow::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout does not squeeze the row below the height of its
    // text lines.
    return sizeHint();
}

void SettingsListRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsListRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsListRow::refreshAnimation()
{
    // When motion is reduced the spinner stays visible but does not turn, so the row still shows
    // that work is going on.
    if (m_progress && !ReducedMotion::instance().isReduced())
        m_spin.start();
    else
        m_spin.stop();
}

// | padM | icon | padL | title          | padL | trailing | padM |
// |      |      |      | subtitle       |      |          |      |
void SettingsListRow::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const auto &row = theme.components.listRow;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();

    ListRowChrome::paintBackground(painter, *this, m_hovered);

    const qreal iconTop = (bounds.height() - kIconSize) / 2;
    SettingsGlyphs::paint(
        painter, m_leading, QRectF(kPaddingM, iconTop, kIconSize, kIconSize), row.iconColor);

    const QRectF trailingBox(bounds.width() - kPaddingM - kIconSize, iconTop, kIconSize, kIconSize);
    if (m_progress) {
        // The spinner is centred on the trailing box so that its size can differ from the icon's.
        // At present both are 24, and the two rectangles coincide.
        const QRectF spinner(trailingBox.center().x() - kProgressSize / 2.0,
                             trailingBox.center().y() - kProgressSize / 2.0,
                             kProgressSize,
                             kProgressSize);
        ControlIcons::paintSpinner(painter,
                                   spinner,
                                   theme.components.progress.color,
                                   kProgressStroke,
                                   m_spin.currentValue().toInt());
    } else if (m_trailingGlyph) {
        SettingsGlyphs::paint(painter, *m_trailingGlyph, trailingBox, row.iconColor);
    }

    const qreal textLeft = kPaddingM + kIconSize + kPaddingL;
    // Without a trailing part the text runs up to the right padding; otherwise it stops one large
    // padding before the trailing box.
    const qreal textRight =
        trailing() == Trailing::none ? bounds.width() - kPaddingM : trailingBox.left() - kPaddingL;
    const QFont titleFont = row.titleStyle.font();
    const QFont subtitleFont = row.subtitleStyle.font();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // The subtitle counts only when there is one, so a lone title sits in the middle of the row.
    // With lines of 20 and 16 in a row 56 high, the block starts at (56 - 36) / 2 = 10.
    const qreal textHeight =
        titleMetrics.height() + (m_subtitle.isEmpty() ? 0 : subtitleMetrics.height());
    qreal top = (bounds.height() - textHeight) / 2;
    // A row narrower than its icons and paddings would give a negative width, so it is held at
    // zero.
    const qreal width = std::max<qreal>(0, textRight - textLeft);

    painter.setFont(titleFont);
    painter.setPen(row.textColor);
    painter.drawText(QRectF(textLeft, top, width, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, width));
    if (!m_subtitle.isEmpty()) {
        top += titleMetrics.height();
        painter.setFont(subtitleFont);
        painter.setPen(row.subtitleStyle.color);
        painter.drawText(QRectF(textLeft, top, width, subtitleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, width));
    }
}
