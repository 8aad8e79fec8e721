/*
 * Queues log lines and writes them in paced bursts. print() queues lines and drain() writes them
 * until the burst budget is spent, then starts the single-shot timer, whose timeout resets the
 * budget and drains again. flush() bypasses the pacing.
 */
#include "core/debug_printer.h"

#include <cstdio>

DebugPrinter::DebugPrinter()
{
    m_pauseTimer.setSingleShot(true);
    m_pauseTimer.setInterval(kDefaultPause);
    connect(&m_pauseTimer, &QTimer::timeout, this, [this] {
        m_printedInBurst = 0;
        drain();
    });
}

DebugPrinter &DebugPrinter::instance()
{
    static DebugPrinter printer;
    return printer;
}

void DebugPrinter::install(AppEnvironment environment)
{
    setEnabled(environment == AppEnvironment::qa);
}

void DebugPrinter::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        // Lines still waiting are discarded here, not written.
        m_pending.clear();
        m_pauseTimer.stop();
        m_printedInBurst = 0;
    }
}

void DebugPrinter::setSink(Sink sink)
{
    // Queued lines go to the old sink before the new one takes over.
    flush();
    m_sink = std::move(sink);
}

void DebugPrinter::setPacing(int burstCharacters, std::chrono::milliseconds pause)
{
    // With a limit of 0 the test in drain() would hold before the first line, and nothing would be
    // written.
    m_burstCharacters = qMax(1, burstCharacters);
    m_pauseTimer.setInterval(pause);
}

void DebugPrinter::print(const QString &message)
{
    if (!m_enabled)
        return;
    const QStringList lines = message.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        m_pending.enqueue(line);
    if (!m_pauseTimer.isActive())
        drain();
}

void DebugPrinter::drain()
{
    while (!m_pending.isEmpty()) {
        // Tested between lines, so a line is never cut: with a limit of 10, a 30-character line
        // still goes out whole.
        if (m_printedInBurst >= m_burstCharacters) {
            m_pauseTimer.start();
            return;
        }
        const QString line = m_pending.dequeue();
        m_printedInBurst += int(line.size()) + 1;
        write(line);
    }
}

void DebugPrinter::flush()
{
    m_pauseTimer.stop();
    while (!m_pending.isEmpty())
        write(m_pending.dequeue());
    m_printedInBurst = 0;
}

void DebugPrinter::write(const QString &line)
{
    if (m_sink) {
        m_sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

void debugPrint(const QString &message)
{
    DebugPrinter::instance().print(message);
}
