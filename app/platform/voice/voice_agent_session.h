#pragma once

#include "platform/voice/voice_room_types.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

// One joined room with its voice agent: its state, what was said, the local microphone, and
// the operations that end it. changed() is the session's own notification, agentChanged()
// its agent's. After dispose() nothing else may be called.
class VoiceAgentSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Connects (asking the token source) and waits for the room; throws AppException.
    virtual QCoro::Task<> start() = 0;

    virtual VoiceConnectionState connectionState() const = 0;
    virtual VoiceAgentState agentState() const = 0;
    virtual VoiceAgentFailure agentFailure() const = 0;
    virtual std::optional<VoiceSessionError> error() const = 0;
    virtual QList<VoiceReceivedMessage> messages() const = 0;

    // The local participant, once the room has one, and its microphone.
    virtual bool hasLocalParticipant() const = 0;
    virtual bool isMicrophoneEnabled() const = 0;
    // Joined without a microphone, as none could be opened: the agent can still be heard and
    // typed to.
    virtual bool isListenOnly() const = 0;
    virtual QCoro::Task<> setMicrophoneEnabled(bool enabled) = 0;

    // A typed message to the agent.
    virtual QCoro::Task<> sendText(QString text) = 0;

    virtual QCoro::Task<> stopLocalAudioTracks() = 0;
    virtual QCoro::Task<> stopRemoteAudioTracks() = 0;
    virtual QCoro::Task<> end() = 0;
    virtual QCoro::Task<> dispose() = 0;
    // Releases the room behind the session.
    virtual QCoro::Task<> disposeRoom() = 0;

Q_SIGNALS:
    void changed();
    void agentChanged();
};
