/*
 * Prints named moments of the start to stderr, each with its system-clock time. The functions do
 * not check isEnabled() themselves, so callers ask it first; watchHome() also needs the
 * application object to exist.
 */
#include "startup_report.h"

#include "launch_placeholder.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

// The time is in microseconds since the clock's epoch: 1.5 seconds after it would print as
// 1500000.
void print(const char *name)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(
        stderr,
        "%s %lld\n",
        name,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

// Removes itself after the first paint of the chat shell or anything inside it.
class HomePaintWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    // Installed on the application, it sees events before their receivers do and returns false
    // throughout, so each paint still goes ahead.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        for (auto *widget = static_cast<QWidget *>(watched); widget;
             widget = widget->parentWidget()) {
            if (widget->objectName() == QLatin1String("chat-shell")) {
                print("home-painted");
                // Removed at once so that no later paint prints again; deletion waits because this
                // object's own method is still running.
                qApp->removeEventFilter(this);
                deleteLater();
                break;
            }
        }
        return false;
    }
};

} // namespace

namespace StartupReport {

bool isEnabled()
{
    // Being set is enough: an empty value or "0" turns the report on too.
    return qEnvironmentVariableIsSet("KESTRIN_REPORT_FIRST_FRAME");
}

void watchFirstFrame(LaunchPlaceholder *placeholder)
{
    QObject::connect(placeholder, &LaunchPlaceholder::firstFramePainted, placeholder, [] {
        print("first-frame");
    });
}

void markLibraryStarted()
{
    print("library-started");
}

void watchHome()
{
    qApp->installEventFilter(new HomePaintWatcher(qApp));
}

} // namespace StartupReport
