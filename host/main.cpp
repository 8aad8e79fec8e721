#include "core/app_exception.h"
#include "core/debug_printer.h"
#include "main_window.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Debian's Qt 6.4 plays nothing through the GStreamer backend; FFmpeg's works.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrin"));

    int status = 1;
    try {
        MainWindow window;
        window.show();
        status = QApplication::exec();
    } catch (const AppException &error) {
        std::fprintf(stderr, "kestrin: %s\n", error.what());
    }
    // Paced lines still queued would be lost with the process.
    DebugPrinter::instance().flush();
    return status;
}
