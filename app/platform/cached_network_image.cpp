/*
 * Shows an image from a URL, taken at once from the cache when it is ready and otherwise loaded by
 * a coroutine. setUrl() starts each request under a new generation number, and a finished load
 * counts only while its number is still current. Every outcome goes through apply(), which
 * replaces state, picture and message together, rebuilds the loading or error overlay and then
 * signals. Painting and imageRect() share fitted(), so the reported rectangle follows the drawn
 * one.
 */
#include "platform/cached_network_image.h"

#include "core/images/image_cache_scope.h"

#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/images/cached_network_image_provider.h"
#include "core/images/image_file_cache.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Scales the image for the fit and centres it in the box. A 200x100 image in a 100x100 box has
// ratios 0.5 and 1: contain takes the smaller and gives 100x50 starting at y 25, cover takes the
// larger and gives 200x100 starting at x -50.
QRectF fitted(QSizeF image, const QRectF &box, CachedNetworkImage::Fit fit)
{
    using Fit = CachedNetworkImage::Fit;
    // Also keeps the divisions below from dividing by zero.
    if (image.isEmpty() || box.isEmpty())
        return {};
    const double containScale =
        std::min(box.width() / image.width(), box.height() / image.height());
    QSizeF size = image;
    switch (fit) {
    case Fit::fill:
        size = box.size();
        break;
    case Fit::contain:
        size = image * containScale;
        break;
    case Fit::cover:
        size = image * std::max(box.width() / image.width(), box.height() / image.height());
        break;
    case Fit::fitWidth:
        size = image * (box.width() / image.width());
        break;
    case Fit::fitHeight:
        size = image * (box.height() / image.height());
        break;
    case Fit::none:
        break;
    case Fit::scaleDown:
        // The cap of 1.0 stops enlargement: a 50x50 image in a 100x100 box has a contain scale of
        // 2 but stays 50x50.
        size = image * std::min(1.0, containScale);
        break;
    }
    QRectF rect(QPointF(), size);
    rect.moveCenter(box.center());
    return rect;
}

// A picture for screen readers, or nothing at all when the view is decorative.
class CachedNetworkImageAccessible : public QAccessibleWidget
{
public:
    explicit CachedNetworkImageAccessible(CachedNetworkImage *view)
        : QAccessibleWidget(view, QAccessible::Graphic)
    {}

    QAccessible::Role role() const override
    {
        return view()->excludesFromSemantics() ? QAccessible::NoRole : QAccessible::Graphic;
    }

    // Both role() and state() ask the view on each query, so nothing here has to be updated when
    // the view's setting changes.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (view()->excludesFromSemantics())
            state.invisible = true;
        return state;
    }

private:
    CachedNetworkImage *view() const { return static_cast<CachedNetworkImage *>(widget()); }
};

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    // Qt offers every factory each class name it looks up; null tells it to go on looking.
    if (className != QLatin1String(CachedNetworkImage::staticMetaObject.className()))
        return nullptr;
    auto *view = qobject_cast<CachedNetworkImage *>(object);
    return view ? new CachedNetworkImageAccessible(view) : nullptr;
}

} // namespace

CachedNetworkImage::CachedNetworkImage(QWidget *parent) : QWidget(parent), m_cacheFromScope(true)
{
    installAccessibility();
}

CachedNetworkImage::CachedNetworkImage(ImageFileCache &cache, QWidget *parent)
    : QWidget(parent), m_cache(&cache)
{
    installAccessibility();
}

void CachedNetworkImage::installAccessibility()
{
    // The static's initialiser runs once in the process, so the factory is installed with the
    // first view and not again with later ones.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
}

CachedNetworkImage::~CachedNetworkImage() = default;

void CachedNetworkImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Given its URL before it was placed under the window's scopes.
    if (m_cacheFromScope && !m_cache && m_state == State::empty && !m_url.trimmed().isEmpty())
        setUrl(m_url);
}

