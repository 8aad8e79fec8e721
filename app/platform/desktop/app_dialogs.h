#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <type_traits>
#include <utility>

// Dialogs and modals opened as desktop popovers and awaited. Each task completes with the
// value the dialog popped with, converted to T, or none when the dialog was dismissed (the
// barrier, Escape, "Close"), popped with a value that is not a T, or when its navigator went
// away with the window. The content pops its result itself:
//
//     AppNavigator::of(okButton)->pop(QVariant::fromValue(choice));
//
// Open them from a view with a QPointer guard around the co_await, as for any task.

struct AppDialogOptions
{
    // Anchors the dialog to this widget while it exists, instead of the last press or focus.
    QPointer<QWidget> anchorContext;
    // Top centre of the window, whatever opened it.
    bool anchorToWindow = false;
    // A click beside the dialog or Escape dismisses it.
    bool barrierDismissible = true;
    // The window's root navigator; else the one nearest to the opening widget.
    bool useRootNavigator = true;
    // The route's name on the navigator's stack.
    QString name;
};

// Limits of a modal's size, in logical pixels.
struct AppBoxConstraints
{
    int minWidth = 0;
    int maxWidth = QWIDGETSIZE_MAX;
    int minHeight = 0;
    int maxHeight = QWIDGETSIZE_MAX;
};

struct DesktopModalOptions
{
    // The dialog theme's widths when unset.
    std::optional<AppBoxConstraints> desktopConstraints;
    // Puts content taller than the modal into a scroll view instead of cutting it.
    bool scrollDesktopContent = false;
};

// What the pages pass to showAppModal. The sheet fields are accepted for callers written for
// bottom sheets and change nothing: on the desktop every modal is a dialog.
struct AppModalOptions : DesktopModalOptions
{
    QColor backgroundColor;
    QColor barrierColor;
    bool clipContent = false;
    bool isScrollControlled = false;
    std::optional<int> shapeRadius;
    bool showDragHandle = false;
    bool useSafeArea = false;
};

// The untyped form of showAppDialog: the value popped, as the navigator gives it. Takes
// ownership of content; without a navigator around context the content is deleted and the
// task completes without a result.
QCoro::Task<std::optional<QVariant>>
showAppDialogValue(QWidget *context, QWidget *content, AppDialogOptions options = {});
// content with a "Close" row under it, at most 720 high, as showDesktopModal shows it.
QCoro::Task<std::optional<QVariant>>
showDesktopModalValue(QWidget *context, QWidget *content, DesktopModalOptions options = {});

template <typename T> std::optional<T> appDialogResultAs(const std::optional<QVariant> &result)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        return result;
    } else {
        if (!result || !result->isValid())
            return std::nullopt;
        QVariant converted = *result;
        if (!converted.convert(QMetaType::fromType<T>()))
            return std::nullopt;
        return converted.template value<T>();
    }
}

template <typename T = QVariant>
QCoro::Task<std::optional<T>>
showAppDialog(QWidget *context, QWidget *content, AppDialogOptions options = {})
{
    QCoro::Task<std::optional<QVariant>> pending =
        showAppDialogValue(context, content, std::move(options));
    const std::optional<QVariant> result = co_await std::move(pending);
    co_return appDialogResultAs<T>(result);
}

template <typename T = QVariant>
QCoro::Task<std::optional<T>>
showDesktopModal(QWidget *context, QWidget *content, DesktopModalOptions options = {})
{
    QCoro::Task<std::optional<QVariant>> pending =
        showDesktopModalValue(context, content, std::move(options));
    const std::optional<QVariant> result = co_await std::move(pending);
    co_return appDialogResultAs<T>(result);
}

template <typename T = QVariant>
QCoro::Task<std::optional<T>>
showAppModal(QWidget *context, QWidget *content, AppModalOptions options = {})
{
    DesktopModalOptions desktop = options;
    QCoro::Task<std::optional<QVariant>> pending =
        showDesktopModalValue(context, content, std::move(desktop));
    const std::optional<QVariant> result = co_await std::move(pending);
    co_return appDialogResultAs<T>(result);
}
