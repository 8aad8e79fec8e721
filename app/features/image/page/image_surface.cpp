#include "features/image/page/image_surface.h"

#include "features/image/data_url_image_cache.h"
#include "features/image/page/image_glyphs.h"

#include "core/theme/theme_scope.h"
#include "platform/cached_network_image.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/reduced_motion.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace ImageStudio;

namespace {

// Sources are compared on every rebuild; a shared 15 MiB address compares by its buffer.
bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->constData() == b->constData() && a->size() == b->size())
        return true;
    return *a == *b;
}

bool sameSource(const ImageSurface::Source &a, const ImageSurface::Source &b)
{
    return sameText(a.url, b.url) && sameText(a.placeholderUrl, b.placeholderUrl) &&
           a.placeholderKey == b.placeholderKey && a.loadingKey == b.loadingKey && a.fit == b.fit;
}

QColor fallbackColor(const VantleAppTheme &theme)
{
    const QColor highest = theme.scheme.surfaceContainerHighest;
    return highest.isValid() ? highest : theme.scheme.surface;
}

// The round badge over a loading full image: the surface at 84 % around a small spinner.
class LoadingBadge : public QWidget
{
public:
    explicit LoadingBadge(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *indicator = new CircularProgressIndicator(this);
        indicator->setStrokeWidth(2);
        indicator->setGeometry(ImageSurface::kBadgeMargin,
                               ImageSurface::kBadgeMargin,
                               ImageSurface::kBadgeIndicator,
                               ImageSurface::kBadgeIndicator);
        const int side = ImageSurface::kBadgeIndicator + 2 * ImageSurface::kBadgeMargin;
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = ThemeScope::of(this).scheme.surface;
        fill.setAlphaF(0.84);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
    }
};

// The plain form's spinner while a network image loads, centred in the box it is laid over.
class CentredProgress : public QWidget
{
public:
    explicit CentredProgress(QWidget *parent) : QWidget(parent)
    {
        m_indicator = new CircularProgressIndicator(this);
        m_indicator->setStrokeWidth(2);
        m_indicator->setObjectName(QStringLiteral("image-surface-progress"));
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        QRect box(QPoint(), m_indicator->sizeHint());
        box.moveCenter(rect().center());
        m_indicator->setGeometry(box);
    }

private:
    CircularProgressIndicator *m_indicator = nullptr;
};

} // namespace

ImageSurface::ImageSurface(QWidget *parent) : ImageSurface(Source{}, parent)
{}

ImageSurface::ImageSurface(const Source &source, QWidget *parent) : QWidget(parent)
{
    m_fade.setDuration(kFadeMs);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_opacity)
            m_opacity->setOpacity(value.toReal());
    });
    m_source = source;
    rebuild();
}

ImageSurface::ImageSurface(const Source &source, Inner, QWidget *parent) : QWidget(parent)
{
    m_showsProgress = false;
    m_source = source;
    rebuild();
}

ImageSurface::~ImageSurface() = default;

void ImageSurface::setSource(const Source &source)
{
    if (sameSource(source, m_source))
        return;
    m_source = source;
    rebuild();
}

bool ImageSurface::drawsFallback() const
{
    return m_form == Form::fallback || (m_form == Form::plain && m_load == Load::failed);
}

qreal ImageSurface::fullOpacity() const
{
    return m_opacity ? m_opacity->opacity() : 1.0;
}

void ImageSurface::clearChildren()
{
    m_fade.stop();
    delete m_network;
    delete m_placeholder;
    delete m_full;
    delete m_badge;
    m_inline = QImage();
    m_scaled = QPixmap();
    m_scaledFor = QSize();
}

void ImageSurface::rebuild()
{
    clearChildren();
    const QString url = m_source.url.value_or(QString());
    const QString placeholder = m_source.placeholderUrl.value_or(QString()).trimmed();
    if (url.isEmpty()) {
        m_form = Form::fallback;
        setLoad(Load::failed);
    } else if (!placeholder.isEmpty() && placeholder != url) {
        m_form = Form::progressive;
        buildProgressive();
    } else {
        m_form = Form::plain;
        buildPlain();
    }
    update();
}

void ImageSurface::buildPlain()
{
    const QString &url = *m_source.url;
    if (DataUrlImageCache::isInline(url)) {
        m_inline = DataUrlImageCache::image(url);
        setLoad(m_inline.isNull() ? Load::failed : Load::ready);
        return;
    }
    auto *network = new CachedNetworkImage(this);
    m_network = network;
    network->setFit(m_source.fit == Fit::cover ? CachedNetworkImage::Fit::cover
                                               : CachedNetworkImage::Fit::contain);
    network->setExcludeFromSemantics(true);
    network->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_showsProgress) {
        network->setLoadingBuilder(
            [](QWidget *parent) -> QWidget * { return new CentredProgress(parent); });
    }
    connect(
        network, &CachedNetworkImage::stateChanged, this, [this](CachedNetworkImage::State state) {
            const QPointer<ImageSurface> self(this);
            if (state == CachedNetworkImage::State::loaded)
                setLoad(Load::ready);
            else if (state == CachedNetworkImage::State::failed)
                setLoad(Load::failed);
            else
                setLoad(Load::pending);
            if (!self)
                return;
            if (m_network)
                m_network->setVisible(state != CachedNetworkImage::State::failed);
            layoutChildren();
            update();
        });
    network->setUrl(url);
    const CachedNetworkImage::State state = network->state();
    setLoad(state == CachedNetworkImage::State::loaded   ? Load::ready
            : state == CachedNetworkImage::State::failed ? Load::failed
                                                         : Load::pending);
    network->setVisible(state != CachedNetworkImage::State::failed);
    layoutChildren();
}

