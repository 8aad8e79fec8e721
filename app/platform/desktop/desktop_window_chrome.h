#pragma once

#include "core/method_channel.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class AppNavigator;
class DesktopDivider;
class DesktopTitleStrip;

// Connects the application's navigation to the host's window over "vantle/window_navigation":
// tells it whether a back control is needed, takes over the title-bar area when the host
// allows it (a 51 px strip that drags the window and holds a compact back button), and pops
// the right navigator when the host's back item is used. Pages below it ask it, as an
// inherited scope, whether the window provides a back control and how to lift their bars.
class DesktopWindowChrome : public QWidget
{
    Q_OBJECT

public:
    static QString channelName() { return QStringLiteral("vantle/window_navigation"); }
    // Takes an owner and whether that owner now shows its own bar in the title strip.
    using PageBarReporter = std::function<void(QObject *owner, bool present)>;

    explicit DesktopWindowChrome(BinaryMessenger &messenger, QWidget *parent = nullptr);
    ~DesktopWindowChrome() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    void setRootNavigator(AppNavigator *navigator);
    void setContentNavigator(AppNavigator *navigator);

    bool nativeBack() const { return m_nativeBack; }
    bool pageTitleBar() const { return m_pageTitleBar; }
    DesktopTitleStrip *titleStrip() const { return m_strip; }
    void reportPageBar(QObject *owner, bool present);
    // The pop of the host's back item: the root navigator first (a dialog, popover or
    // full-window page goes before the content page below it), else the content navigator.
    void navigateBack();

    // Queries of the nearest chrome at or above widget; false or empty without one.
    static DesktopWindowChrome *of(const QWidget *widget);
    static bool hasNativeBack(const QWidget *widget);
    static bool hasPageTitleBar(const QWidget *widget);
    static PageBarReporter pageTitleBarReporter(const QWidget *widget);
    // Asks the host to move the window with the pointer event in progress.
    static QCoro::Task<> startWindowDrag(const QWidget *widget);

Q_SIGNALS:
    // Each turns from false to true at most once.
    void nativeBackChanged();
    void pageTitleBarChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct BackConfiguration
    {
        bool dark = false;
        QString label;
        bool visible = false;
        bool operator==(const BackConfiguration &) const = default;
    };

    QCoro::Task<> enablePageTitleBar();
    QCoro::Task<> sendBackButton(BackConfiguration configuration);
    void connectNavigator(AppNavigator *navigator);
    void scheduleUpdate();
    void updateConfiguration();
    void refreshStrip();
    bool canPop() const;

    MethodChannel m_channel;
    QPointer<QWidget> m_child;
    QPointer<AppNavigator> m_rootNavigator;
    QPointer<AppNavigator> m_contentNavigator;
    DesktopTitleStrip *m_strip = nullptr;
    DesktopDivider *m_divider = nullptr;
    bool m_nativeBack = false;
    bool m_pageTitleBar = false;
    bool m_updateScheduled = false;
    QSet<QObject *> m_pageBarOwners;
    std::optional<BackConfiguration> m_lastConfiguration;
    // Theme and strings are inherited: follow the scopes this chrome now sits in.
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { scheduleUpdate(); })};
};
