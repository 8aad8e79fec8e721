#pragma once

#include "core/single_child_widget.h"
#include <QPointer>

#include <QWidget>

#include <optional>

// Keeps the user's text-size setting from enlarging text beyond 1.2 times; smaller settings
// pass unchanged. The root wraps each route's content in one, and views read the bounded
// factor with of() when they build their fonts.
//
// On Linux the system text scale is the desktop's general font against the design base of
// 10 pt (the size Plasma and the Qt platform themes ship with): the font setting is what a
// user changes to get larger text, while Xft.dpi already goes into the device pixel ratio and
// would count twice.
class VantleTextScaleBoundary : public SingleChildWidget
{
    Q_OBJECT

public:
    static constexpr qreal kMaxTextScale = 1.2;
    static constexpr qreal kDesignBasePointSize = 10.0;

    explicit VantleTextScaleBoundary(QWidget *parent = nullptr);

    // The bounded factor this boundary publishes.
    qreal textScale() const { return m_textScale; }
    // Reads the system scale again; emits textScaleChanged when the bounded factor moved.
    void refresh();

    // factor clamped to at most kMaxTextScale; no factor is 1.0.
    static qreal bounded(std::optional<qreal> factor);
    // The desktop's text scale, or the override when one is set; none when the platform
    // reports no usable font size.
    static std::optional<qreal> systemTextScale();
    static qreal boundedSystemTextScale() { return bounded(systemTextScale()); }
    // For tests and the gallery: replaces the desktop's scale until reset with nullopt.
    static void setSystemTextScaleOverride(std::optional<qreal> factor);

    // The factor of the nearest boundary at or above widget; outside any boundary the system
    // scale unbounded, as the platform gives it.
    static qreal of(const QWidget *widget);

Q_SIGNALS:
    void textScaleChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    qreal m_textScale = 1.0;
};
