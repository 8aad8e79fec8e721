#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <optional>

// What a live voice room reports, as the conversation controller reads it.
enum class VoiceConnectionState { disconnected, connecting, connected, reconnecting };
// None: the agent has not reported a state yet.
enum class VoiceAgentState { none, initializing, idle, listening, thinking, speaking };
enum class VoiceAgentFailure { none, timedOut, left };

// A failure the session itself reports.
struct VoiceSessionError
{
    enum class Kind { connection, sender, receiver };
    Kind kind = Kind::connection;
    QString detail;

    // "Connection failed: ", "Message sender failed: " or "Message receiver failed: " and the
    // detail.
    QString message() const;
};

// One message the session received or sent, oldest first.
struct VoiceReceivedMessage
{
    enum class Kind { userTranscript, userInput, agentTranscript };
    QString id;
    Kind kind = Kind::agentTranscript;
    QString text;
};

// What the room client asks the token source for whenever it (re)connects.
struct VoiceRoomConnectionDetails
{
    QString serverUrl;
    QString participantToken;
    QString participantName;
    QString roomName;
};

struct VoiceSessionOptions
{
    // Whether microphone audio is buffered before the connection exists.
    bool preConnectAudio = false;
    // How long the agent may take to join.
    std::chrono::milliseconds agentConnectTimeout{20'000};
};

// The text of a failure a call step threw: an AppException's message, another exception's
// what(), else "Unknown error".
QString voiceFailureText(std::exception_ptr failure);
