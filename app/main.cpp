#include "main.h"

#include "core/app_config.h"
#include "core/debug_printer.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

QWidget *appMain(BinaryMessenger &messenger, QWidget *parent)
{
    Q_UNUSED(messenger);
    const AppConfig config = AppConfig::fromEnvironment();
    DebugPrinter::instance().install(config.environment);

    auto *root = new QWidget(parent);
    root->setObjectName(QStringLiteral("app-root"));
    root->setWindowTitle(config.appName);
    auto *layout = new QVBoxLayout(root);
    auto *title = new QLabel(config.appName, root);
    title->setObjectName(QStringLiteral("app-name"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    title->setFont(font);
    layout->addWidget(title);
    return root;
}
