#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AppToastView;
class QWidget;

enum class AppToastTone { info, success, error };

// A button on the toast's card. Pressing it ends the toast, then calls onPressed.
struct AppToastAction
{
    QString label;
    std::function<void()> onPressed;
};

struct AppToastOptions
{
    AppToastTone tone = AppToastTone::info;
    std::optional<AppToastAction> action;
    // How long the toast stays; the application's display time when unset.
    std::optional<std::chrono::milliseconds> duration;
};

// The application's one transient message: shown at the top of the nearest navigator for a
// few seconds, above its routes and transparent to the pointer. A toast with an action takes
// the pointer and the keyboard for its button only. A new toast anywhere in the application
// replaces the shown one at once.
class AppToast
{
public:
    static constexpr std::chrono::milliseconds kDisplayDuration{3000};

    AppToast() = delete;

    // Shows the trimmed message over the navigator holding context. A blank message, or a
    // context outside any navigator, does nothing and leaves a shown toast in place.
    static void
    show(const QWidget *context, const QString &message, AppToastTone tone = AppToastTone::info);
    // The same with a tone, an action and a display time of the caller's. An action with a
    // blank label shows no button.
    static void show(const QWidget *context, const QString &message, AppToastOptions options);
    // Removes the shown toast at once, without an exit; nothing when none is shown.
    static void hide();

    // The toast on screen, or nullptr.
    static AppToastView *current();

    // The display time of a toast that names none.
    static std::chrono::milliseconds displayDuration();
    // For tests: a shorter default display time until reset with nullopt. A duration given
    // with the options still holds.
    static void setDisplayDurationOverride(std::optional<std::chrono::milliseconds> duration);
};
