#include "main.h"

#include "core/app_config.h"
#include "core/app_version_info.h"
#include "core/debug_printer.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"

#include <QApplication>

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

QWidget *appMain(BinaryMessenger &messenger, QWidget *parent)
{
    Q_UNUSED(messenger);
    const AppConfig config = AppConfig::fromEnvironment();
    DebugPrinter::instance().install(config.environment);

    // Until the appearance preference exists, the desktop palette's lightness picks the theme.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    const VantleAppTheme theme =
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light);
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        theme.applyTo(*application);
    auto *root = new AppStringsScope(AppStrings::forLocale(QLocale::system()), parent);
    root->setObjectName(QStringLiteral("app-root"));
    root->setWindowTitle(config.appName);
    auto *themed = new ThemeScope(theme);
    root->setChild(themed);
    auto *content = new QWidget;
    themed->setChild(content);
    auto *layout = new QVBoxLayout(content);
    layout->addStretch();
    auto *title = new QLabel(config.appName, content);
    title->setObjectName(QStringLiteral("app-name"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(theme.textTheme.headlineMedium.font());
    layout->addWidget(title);
    auto *version =
        new QLabel(AppVersionInfo::fromPlatform(config.environment).displayLabel(), content);
    version->setObjectName(QStringLiteral("app-version"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    layout->addStretch();
    return root;
}
