#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <memory>

#include <sys/types.h>

class DevServiceFixtures;
class FakeService;

// The loopback room of live voice: voice_room_server.cjs (tests/support/voice_room) on the
// build folder's Node.js, with the packages its install.sh put there. It runs from start() until
// the object goes, and ends with the thread that started it should that thread die first.
class DevVoiceRoom
{
public:
    // The running room, or null with why not (no Node.js, packages or answer clip yet).
    static std::unique_ptr<DevVoiceRoom> start(QString *whyNot = nullptr);
    ~DevVoiceRoom();

    DevVoiceRoom(const DevVoiceRoom &) = delete;
    DevVoiceRoom &operator=(const DevVoiceRoom &) = delete;

    // ws://127.0.0.1:PORT
    QString serverUrl() const;
    // A token of the room's own signing for one participant of the room, with the agent named
    // ("missing" never joins, "leaving" leaves soon after joining).
    QString token(const QString &identity, const QString &roomName, const QString &agentName) const;
    // What POST /api/livekit/session answers for that room.
    nlohmann::ordered_json credentials(const QString &roomName, const QString &agentName) const;
    // The rooms that have a participant now; empty when the room server does not answer.
    QStringList openRooms() const;

private:
    DevVoiceRoom(pid_t pid, quint16 port, QByteArray secret);

    pid_t m_pid = -1;
    quint16 m_port = 0;
    QByteArray m_secret;
};

// POST /api/livekit/session: credentials of a new room on the loopback room, started on the
// first call and kept until the service ends. When it cannot start, the fixtures' canned
// answer (or 503 without one).
void registerVoiceDevService(FakeService &service, const DevServiceFixtures &fixtures);
