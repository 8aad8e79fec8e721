#include "core/app_exception.h"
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

    try {
        MainWindow window;
        window.show();
        return QApplication::exec();
    } catch (const AppException &error) {
        std::fprintf(stderr, "kestrin: %s\n", error.what());
        return 1;
    }
}
