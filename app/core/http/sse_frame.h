#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <utility>

// One event of a server-sent event stream: its name and its data lines joined by "\n".
struct SseFrame
{
    SseFrame() = default;
    SseFrame(QString event, QByteArray data) : event(std::move(event)), data(std::move(data)) {}
    // Data written as text, as fixtures and tests have it.
    SseFrame(QString event, QStringView data) : event(std::move(event)), data(data.toUtf8()) {}

    // "message" when the block names no event.
    QString event;
    // Well-formed UTF-8 as it came: the JSON parser reads these bytes, and only what is shown
    // becomes text. The reader's data shares the memory of the bytes it was read from (no
    // terminating zero): a frame kept for long keeps that chunk too.
    QByteArray data;

    friend bool operator==(const SseFrame &, const SseFrame &) = default;
};
