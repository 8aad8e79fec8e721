#pragma once

#include <QWidget>

// The call's round emblem: grows and glows with the pulse while the agent is active.
class VoiceOrb : public QWidget
{
public:
    static constexpr int kDiameter = 72;

    explicit VoiceOrb(QWidget *parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    // 0 to 1.
    void setPulse(double pulse);

    QSize sizeHint() const override { return {kDiameter + 40, kDiameter + 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_active = false;
    double m_pulse = 0;
};
