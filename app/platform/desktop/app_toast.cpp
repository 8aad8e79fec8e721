/*
 * Keeps the application's single toast in one static pointer and swaps it on each accepted
 * request. show() checks its input, removes the old toast, builds a view on the nearest navigator,
 * sets its handlers and only then starts it. The pointer empties by itself when the navigator
 * deletes the view.
 */
#include "platform/desktop/app_toast.h"

#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"

#include <QPointer>

namespace {

// One toast for the whole application, whichever window or navigator shows it.
QPointer<AppToastView> s_current;
std::optional<std::chrono::milliseconds> s_durationOverride;

} // namespace

void AppToast::show(const QWidget *context, const QString &message, AppToastTone tone)
{
    show(context, message, AppToastOptions{.tone = tone});
}

void AppToast::show(const QWidget *context, const QString &message, AppToastOptions options)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return;
    AppNavigator *overlay = AppNavigator::of(context);
    if (!overlay)
        return;
    // Comes after the checks above, so that a refused request leaves the shown toast alone.
    hide();

    std::optional<AppToastAction> action = std::move(options.action);
    if (action && action->label.trimmed().isEmpty())
        action.reset();
    // The caller's time wins, then the override, then the default: 5000 stays 5000 under an
    // override of 50, and with neither it is 3000.
    const std::chrono::milliseconds duration = options.duration.value_or(displayDuration());
    auto *view = new AppToastView(
        overlay, text, options.tone, duration, action ? action->label.trimmed() : QString());
    s_current = view;
    const QPointer<AppToastView> entry = view;
    // The timer of a replaced toast must not take its successor away.
    view->setOnDismiss([entry] {
        if (entry && s_current == entry)
            hide();
    });
    if (action) {
        view->setOnAction([entry, onPressed = std::move(action->onPressed)] {
            // A press that arrives after this toast was replaced must not end the new one.
            if (!entry || s_current != entry)
                return;
            // The callback may show the next toast; this one is gone first.
            const std::function<void()> callback = onPressed;
            hide();
            if (callback)
                callback();
        });
    }
    view->start();
}

void AppToast::hide()
{
    const QPointer<AppToastView> entry = s_current;
    // Cleared before remove(), so current() no longer returns a toast that is on its way out.
    s_current = nullptr;
    if (entry)
        entry->remove();
}

AppToastView *AppToast::current()
{
    return s_current;
}

std::chrono::milliseconds AppToast::displayDuration()
{
    return s_durationOverride.value_or(kDisplayDuration);
}

void AppToast::setDisplayDurationOverride(std::optional<std::chrono::milliseconds> duration)
{
    s_durationOverride = duration;
}
