/*
 * Shows a message with an icon in a tinted, rounded box that it paints itself. The colour is held
 * once, in the notice: its own painting reads it directly and the icon child through a pointer, so
 * a new colour needs only a repaint. The font is set at construction and again when the scope
 * follower reports a change.
 */
#include "features/auth/auth_notice.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace VantleToken;

namespace {

constexpr qreal kFillOpacity = VantleScale::kOpacity10;
constexpr qreal kBorderOpacity = VantleScale::kOpacity32;

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Borrows the colour from its notice, so the pointer has to stay valid for as long as the icon can
// be painted.
class NoticeIcon : public QWidget
{
public:
    NoticeIcon(AuthGlyphs::Glyph glyph, const QColor *color, QWidget *parent)
        : QWidget(parent), m_glyph(glyph), m_color(color)
    {
        setFixedSize(AuthNotice::kIconSize, AuthNotice::kIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        AuthGlyphs::paint(painter, m_glyph, QRectF(rect()), *m_color);
    }

private:
    AuthGlyphs::Glyph m_glyph;
    const QColor *m_color;
};

} // namespace

AuthNotice::AuthNotice(const QString &message,
                       AuthGlyphs::Glyph icon,
                       const QColor &color,
                       QWidget *parent)
    : QWidget(parent), m_glyph(icon), m_color(color)
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingM, kPaddingM, kPaddingM, kPaddingM);
    row->setSpacing(kPaddingS + kPaddingXs);
    m_icon = new NoticeIcon(icon, &m_color, this);
    // Keeps the icon beside the first line when the message wraps.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_label = new QLabel(message, this);
    m_label->setObjectName(QStringLiteral("auth-notice-message"));
    m_label->setWordWrap(true);
    // Without this the label would guess the format, and a message that looks like markup would be
    // rendered as rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_label, 1);
    refreshFont();
}

QString AuthNotice::message() const
{
    return m_label->text();
}

void AuthNotice::setMessage(const QString &message)
{
    m_label->setText(message);
}

void AuthNotice::setColor(const QColor &color)
{
    m_color = color;
    update();
    m_icon->update();
}

void AuthNotice::refreshFont()
{
    m_label->setFont(
        ThemeScope::of(this).textTheme.bodySmall.font(VantleTextScaleBoundary::of(this)));
}

void AuthNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(m_color, kBorderOpacity), 1));
    painter.setBrush(withOpacity(m_color, kFillOpacity));
    // A stroke 1 wide is centred on its path, so the half-pixel inset lets it fill whole pixels:
    // at width 100 the path runs from 0.5 to 99.5 and the stroke stays within 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusM, kRadiusM);
}
