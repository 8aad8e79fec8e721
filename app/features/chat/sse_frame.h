#pragma once

#include <QString>

// One event of a server-sent event stream: its name and its data lines joined by "\n".
struct SseFrame
{
    // "message" when the block names no event.
    QString event;
    QString data;

    friend bool operator==(const SseFrame &, const SseFrame &) = default;
};