void ImageSurface::buildProgressive()
{
    Source thumbnail;
    thumbnail.url = m_source.placeholderUrl;
    thumbnail.fit = m_source.fit;
    auto *placeholder = new ImageSurface(thumbnail, this);
    placeholder->setObjectName(m_source.placeholderKey);
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder = placeholder;

    Source full;
    full.url = m_source.url;
    full.fit = m_source.fit;
    auto *fullImage = new ImageSurface(full, Inner{}, this);
    fullImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_full = fullImage;
    auto *opacity = new QGraphicsOpacityEffect(fullImage);
    opacity->setOpacity(0.0);
    fullImage->setGraphicsEffect(opacity);
    m_opacity = opacity;

    auto *badge = new LoadingBadge(this);
    badge->setObjectName(m_source.loadingKey);
    m_badge = badge;

    connect(
        fullImage, &ImageSurface::loadChanged, this, [this](Load load) { fullLoadChanged(load); });
    placeholder->show();
    fullImage->show();
    badge->show();
    badge->raise();
    setLoad(Load::pending);
    layoutChildren();
    const Load now = fullImage->load();
    if (now == Load::ready) {
        // Ready at once: no fade.
        opacity->setOpacity(1.0);
        fullLoadChanged(now);
    } else if (now == Load::failed) {
        fullLoadChanged(now);
    }
}

void ImageSurface::fullLoadChanged(Load load)
{
    if (load == Load::pending)
        return;
    delete m_badge;
    if (load == Load::failed) {
        // Told from inside the full image's own signal: it goes once that returns.
        if (ImageSurface *full = m_full) {
            disconnect(full, nullptr, this, nullptr);
            full->hide();
            full->deleteLater();
            m_full = nullptr;
        }
        setLoad(Load::failed);
        return;
    }
    setLoad(Load::ready);
    if (m_opacity && m_opacity->opacity() < 1.0) {
        if (ReducedMotion::instance().isReduced()) {
            m_opacity->setOpacity(1.0);
        } else {
            m_fade.stop();
            m_fade.setStartValue(m_opacity->opacity());
            m_fade.start();
        }
    }
}

void ImageSurface::setLoad(Load load)
{
    if (m_load == load)
        return;
    m_load = load;
    Q_EMIT loadChanged(load);
}

void ImageSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void ImageSurface::layoutChildren()
{
    const QRect box = rect();
    if (m_network)
        m_network->setGeometry(box);
    if (m_placeholder)
        m_placeholder->setGeometry(box);
    if (m_full)
        m_full->setGeometry(box);
    if (m_badge) {
        QRect badge(QPoint(), m_badge->size());
        badge.moveCenter(box.center());
        m_badge->setGeometry(badge);
    }
}

const QPixmap &ImageSurface::scaledInline()
{
    const qreal ratio = devicePixelRatioF();
    const QSize target = size() * ratio;
    if (m_scaledFor == target && !m_scaled.isNull())
        return m_scaled;
    // Scaled once per size, so a repaint of a large inline image draws a small copy.
    const QSize image = m_inline.size();
    const Qt::AspectRatioMode mode =
        m_source.fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    const QSize scaled = image.scaled(target, mode).expandedTo(QSize(1, 1));
    QImage picture = m_inline.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (m_source.fit == Fit::cover) {
        // Only what shows is kept, so a repaint draws no more than the box.
        QRect crop(QPoint(), target.boundedTo(scaled));
        crop.moveCenter(picture.rect().center());
        picture = picture.copy(crop);
    }
    m_scaled = QPixmap::fromImage(picture);
    m_scaled.setDevicePixelRatio(ratio);
    m_scaledFor = target;
    return m_scaled;
}

void ImageSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (drawsFallback()) {
        paintFallback(painter);
        return;
    }
    if (m_form != Form::plain || m_inline.isNull() || width() <= 0 || height() <= 0)
        return;
    const QPixmap &pixmap = scaledInline();
    const QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    QRectF target(QPointF(), logical);
    target.moveCenter(QRectF(rect()).center());
    painter.setClipRect(rect());
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void ImageSurface::paintFallback(QPainter &painter)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    painter.fillRect(rect(), fallbackColor(theme));
    ImageGlyphs::paint(
        painter, ImageGlyphs::kImage, rect(), kFallbackGlyph, theme.scheme.onSurfaceVariant);
}
