/*
 * Paints the rounded background behind a column of widgets that callers fill through column().
 * Colours are looked up in the theme on each paint, so a repaint is enough to pick up a changed
 * scheme.
 */
#include "features/account/account_deletion_section_card.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace VantleToken;

namespace {

constexpr qreal kCardRadius = 16;

QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Covers schemes that leave a colour role unset, which shows as an invalid QColor.
QColor valid(const QColor &color, const QColor &fallback)
{
    return color.isValid() ? color : fallback;
}

} // namespace

AccountDeletionSectionCard::AccountDeletionSectionCard(Tone tone, QWidget *parent)
    : QWidget(parent), m_tone(tone)
{
    // Constructing the layout with this installs it on the card, which then owns it.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    m_column->setSpacing(kPaddingS);
}

// +----------------- radius 16, 1 px border ------------------+
// |  16                                                     16 |
// |     column of content, 8 between items                     |
// |  16                                                        |
// +------------------------------------------------------------+
void AccountDeletionSectionCard::paintEvent(QPaintEvent *)
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    QColor background = valid(scheme.surfaceContainerLow, scheme.surface);
    QColor border = valid(scheme.outlineVariant, scheme.onSurface);
    // The plain colours are set beforehand, so a tone overrides only what differs: warning changes
    // both colours, attention just the border.
    switch (m_tone) {
    case Tone::plain:
        break;
    case Tone::warning:
        background = faded(valid(scheme.errorContainer, scheme.error), 0.28);
        border = faded(scheme.error, kOpacity40);
        break;
    case Tone::attention:
        border = faded(valid(scheme.tertiary, scheme.secondary), kOpacity50);
        break;
    }
    // The pen is centred on its path, hence the half-pixel inset below: in a card 100 wide the
    // path runs from 0.5 to 99.5 and the stroke fills 0 to 100 without being cut off.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(background);
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}
