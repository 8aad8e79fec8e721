/*
 * Shows a style's cover picture in two forms: a widget that hands the url to a CachedNetworkImage
 * and cuts its own corners with a mask, and a QIcon painted off screen. The icon form is a
 * coroutine; load runs it and files the result in the caller's hash, which doubles as the record
 * of urls already asked for. Both forms fall back to the same glyph when there is no picture.
 */
#include "features/studio/tavvi/tavvi_style_cover.h"

#include "core/app_exception.h"
#include "core/images/cached_network_image_provider.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_color_scheme.h"
#include "platform/cached_network_image.h"
#include "platform/controls/lucide_glyphs.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

constexpr qreal kCornerRadius = 8;
constexpr int kSymbolSize = 20;
// Icons are drawn for screens of up to this pixel ratio.
constexpr int kIconScale = 2;

} // namespace

TavviStyleCover *TavviStyleCover::create(const QString &url, QWidget *parent)
{
    return url.isEmpty() ? nullptr : new TavviStyleCover(url, parent);
}

TavviStyleCover::TavviStyleCover(const QString &url, QWidget *parent) : QWidget(parent)
{
    // A hidden widget gets its resize event only when it is about to be shown, so resizeEvent
    // finds m_image set although the size is fixed first.
    setFixedSize(kWidth, kHeight);
    m_image = new CachedNetworkImage(this);
    m_image->setGeometry(rect());
    m_image->setFit(CachedNetworkImage::Fit::cover);
    m_image->setExcludeFromSemantics(true);
    m_image->setErrorBuilder([](QWidget *parent, const QString &) -> QWidget * {
        const VantleColorScheme &scheme = ThemeScope::of(parent).scheme;
        auto *symbol = new QLabel(parent);
        symbol->setAlignment(Qt::AlignCenter);
        // The box stays visible where the picture would be.
        symbol->setAutoFillBackground(true);
        QPalette palette = symbol->palette();
        palette.setColor(QPalette::Window, scheme.surfaceContainerHighest);
        symbol->setPalette(palette);
        symbol->setPixmap(
            LucideGlyphs::icon(LucideGlyphs::kImageOff, kSymbolSize, scheme.onSurfaceVariant)
                .pixmap(kSymbolSize, kSymbolSize));
        return symbol;
    });
    m_image->setUrl(url);
}

// The url is taken by value because the coroutine outlives the call; cache is a reference and must
// last until the picture is resolved.
QCoro::Task<QIcon> TavviStyleCover::icon(ImageFileCache &cache, QString url, QColor symbolColor)
{
    QImage image;
    try {
        image = co_await CachedNetworkImageProvider(cache, url).resolve();
    } catch (const AppException &) {
    }
    // A failed load and a picture that comes back null both end here.
    if (image.isNull())
        co_return LucideGlyphs::icon(LucideGlyphs::kImageOff, kSymbolSize, symbolColor);
    const QSize box(kWidth * kIconScale, kHeight * kIconScale);
    // Scaled until it covers the box, then centred: a 300 x 100 picture becomes 288 x 96 for the
    // 144 x 96 box and is drawn at x = -72, losing 72 pixels on each side.
    const QImage scaled =
        image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap pixmap(box);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(
        QRectF(QPointF(), box), kCornerRadius * kIconScale, kCornerRadius * kIconScale);
    painter.setClipPath(corners);
    painter.drawImage(
        QPointF((box.width() - scaled.width()) / 2.0, (box.height() - scaled.height()) / 2.0),
        scaled);
    painter.end();
    // Set only after painting, which counts in raw pixels; from here the 144 x 96 pixmap measures
    // 72 x 48.
    pixmap.setDevicePixelRatio(kIconScale);
    co_return QIcon(pixmap);
}

void TavviStyleCover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_image->setGeometry(rect());
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(corners.toFillPolygon().toPolygon()));
}

void TavviStyleCover::load(QWidget *context,
                           QHash<QString, QIcon> &covers,
                           const QString &url,
                           std::function<void()> loaded)
{
    ImageFileCache *cache = ImageCacheScope::of(context);
    if (url.isEmpty() || !cache || covers.contains(url))
        return;
    // The empty icon marks the url as asked for, so a second call during the load returns early.
    covers.insert(url, QIcon());
    // The callback is dropped once context is gone, which is why covers, held by reference, has to
    // live as long as context. The symbol for a failed load is stored too, so that url is not
    // tried again.
    QCoro::connect(icon(*cache, url, ThemeScope::of(context).scheme.onSurfaceVariant),
                   context,
                   [&covers, url, loaded = std::move(loaded)](const QIcon &cover) {
                       covers.insert(url, cover);
                       if (loaded)
                           loaded();
                   });
}
