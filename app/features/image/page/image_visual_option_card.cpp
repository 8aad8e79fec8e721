#include "features/image/page/image_visual_option_card.h"

#include "features/image/page/image_glyphs.h"

#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/theme/theme_scope.h"
#include "platform/cached_network_image.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

ImageVisualOptionCard::ImageVisualOptionCard(
    const QString &label, const QString &imageUrl, bool multiple, bool showLabel, QWidget *parent)
    : QAbstractButton(parent), m_url(imageUrl), m_multiple(multiple), m_showLabel(showLabel)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setLabel(label);
}

void ImageVisualOptionCard::setLabel(const QString &label)
{
    m_label = label;
    setText(label);
    setAccessibleName(label);
    setToolTip(m_showLabel ? QString() : label);
    update();
}

void ImageVisualOptionCard::showChecked(bool checked)
{
    const bool blocked = blockSignals(true);
    setChecked(checked);
    blockSignals(blocked);
    update();
}

void ImageVisualOptionCard::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    startImage();
}

void ImageVisualOptionCard::startImage()
{
    if (m_image || m_url.isEmpty())
        return;
    ImageFileCache *cache = ImageCacheScope::of(this);
    if (!cache)
        return;
    // Loaded through the view but painted here, under the label, border and badge.
    auto *image = new CachedNetworkImage(*cache, this);
    image->hide();
    m_image = image;
    connect(image, &CachedNetworkImage::stateChanged, this, [this] {
        m_scaled = QPixmap();
        update();
    });
    image->setUrl(m_url);
}

const QPixmap &ImageVisualOptionCard::scaledImage()
{
    const qreal ratio = devicePixelRatioF();
    const QSize target = size() * ratio;
    if (m_scaledFor != target || m_scaled.isNull()) {
        const QImage &source = m_image->image();
        const QImage scaled =
            source.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QRect crop(QPoint(), target);
        crop.moveCenter(scaled.rect().center());
        m_scaled = QPixmap::fromImage(scaled.copy(crop));
        m_scaled.setDevicePixelRatio(ratio);
        m_scaledFor = target;
    }
    return m_scaled;
}

//  +-- card (radius) -----------------+
//  |                       [badge]    |  badgeInset from the top right
//  |   picture covering the card      |
//  |▓▓ gradient ▓▓ label (2 lines) ▓▓▓|  labelPadding around the label
//  +----------------------------------+  border: 1, or 3 in primary when chosen
void ImageVisualOptionCard::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_style.radius, m_style.radius);
    const bool loaded = m_image && m_image->state() == CachedNetworkImage::State::loaded &&
                        !m_image->image().isNull();
    if (loaded) {
        p.save();
        p.setClipPath(shape);
        p.drawPixmap(QPointF(0, 0), scaledImage());
        p.restore();
    } else {
        p.fillPath(shape, theme.scheme.surfaceContainerHighest);
        if (!m_image || m_image->state() == CachedNetworkImage::State::failed ||
            m_image->state() == CachedNetworkImage::State::empty)
            ImageGlyphs::paint(p, ImageGlyphs::kImage, box, 28, theme.scheme.onSurfaceVariant);
    }
    if (m_showLabel && !m_label.isEmpty()) {
        const qreal bandHeight = height() * 0.45;
        QLinearGradient shade(0, height() - bandHeight, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 170));
        p.save();
        p.setClipPath(shape);
        p.fillRect(QRectF(0, height() - bandHeight, width(), bandHeight), shade);
        p.restore();
        QFont font = theme.textTheme.labelLarge.font();
        p.setFont(font);
        p.setPen(Qt::white);
        const qreal pad = m_style.labelPadding;
        const QFontMetricsF metrics(font);
        const QRectF textBox(
            pad, height() - pad - metrics.height() * 2, width() - 2 * pad, metrics.height() * 2);
        // Two lines at most: what would not fit is elided.
        const QString text =
            metrics.horizontalAdvance(m_label) > textBox.width() * 2 - pad
                ? metrics.elidedText(m_label, Qt::ElideRight, textBox.width() * 2 - pad)
                : m_label;
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, text);
    }
    const bool chosen = isChecked();
    const qreal border = chosen ? m_style.selectedBorder : m_style.border;
    p.setPen(QPen(chosen ? theme.scheme.primary : theme.scheme.outlineVariant, border));
    p.setBrush(Qt::NoBrush);
    const qreal inset = border / 2;
    p.drawRoundedRect(
        QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_style.radius, m_style.radius);
    if (hasFocus()) {
        p.setPen(QPen(theme.scheme.primary, 1, Qt::DashLine));
        p.drawRoundedRect(
            QRectF(rect()).adjusted(4, 4, -4, -4), m_style.radius - 3, m_style.radius - 3);
    }
    if (chosen) {
        const QRectF badge(width() - m_style.badgeInset - m_style.badge,
                           m_style.badgeInset,
                           m_style.badge,
                           m_style.badge);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.scheme.primary);
        if (m_multiple)
            p.drawRoundedRect(badge, 5, 5);
        else
            p.drawEllipse(badge);
        ImageGlyphs::paint(p, ImageGlyphs::kCheck, badge, 14, theme.scheme.onPrimary);
    }
    if (!isEnabled()) {
        p.fillPath(shape, QColor(255, 255, 255, 90));
    }
}
