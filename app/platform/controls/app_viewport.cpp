/*
 * Stretches one child over its area, less the left and right insets, and paints the theme's
 * surface colour behind it. A new size and new insets both lead to the same comparison with
 * m_lastMediaSize, so mediaSizeChanged is emitted only when the resulting room differs.
 */
#include "platform/controls/app_viewport.h"

#include "core/inherited_scope.h"
#include "core/theme/theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

AppViewport::AppViewport(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // Replaces the layout's default margins, which come from the style, with the insets, zero at
    // first.
    applyInsets();
    setChild(child);
}

void AppViewport::setChild(QWidget *child)
{
    if (child == m_child)
        return;
    // The old child is deleted, not handed back. m_child is a QPointer, so a child already
    // destroyed elsewhere reads as null here and is not deleted twice.
    delete m_child;
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

void AppViewport::setSafeAreaInsets(const QMargins &insets)
{
    if (insets == m_safeArea)
        return;
    m_safeArea = insets;
    applyInsets();
}

QSize AppViewport::mediaSize() const
{
    // A width of 400 with insets of 30 and 20 leaves 350. A viewport narrower than its insets
    // would come out negative, so the result stops at zero.
    return size()
        .shrunkBy(QMargins(m_safeArea.left(), 0, m_safeArea.right(), 0))
        .expandedTo(QSize(0, 0));
}

AppViewport *AppViewport::of(const QWidget *widget)
{
    return nearestScope<AppViewport>(widget);
}

QSize AppViewport::mediaSizeOf(const QWidget *widget)
{
    if (const AppViewport *viewport = of(widget))
        return viewport->mediaSize();
    return widget ? widget->window()->size() : QSize();
}

void AppViewport::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeScope::of(this).scheme.surface);
}

void AppViewport::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize media = mediaSize();
    if (media != m_lastMediaSize) {
        m_lastMediaSize = media;
        Q_EMIT mediaSizeChanged(media);
    }
}

void AppViewport::applyInsets()
{
    layout()->setContentsMargins(m_safeArea.left(), 0, m_safeArea.right(), 0);
    const QSize media = mediaSize();
    if (media != m_lastMediaSize) {
        m_lastMediaSize = media;
        Q_EMIT mediaSizeChanged(media);
    }
}
