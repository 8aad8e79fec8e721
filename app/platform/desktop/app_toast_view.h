#pragma once

#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_action_button.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>

struct AppToastStyle;

// One shown toast: a layer over the whole overlay that ignores the pointer and paints the
// card at its top centre. Screen readers get it as an alert named by the message. An action's
// button is the layer's sibling over the card, since a layer that lets the pointer through
// lets it through its children too. AppToast makes them and keeps one at a time; a view
// removes itself only when told to.
class AppToastView : public QWidget
{
    Q_OBJECT

public:
    AppToastView(QWidget *overlay,
                 QString message,
                 AppToastTone tone,
                 std::chrono::milliseconds displayDuration,
                 const QString &actionLabel = {});
    ~AppToastView() override;

    const QString &message() const { return m_message; }
    AppToastTone tone() const { return m_tone; }
    std::chrono::milliseconds displayDuration() const { return m_displayDuration; }
    // The action's button, or nullptr for a toast without one.
    AppToastActionButton *actionButton() const { return m_action; }

    // Called once the display time is over.
    void setOnDismiss(std::function<void()> onDismiss);
    // Called when the action's button is pressed.
    void setOnAction(std::function<void()> onAction);
    // Shows the toast and starts the display time; the entrance is skipped when motion is
    // reduced.
    void start();
    // Takes the toast away at once, without an exit; its timer no longer fires.
    void remove();

    // The card in this layer's coordinates, where it rests once the entrance is over.
    QRect cardRect() const;
    // 0 before the entrance, 1 once it is over.
    qreal entranceProgress() const { return m_entranceProgress; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Layout;

    AppToastStyle toastStyle() const;
    Layout layoutFor(const AppToastStyle &style) const;
    void paintIcon(QPainter &painter, const QRectF &box, const AppToastStyle &style) const;
    void placeAction();
    void raiseLayers();

    QString m_message;
    AppToastTone m_tone = AppToastTone::info;
    QPointer<QWidget> m_overlay;
    std::chrono::milliseconds m_displayDuration{0};
    QPointer<AppToastActionButton> m_action;
    std::function<void()> m_onDismiss;
    std::function<void()> m_onAction;
    QTimer m_timer;
    QVariantAnimation m_entrance;
    qreal m_entranceProgress = 0;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] {
                               placeAction();
                               update();
                           })};
};
