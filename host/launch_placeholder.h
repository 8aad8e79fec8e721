#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <chrono>

// Covers the library's view with the brand mark until the library reports its first frame.
// It lets the mouse through, and paints its background itself rather than being an opaque
// widget: Qt would then skip painting the library underneath, whose first frame would never
// come.
class LaunchPlaceholder : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultFallback{8000};
    static constexpr std::chrono::milliseconds kFadeDuration{160};

    // Follows parent's size; dismisses itself after fallback unless dismissed earlier.
    LaunchPlaceholder(QColor background,
                      QWidget *parent,
                      std::chrono::milliseconds fallback = kDefaultFallback);

    // Fades out and deletes itself; only the first call does anything.
    void dismiss();
    bool isDismissed() const { return m_dismissed; }
    // 1 until dismissed, then down to 0 as it fades.
    qreal opacity() const { return m_opacity; }

Q_SIGNALS:
    void dismissStarted();
    // Once, after its first paint.
    void firstFramePainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QTimer m_fallback;
    qreal m_opacity = 1.0;
    bool m_dismissed = false;
    bool m_painted = false;
};
