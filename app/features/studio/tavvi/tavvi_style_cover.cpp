#include "features/studio/tavvi/tavvi_style_cover.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_color_scheme.h"
#include "platform/cached_network_image.h"
#include "platform/controls/lucide_glyphs.h"

#include <QLabel>
#include <QPainterPath>
#include <QRegion>

namespace {

constexpr qreal kCornerRadius = 8;
constexpr int kSymbolSize = 20;
// Lucide's image-off.
constexpr char32_t kImageOff = 57792;

} // namespace

TavviStyleCover *TavviStyleCover::create(const QString &url, QWidget *parent)
{
    return url.isEmpty() ? nullptr : new TavviStyleCover(url, parent);
}

TavviStyleCover::TavviStyleCover(const QString &url, QWidget *parent) : QWidget(parent)
{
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
        symbol->setPixmap(LucideGlyphs::icon(kImageOff, kSymbolSize, scheme.onSurfaceVariant)
                              .pixmap(kSymbolSize, kSymbolSize));
        return symbol;
    });
    m_image->setUrl(url);
}

void TavviStyleCover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_image->setGeometry(rect());
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(corners.toFillPolygon().toPolygon()));
}
