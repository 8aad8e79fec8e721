/*
 * Turns posted JSON text into a signal; text that does not parse to an object is dropped silently.
 */
#include "platform/voice/voice_room_bridge.h"

#include <QJsonDocument>

void VoiceRoomBridge::post(const QString &event)
{
    const QJsonDocument document = QJsonDocument::fromJson(event.toUtf8());
    if (document.isObject())
        Q_EMIT posted(document.object());
}
