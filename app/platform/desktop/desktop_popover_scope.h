#pragma once

#include "core/app_clock.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <chrono>
#include <optional>

// Remembers the control the user pressed last inside it, so that a popover opened by that
// press anchors to it without the caller naming an anchor. The root places one around the
// whole application content. Button-like controls are QAbstractButtons and widgets with the
// kTapTargetProperty set to true; a press elsewhere anchors to the pointer itself.
class DesktopPopoverScope : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::microseconds kAnchorLifetime{2'000'000};
    static constexpr const char *kTapTargetProperty = "kestrinTapTarget";

    // The clock measures the anchor's age; it outlives the scope.
    explicit DesktopPopoverScope(QWidget *parent = nullptr, AppClock &clock = AppClock::system());

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    // The last press's anchor in global coordinates while it is younger than kAnchorLifetime.
    std::optional<QRectF> recentPointerAnchor() const;

    static DesktopPopoverScope *of(const QWidget *widget);
    static void markTapTarget(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recordPress(QWidget *target, const QPointF &globalPos);

    AppClock &m_clock;
    std::optional<QRectF> m_anchor;
    AppClock::TimePoint m_recordedAt;
    QPointer<QWidget> m_child;
};
