#pragma once

#include "core/task_owner.h"
#include "features/developer/support/help_guide.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AppLifecycle;
class HelpVideoPlayer;
class SupportService;

// The video page's state: the chosen recording, its player, the last error and the loading
// flag. Only the newest load applies: a player that a retry or another recording replaced
// gets nothing more, captions included. The video pauses when the application leaves the
// foreground and never resumes by itself.
class HelpVideoPageState : public QObject
{
    Q_OBJECT

public:
    using PlayerFactory = std::function<std::unique_ptr<HelpVideoPlayer>()>;

    // The service and the lifecycle (the application's when null) outlive the state.
    HelpVideoPageState(SupportService &service,
                       HelpGuide guide,
                       QString languageCode,
                       PlayerFactory makePlayer,
                       AppLifecycle *lifecycle = nullptr,
                       QObject *parent = nullptr);
    ~HelpVideoPageState() override;

    // The first recording and its player, or the error of a guide without recordings.
    void start();
    // Prepares a new player for the chosen recording; the previous one is released first.
    QCoro::Task<> load();
    // The first recording with that id; nothing for an unknown one.
    void chooseRecording(const QString &recordingId);
    // Jumps to position and plays, once the player is initialised.
    QCoro::Task<> seek(qint64 position);
    // Pauses a playing video, plays otherwise.
    void togglePlayback();
    void pause();

    const HelpGuide &guide() const { return m_guide; }
    const QString &languageCode() const { return m_language; }
    const std::optional<HelpRecording> &recording() const { return m_recording; }
    HelpVideoPlayer *player() const { return m_player.get(); }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    bool chaptersEnabled() const { return !m_loading && !m_error; }

    // Whole minutes unpadded, ":", whole seconds in two digits.
    static QString timeText(qint64 milliseconds);

Q_SIGNALS:
    void changed();
    // Another player (or none) took the place of the previous one.
    void playerChanged();

private:
    void releasePlayer();
    void fail(const std::exception &error);
    QCoro::Task<> loadCaptions(QString path, TaskOwner::Ticket ticket);

    SupportService &m_service;
    HelpGuide m_guide;
    QString m_language;
    PlayerFactory m_makePlayer;
    AppLifecycle *m_lifecycle;
    std::optional<HelpRecording> m_recording;
    std::unique_ptr<HelpVideoPlayer> m_player;
    std::optional<QString> m_error;
    bool m_loading = true;
    TaskOwner m_tasks;
};
