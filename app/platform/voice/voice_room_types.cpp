/*
 * Turns failures into text: a session error by its kind, an exception by its type.
 */
#include "platform/voice/voice_room_types.h"

#include "core/app_exception.h"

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

QString voiceFailureText(std::exception_ptr failure)
{
    try {
        // An exception_ptr can only be inspected by rethrowing it. It must not be null here. The
        // handlers are tried in order, so AppException has to stay ahead of std::exception.
        std::rethrow_exception(failure);
    } catch (const AppException &exception) {
        return exception.message();
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}
