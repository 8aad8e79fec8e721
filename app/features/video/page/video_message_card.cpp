/*
 * Shows a word-wrapped, selectable message on a rounded fill, with colours picked by a flag fixed
 * at construction. The fill is read from the theme at each paint, but the ink is baked into the
 * label's style sheet, so refreshStyle() has to run again whenever the theme changes.
 */
#include "features/video/page/video_message_card.h"

#include "core/theme/theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 12;
constexpr qreal kRadius = 12;

} // namespace

VideoMessageCard::VideoMessageCard(const QString &name, bool error, QWidget *parent)
    : QWidget(parent), m_error(error)
{
    setObjectName(name);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->addWidget(m_label);
    refreshStyle();
}

void VideoMessageCard::setText(const QString &text)
{
    m_label->setText(text);
    // Without this a screen reader would meet the card as a nameless widget, as the text belongs
    // to the inner label.
    setAccessibleName(text);
}

QString VideoMessageCard::text() const
{
    return m_label->text();
}

void VideoMessageCard::refreshStyle()
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    const QColor ink = m_error ? scheme.onErrorContainer : scheme.onSecondaryContainer;
    // HexArgb writes the colour as #AARRGGBB, so a translucent ink keeps its alpha.
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name(QColor::HexArgb)));
    // The style sheet reaches only the label; the card's own fill needs a repaint to pick up the
    // new scheme.
    update();
}

void VideoMessageCard::paintEvent(QPaintEvent *)
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_error ? scheme.errorContainer : scheme.secondaryContainer);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}
