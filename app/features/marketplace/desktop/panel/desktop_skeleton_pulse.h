#pragma once

#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// Placeholder content that pulses between 0.55 and 1 opacity, 850 ms each way, and carries
// label for assistive tools. When the desktop asks for reduced motion it stands still, fully
// opaque.
class DesktopSkeletonPulse : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kLowest = 0.55;
    static constexpr int kHalfPeriodMs = 850;

    // Takes child.
    DesktopSkeletonPulse(QString label, QWidget *child, QWidget *parent = nullptr);
    ~DesktopSkeletonPulse() override;

    qreal opacity() const;
    bool isPulsing() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();

    QGraphicsOpacityEffect *m_effect = nullptr;
    QVariantAnimation *m_pulse = nullptr;
};
