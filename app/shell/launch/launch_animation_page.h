#pragma once

#include "platform/scope_follower.h"
#include "shell/launch/brand_logo_painter.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>

class BinaryMessenger;

// The launch screen: the turning brand mark on the theme's page background. Once its first
// frame is drawn it tells the host "launchFirstFrameReady" on "vantle/launch", once, so that
// the host's placeholder hands over without a blank frame. With reduced motion the mark
// stands still.
class LaunchAnimationPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPeriod{1100};
    static inline const QString kChannel = QStringLiteral("vantle/launch");
    static inline const QString kFirstFrameMethod = QStringLiteral("launchFirstFrameReady");

    // messenger may be null: then nobody is told.
    explicit LaunchAnimationPage(BinaryMessenger *messenger, QWidget *parent = nullptr);

    // The painter of the frame drawn now.
    BrandLogoPainter logoPainter() const;
    bool isAnimating() const;
    bool hasNotifiedHost() const { return m_notified; }
    QWidget *logo() const { return m_logo; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followMotion();
    void notifyNativeFirstFrameReady();

    QPointer<BinaryMessenger> m_messenger;
    QWidget *m_logo = nullptr;
    QVariantAnimation m_controller;
    bool m_reduced = false;
    bool m_notified = false;
    bool m_firstFrameSeen = false;
    // Painting reads the theme: a new one only needs a repaint.
    ScopeFollower m_scopes{
        this, ScopeFollower::style([this] { update(); }), {.onlyOnChange = true}};
};