void CachedNetworkImage::setUrl(const QString &url)
{
    m_url = url;
    // Raised before any return below, so clearing the URL also makes a load still under way
    // outdated.
    const quint64 generation = ++m_generation;
    m_synchronous = false;
    if (m_cacheFromScope)
        m_cache = ImageCacheScope::of(this);
    if (url.trimmed().isEmpty() || !m_cache) {
        apply(State::empty);
        return;
    }
    const CachedNetworkImageProvider provider(*m_cache, url);
    if (std::optional<QImage> ready = provider.cachedImage()) {
        // Set before apply(), so that both signal handlers and the frame painter find it when the
        // picture appears.
        m_synchronous = true;
        apply(State::loaded, *std::move(ready));
        return;
    }
    // Must come before load(): a QCoro task starts running at once, and a result that arrived
    // without suspending would otherwise be overwritten by the loading state.
    apply(State::loading);
    runDetached(load(provider, generation), u"image view"_s);
}

// The provider is taken by value, so it lives in the coroutine's frame after setUrl() has returned
// and its local one is gone.
QCoro::Task<> CachedNetworkImage::load(CachedNetworkImageProvider provider, quint64 generation)
{
    const QPointer<CachedNetworkImage> self(this);
    QImage image;
    // Being optional, it tells a failure with an empty message from no failure.
    std::optional<QString> failure;
    try {
        image = co_await provider.load();
    } catch (const AppException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The view may have been deleted during the wait, so self is tested before the member is read.
    // With A requested as 1 and B as 2, a late A finds 1 != 2 and is dropped.
    if (!self || generation != m_generation)
        co_return;
    if (failure)
        apply(State::failed, {}, *failure);
    else
        apply(State::loaded, std::move(image));
}

void CachedNetworkImage::apply(State state, QImage image, QString message)
{
    const bool changed = state != m_state;
    m_state = state;
    m_image = std::move(image);
    m_errorMessage = std::move(message);
    rebuildOverlay();
    updateGeometry();
    update();
    // Emitted last, so handlers see the new picture and overlay. Going from one loaded picture
    // straight to another emits nothing, as the state is the same.
    if (changed)
        Q_EMIT stateChanged(state);
}

// At most one overlay exists: the old one is deleted first, and only loading and failed states
// with a builder get a new one.
void CachedNetworkImage::rebuildOverlay()
{
    delete m_overlay.data();
    QWidget *overlay = nullptr;
    if (m_state == State::loading && m_loadingBuilder)
        overlay = m_loadingBuilder(this);
    else if (m_state == State::failed && m_errorBuilder)
        overlay = m_errorBuilder(this, m_errorMessage);
    m_overlay = overlay;
    if (overlay) {
        overlay->setParent(this);
        overlay->setGeometry(rect());
        // Needed because a widget given a new parent is hidden, and a child added to a visible
        // parent does not show by itself.
        overlay->show();
    }
}

void CachedNetworkImage::setFit(Fit fit)
{
    m_fit = fit;
    update();
}

void CachedNetworkImage::setLoadingBuilder(LoadingBuilder builder)
{
    m_loadingBuilder = std::move(builder);
    // Lets a builder set in the middle of a load take effect at once.
    rebuildOverlay();
}

void CachedNetworkImage::setErrorBuilder(ErrorBuilder builder)
{
    m_errorBuilder = std::move(builder);
    rebuildOverlay();
}

void CachedNetworkImage::setFramePainter(FramePainter painter)
{
    m_framePainter = std::move(painter);
    update();
}

void CachedNetworkImage::setExcludeFromSemantics(bool excluded)
{
    m_excludeFromSemantics = excluded;
}

QRect CachedNetworkImage::imageRect() const
{
    if (m_state != State::loaded)
        return {};
    // Rounded outwards to whole pixels; with cover it can reach beyond the widget.
    return fitted(m_image.size(), rect(), m_fit).toAlignedRect();
}

QSize CachedNetworkImage::sizeHint() const
{
    // Changes with the state, which is why apply() calls updateGeometry().
    return m_state == State::loaded ? m_image.size() : QWidget::sizeHint();
}

void CachedNetworkImage::paintEvent(QPaintEvent *)
{
    if (m_state != State::loaded || m_image.isNull())
        return;
    QPainter painter(this);
    // Cuts off what cover or an unscaled image draws past the edges, and stays in force for the
    // frame painter.
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = fitted(m_image.size(), rect(), m_fit);
    painter.drawImage(target, m_image);
    if (m_framePainter)
        m_framePainter(painter, target.toAlignedRect(), m_synchronous);
}

void CachedNetworkImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so its size is kept equal to the view's by hand.
    if (m_overlay)
        m_overlay->setGeometry(rect());
}
