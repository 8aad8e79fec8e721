#pragma once

#include "features/video/video_draft_store.h"

class AppClock;
class Preferences;

// Drafts as JSON texts in the preferences, one key per scope. Stateless: every call reads or
// writes the preferences at once, so calls on one key apply in the order they are made. A
// write the preferences report as failed fails the call with an AppException.
class SharedPreferencesVideoDraftStore : public VideoDraftStore
{
public:
    SharedPreferencesVideoDraftStore(Preferences &preferences, AppClock &clock);

    // "video.creation.draft.v3." and the scope id.
    static QString key(const QString &scopeId);

    QCoro::Task<std::optional<VideoStudio::VideoCreationDraft>> load(QString scopeId) override;
    QCoro::Task<> save(QString scopeId, Json payload) override;
    QCoro::Task<> clear(QString scopeId) override;

private:
    void remove(const QString &key);

    Preferences &m_preferences;
    AppClock &m_clock;
};
