#include "main.h"

#include "core/app_config.h"
#include "core/app_version_info.h"
#include "core/debug_printer.h"
#include "core/strings/app_strings_scope.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

QWidget *appMain(BinaryMessenger &messenger, QWidget *parent)
{
    Q_UNUSED(messenger);
    const AppConfig config = AppConfig::fromEnvironment();
    DebugPrinter::instance().install(config.environment);

    auto *root = new AppStringsScope(AppStrings::forLocale(QLocale::system()), parent);
    root->setObjectName(QStringLiteral("app-root"));
    root->setWindowTitle(config.appName);
    auto *content = new QWidget;
    root->setChild(content);
    auto *layout = new QVBoxLayout(content);
    layout->addStretch();
    auto *title = new QLabel(config.appName, content);
    title->setObjectName(QStringLiteral("app-name"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    title->setFont(font);
    layout->addWidget(title);
    auto *version =
        new QLabel(AppVersionInfo::fromPlatform(config.environment).displayLabel(), content);
    version->setObjectName(QStringLiteral("app-version"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    layout->addStretch();
    return root;
}
