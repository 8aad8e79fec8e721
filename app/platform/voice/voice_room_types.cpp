#include "platform/voice/voice_room_types.h"

QString VoiceSessionError::message() const
{
    switch (kind) {
    case Kind::connection:
        return QStringLiteral("Connection failed: ") + detail;
    case Kind::sender:
        return QStringLiteral("Message sender failed: ") + detail;
    case Kind::receiver:
        return QStringLiteral("Message receiver failed: ") + detail;
    }
    return detail;
}
