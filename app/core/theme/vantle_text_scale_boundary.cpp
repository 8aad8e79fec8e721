/*
 * Measures the desktop's text size as a factor of the design base and publishes it capped. A
 * boundary stores the factor when it is built and measures again on an application font change,
 * emitting a signal if the capped value moved. of() prefers the nearest boundary's stored factor
 * and otherwise measures directly, without the cap.
 */
#include "core/theme/vantle_text_scale_boundary.h"

#include "core/inherited_scope.h"

#include <QEvent>
#include <QFontDatabase>

#include <algorithm>

namespace {

// One value for the whole process, shared by all boundaries.
std::optional<qreal> &scaleOverride()
{
    static std::optional<qreal> value;
    return value;
}

} // namespace

VantleTextScaleBoundary::VantleTextScaleBoundary(QWidget *parent)
    : SingleChildWidget(parent), m_textScale(boundedSystemTextScale())
{}

void VantleTextScaleBoundary::refresh()
{
    const qreal scale = boundedSystemTextScale();
    // Compares capped factors, so going from 13 pt to 15 pt emits nothing: both give 1.2.
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    Q_EMIT textScaleChanged();
}

qreal VantleTextScaleBoundary::bounded(std::optional<qreal> factor)
{
    // A zero or negative factor counts as no reading. 9 pt passes as 0.9, while 15 pt gives 1.5
    // and is cut to 1.2.
    if (!factor || *factor <= 0)
        return 1.0;
    return std::min(*factor, kMaxTextScale);
}

std::optional<qreal> VantleTextScaleBoundary::systemTextScale()
{
    if (scaleOverride())
        return scaleOverride();
    // The platform theme's font, not QApplication::font(): the theme replaces the latter with
    // its own pixel-sized body font.
    const qreal points = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
    // pointSizeF() is -1 for a font whose size was set in pixels.
    if (points <= 0)
        return std::nullopt;
    return points / kDesignBasePointSize;
}

void VantleTextScaleBoundary::setSystemTextScaleOverride(std::optional<qreal> factor)
{
    // Existing boundaries keep their stored factor until refresh() runs on them.
    scaleOverride() = factor;
}

qreal VantleTextScaleBoundary::of(const QWidget *widget)
{
    if (const auto *boundary = nearestScope<VantleTextScaleBoundary>(widget))
        return boundary->textScale();
    const std::optional<qreal> system = systemTextScale();
    return system && *system > 0 ? *system : 1.0;
}

void VantleTextScaleBoundary::changeEvent(QEvent *event)
{
    // The desktop's font setting reaches the application as a font change.
    if (event->type() == QEvent::ApplicationFontChange)
        refresh();
    QWidget::changeEvent(event);
}
