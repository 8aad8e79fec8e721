#pragma once

#include "core/debug_printer.h"

#include <QStringList>

#include <limits>

// For tests: while alive, the debug printer is enabled without pacing and every line it
// prints is kept in lines(); the previous state comes back on destruction.
class DebugPrintCapture
{
public:
    DebugPrintCapture() : m_wasEnabled(DebugPrinter::instance().isEnabled())
    {
        DebugPrinter &printer = DebugPrinter::instance();
        printer.setEnabled(true);
        printer.setPacing(std::numeric_limits<int>::max(), DebugPrinter::kDefaultPause);
        printer.setSink([this](const QString &line) { m_lines.append(line); });
    }

    ~DebugPrintCapture()
    {
        DebugPrinter &printer = DebugPrinter::instance();
        printer.setSink({});
        printer.setPacing(DebugPrinter::kDefaultBurstCharacters, DebugPrinter::kDefaultPause);
        printer.setEnabled(m_wasEnabled);
    }

    DebugPrintCapture(const DebugPrintCapture &) = delete;
    DebugPrintCapture &operator=(const DebugPrintCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    bool m_wasEnabled;
    QStringList m_lines;
};
