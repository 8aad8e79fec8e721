/*
 * Shows a remote image inside a focusable button of fixed height. The button takes the clicks, the
 * focus and the accessible name, while a child CachedNetworkImage loads and draws the picture, or
 * a symbol when loading fails. The child is inset from the edges, and paintEvent draws the focus
 * ring in that margin.
 */
#include "features/studio/tavvi/tavvi_library_picture.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/cached_network_image.h"
#include "platform/controls/lucide_glyphs.h"

#include <QLabel>
#include <QPainter>

namespace {

constexpr int kSymbolSize = 28;
// Must stay wider than the focus ring: the ring covers the outer 2 pixels, so 3 leaves a gap of 1
// before the picture.
constexpr int kFocusInset = 3;

QWidget *brokenSymbol(QWidget *parent, const QString &)
{
    const VantleColorScheme &scheme = ThemeScope::of(parent).scheme;
    auto *symbol = new QLabel(parent);
    symbol->setObjectName(QStringLiteral("tavvi-library-broken"));
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(
        LucideGlyphs::icon(LucideGlyphs::kImageOff, kSymbolSize, scheme.onSurfaceVariant)
            .pixmap(kSymbolSize, kSymbolSize));
    return symbol;
}

} // namespace

TavviLibraryPicture::TavviLibraryPicture(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("tavvi-library-picture"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    m_image = new CachedNetworkImage(this);
    m_image->setFit(CachedNetworkImage::Fit::contain);
    m_image->setErrorBuilder(brokenSymbol);
    // The button carries the name; the picture inside would only repeat it.
    m_image->setExcludeFromSemantics(true);
    // Otherwise the child would receive the mouse press that should click the button.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TavviLibraryPicture::setPicture(const QString &url, const QString &name)
{
    setAccessibleName(name);
    m_image->setAccessibleName(name);
    // The same URL may be passed again on a rebuild, which must not start another load.
    if (m_image->url() != url)
        m_image->setUrl(url);
}

QSize TavviLibraryPicture::sizeHint() const
{
    return {kHeight, kHeight};
}

void TavviLibraryPicture::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.scheme.primary, 2));
    painter.setBrush(Qt::NoBrush);
    // The 2 pixel pen is centred on its path, so moving the path in by 1 keeps the whole stroke
    // inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void TavviLibraryPicture::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Inset, so the focus ring stays visible around the picture.
    m_image->setGeometry(rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset));
}
