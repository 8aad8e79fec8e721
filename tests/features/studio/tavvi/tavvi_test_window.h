#pragma once

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/navigation/app_navigator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <memory>

// A shown window holding a navigator whose first route is a plain page, in a theme and a
// language, for pages that push themselves over it.
struct TavviTestWindow
{
    explicit TavviTestWindow(bool dark = false, bool chinese = false, QSize size = {900, 1400})
    {
        theme = std::make_unique<ThemeScope>(
            VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
        auto *strings =
            new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
        theme->setChild(strings);
        navigator = new AppNavigator;
        strings->setChild(navigator);
        root = new QWidget;
        runDetached(navigator->push(AppRoute::page(root)));
        theme->resize(size);
        theme->show();
    }

    // Saves the window as folder/name.png.
    void shoot(const QString &folder, const QString &name) const
    {
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        QVERIFY(theme->grab().save(folder + u'/' + name + QStringLiteral(".png")));
    }

    std::unique_ptr<ThemeScope> theme;
    AppNavigator *navigator = nullptr;
    QWidget *root = nullptr;
};
