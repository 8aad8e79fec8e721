#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

enum class VoiceConversationPhase { idle, connecting, listening, thinking, speaking, ended, error };

// One line of the transcript.
struct VoiceConversationTurn
{
    // The room message it comes from.
    QString id;
    // Spoken or typed by the user; false for the agent's words.
    bool isUser = false;
    QString text;

    bool operator==(const VoiceConversationTurn &) const = default;
};

// One live voice conversation, as the call page shows it; changed() after every change.
// dispose() hands the controller over to its ending: it ends in the background, tells
// nobody any more and deletes itself when done.
class VoiceConversationController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual VoiceConversationPhase phase() const = 0;
    virtual std::optional<QString> errorMessage() const = 0;
    virtual QList<VoiceConversationTurn> turns() const = 0;
    virtual bool isMicrophoneEnabled() const = 0;
    // Joined without a microphone: the agent is heard and typed to.
    virtual bool isListenOnly() const = 0;
    virtual bool isKeyboardVisible() const = 0;

    virtual QCoro::Task<> start() = 0;
    // The same ending for every call.
    virtual QCoro::Task<> end() = 0;
    virtual QCoro::Task<> setMicrophoneEnabled(bool enabled) = 0;
    virtual void setKeyboardVisible(bool visible) = 0;
    virtual QCoro::Task<> sendText(QString text) = 0;
    virtual void dispose() = 0;

Q_SIGNALS:
    void changed();
};
