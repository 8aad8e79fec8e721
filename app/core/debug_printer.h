#pragma once

#include "core/app_environment.h"

#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

// The one logging path of the application. Prints only when enabled (the qa environment).
// Output is paced: a burst of up to burstCharacters goes out at once, then the printer
// pauses before the next burst. Pacing only delays lines; none is dropped or reordered.
// Lives on the main thread.
class DebugPrinter : public QObject
{
    Q_OBJECT

public:
    using Sink = std::function<void(const QString &line)>;

    static constexpr int kDefaultBurstCharacters = 12 * 1024;
    static constexpr std::chrono::milliseconds kDefaultPause{1000};

    static DebugPrinter &instance();

    // Enabled exactly in qa.
    void install(AppEnvironment environment);
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Where lines go; standard error by default. An empty sink restores the default.
    void setSink(Sink sink);
    void setPacing(int burstCharacters, std::chrono::milliseconds pause);

    // Splits message into lines and queues them.
    void print(const QString &message);
    // Writes every queued line now, ignoring the pacing (used before the process exits).
    void flush();
    qsizetype pendingLines() const { return m_pending.size(); }

private:
    DebugPrinter();

    void drain();
    void write(const QString &line);

    bool m_enabled = false;
    Sink m_sink;
    int m_burstCharacters = kDefaultBurstCharacters;
    int m_printedInBurst = 0;
    QQueue<QString> m_pending;
    QTimer m_pauseTimer;
};

// Shorthand for DebugPrinter::instance().print(message).
void debugPrint(const QString &message);
