/*
 * Puts up a visible top-level window in which a test can open sheets. The constructor nests the
 * parts from outside in: strings scope, theme scope, navigator, then an empty home page as the
 * first route. A test pushes its sheet through navigator and picks up the widget with wait.
 */
#pragma once

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include <QDir>
#include <QTest>
#include <QWidget>

// A window with texts, theme and a navigator, for the sheets.
struct SheetWindow
{
    explicit SheetWindow(const AppStrings &texts = AppStrings::english(),
                         VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        auto *theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        home = new QWidget;
        navigator->push(AppRoute::page(home, QStringLiteral("home")));
        window.resize(1000, 900);
        window.show();
    }

    // An empty name matches the first child of type T. When qWaitFor times out, the result is
    // whatever the last look found: null, or a widget that exists but is still hidden.
    template <typename T> T *wait(const QString &name = {})
    {
        T *found = nullptr;
        QTest::qWaitFor([&] {
            found = window.findChild<T *>(name);
            return found != nullptr && found->isVisible();
        });
        return found;
    }

    // Saved under KESTRIN_STORAGE_SHOTS when it is set.
    void shot(QWidget *widget, const QString &name) const
    {
        const QString folder = qEnvironmentVariable("KESTRIN_STORAGE_SHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
        }
    }

    AppStringsScope window;
    AppNavigator *navigator = nullptr;
    QWidget *home = nullptr;
};
