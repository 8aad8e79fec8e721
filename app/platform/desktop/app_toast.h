#pragma once

#include <QString>

#include <chrono>
#include <optional>

class AppToastView;
class QWidget;

enum class AppToastTone { info, success, error };

// The application's one transient message: shown at the top of the nearest navigator for a
// few seconds, above its routes and transparent to the pointer. A new toast anywhere in the
// application replaces the shown one at once.
class AppToast
{
public:
    static constexpr std::chrono::milliseconds kDisplayDuration{3000};

    AppToast() = delete;

    // Shows the trimmed message over the navigator holding context. A blank message, or a
    // context outside any navigator, does nothing and leaves a shown toast in place.
    static void
    show(const QWidget *context, const QString &message, AppToastTone tone = AppToastTone::info);
    // Removes the shown toast at once, without an exit; nothing when none is shown.
    static void hide();

    // The toast on screen, or nullptr.
    static AppToastView *current();

    static std::chrono::milliseconds displayDuration();
    // For tests: a shorter display time until reset with nullopt.
    static void setDisplayDurationOverride(std::optional<std::chrono::milliseconds> duration);
};
