/*
 * Paints a clickable settings row by hand and works out its height from the wrapped subtitle. The
 * setters store state and ask for a repaint; heightForWidth() and paintEvent() then both take the
 * text column from textBox(), so the subtitle is measured and drawn at matching widths. The
 * accessible description is derived state, rebuilt by refreshDescription() whenever the subtitle
 * or the trailing part changes.
 */
#include "platform/controls/settings_action_row.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/list_row_chrome.h"
#include "platform/reduced_motion.h"

#include <QPainter>

using namespace VantleToken;

namespace {

constexpr int kRowHeight = kControlHeight + kPaddingS;
constexpr qreal kProgressStroke = 2;
constexpr int kSubtitleFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

SettingsActionRow::SettingsActionRow(std::optional<SettingsRowGlyphs::Glyph> leading,
                                     const QString &title,
                                     QWidget *parent)
    : QAbstractButton(parent), m_leading(leading)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The height is fixed for a given width but depends on that width, since a narrower row wraps
    // the subtitle onto more lines. Without the height-for-width flag a layout would not ask
    // heightForWidth().
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    ListRowChrome::setUpSpin(m_spin, this);
}

void SettingsActionRow::setTitle(const QString &title)
{
    setText(title);
    setAccessibleName(title);
    update();
}

// The subtitle decides the row's height, so the layout has to be told through updateGeometry() as
// well as the row repainted.
void SettingsActionRow::setSubtitle(const QString &subtitle, const QString &spokenSubtitle)
{
    m_subtitle = subtitle;
    m_spokenSubtitle = spokenSubtitle;
    refreshDescription();
    updateGeometry();
    update();
}

void SettingsActionRow::setTrailing(Trailing trailing, const QString &progressLabel)
{
    m_trailing = trailing;
    // The label is kept only while progress is shown; clearing it lets refreshDescription() return
    // to the subtitle.
    m_progressLabel = trailing == Trailing::progress ? progressLabel : QString();
    // With reduced motion the spinner is still painted, but it stands still at the animation's
    // current value.
    if (trailing == Trailing::progress && !ReducedMotion::instance().isReduced())
        m_spin.start();
    else
        m_spin.stop();
    refreshDescription();
    update();
}

void SettingsActionRow::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

// A progress label wins over the spoken subtitle, which wins over the visible one. Progress
// without a label therefore still reads the subtitle.
void SettingsActionRow::refreshDescription()
{
    if (!m_progressLabel.isEmpty())
        setAccessibleDescription(m_progressLabel);
    else
        setAccessibleDescription(m_spokenSubtitle.isEmpty() ? m_subtitle : m_spokenSubtitle);
}

// | padM | icon | padL | title          | padL | trailing | padM |
// |      |      |      | subtitle ...   |      |          |      |
QRectF SettingsActionRow::textBox(qreal width) const
{
    const qreal left = m_leading ? kPaddingM + kIconSize + kPaddingL : kPaddingM;
    const qreal right = m_trailing == Trailing::none ? width - kPaddingM
                                                     : width - kPaddingM - kIconSize - kPaddingL;
    // Only the left edge and the width carry meaning; callers add the vertical part. With a medium
    // padding of 16 and a large one of 24, a 400 wide row with both icons gives left 64, right 336
    // and width 272. The clamp keeps a very narrow row from getting a negative width.
    return QRectF(left, 0, std::max<qreal>(0, right - left), 0);
}

int SettingsActionRow::heightForWidth(int width) const
{
    const auto &row = ThemeScope::of(this).components.listRow;
    const QFontMetrics title(row.titleStyle.font());
    int text = title.height() + 2 * kPaddingS;
    if (!m_subtitle.isEmpty()) {
        const QFontMetrics subtitle(row.subtitleStyle.font());
        // The box is far taller than a subtitle needs, so only its width limits the text and
        // boundingRect() reports the full wrapped height. A title of 20, two subtitle lines of 16
        // and a small padding of 8 add up to 20 + 16 + 32 = 68.
        const QRect box(0, 0, int(textBox(width).width()), 10'000);
        text += subtitle.boundingRect(box, kSubtitleFlags, m_subtitle).height();
    }
    return std::max(kRowHeight, text);
}

QSize SettingsActionRow::sizeHint() const
{
    // The 120 is what textBox() has left for the text when both icons are present. The height is
    // taken for the row's current width once it has one, so the hint agrees with the wrapping on
    // screen.
    const int width = 2 * kIconSize + 2 * kPaddingM + 2 * kPaddingL + 120;
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

QSize SettingsActionRow::minimumSizeHint() const
{
    return {2 * kIconSize + 2 * kPaddingM, kRowHeight};
}

void SettingsActionRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsActionRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsActionRow::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const auto &row = theme.components.listRow;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();

    ListRowChrome::paintBackground(painter, *this, m_hovered);

    const bool danger = m_tone == Tone::danger;
    // The danger tone reaches the leading icon and the title; the subtitle, chevron and spinner
    // keep their usual colours.
    const QColor iconColor = danger ? theme.scheme.error : row.iconColor;
    const qreal iconTop = (bounds.height() - kIconSize) / 2;
    if (m_leading) {
        SettingsRowGlyphs::paint(
            painter, *m_leading, QRectF(kPaddingM, iconTop, kIconSize, kIconSize), iconColor);
    }
    const QRectF trailingBox(bounds.width() - kPaddingM - kIconSize, iconTop, kIconSize, kIconSize);
    if (m_trailing == Trailing::progress) {
        ControlIcons::paintSpinner(painter,
                                   trailingBox,
                                   theme.components.progress.color,
                                   kProgressStroke,
                                   m_spin.currentValue().toInt());
    } else if (m_trailing == Trailing::chevron) {
        SettingsRowGlyphs::paint(
            painter, SettingsRowGlyphs::Glyph::chevronRight, trailingBox, row.iconColor);
    }

    const QRectF box = textBox(bounds.width());
    const QFont titleFont = row.titleStyle.font();
    const QFont subtitleFont = row.subtitleStyle.font();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // This repeats the measurement of heightForWidth() with the same flags and width rule; a
    // change to one has to be made in the other, or the text no longer fits the height the row
    // asked for.
    const qreal subtitleHeight =
        m_subtitle.isEmpty()
            ? 0
            : subtitleMetrics
                  .boundingRect(QRectF(0, 0, box.width(), 10'000), kSubtitleFlags, m_subtitle)
                  .height();
    // Title and subtitle are centred as one block: in a row 68 high, a title of 20 and a subtitle
    // of 32 start at (68 - 20 - 32) / 2 = 8.
    qreal top = (bounds.height() - titleMetrics.height() - subtitleHeight) / 2;

    painter.setFont(titleFont);
    painter.setPen(danger ? theme.scheme.error : row.textColor);
    painter.drawText(QRectF(box.left(), top, box.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, box.width()));
    if (!m_subtitle.isEmpty()) {
        top += titleMetrics.height();
        painter.setFont(subtitleFont);
        painter.setPen(row.subtitleStyle.color);
        painter.drawText(
            QRectF(box.left(), top, box.width(), subtitleHeight), kSubtitleFlags, m_subtitle);
    }
}
