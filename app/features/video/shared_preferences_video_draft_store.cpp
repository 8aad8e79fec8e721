#include "features/video/shared_preferences_video_draft_store.h"

#include "core/app_clock.h"
#include "core/app_exception.h"
#include "core/preferences.h"

using namespace Qt::StringLiterals;
using namespace VideoStudio;

SharedPreferencesVideoDraftStore::SharedPreferencesVideoDraftStore(Preferences &preferences,
                                                                   AppClock &clock)
    : m_preferences(preferences), m_clock(clock)
{}

QString SharedPreferencesVideoDraftStore::key(const QString &scopeId)
{
    return u"video.creation.draft.v"_s + QString::number(VideoCreationDraft::kVersion) + u'.' +
           scopeId;
}

void SharedPreferencesVideoDraftStore::remove(const QString &key)
{
    if (!m_preferences.remove(key))
        throw AppException(u"The video draft could not be removed"_s);
}

QCoro::Task<std::optional<VideoCreationDraft>>
SharedPreferencesVideoDraftStore::load(QString scopeId)
{
    const QString draftKey = key(scopeId);
    const std::optional<QString> stored = m_preferences.string(draftKey);
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    const std::optional<Json> parsed = parseJson(stored->toUtf8());
    // Not JSON, not a map, another version or expired: the key goes.
    if (!parsed || !parsed->is_object() || !parsed->contains("version") ||
        (*parsed)["version"] != Json(VideoCreationDraft::kVersion)) {
        remove(draftKey);
        co_return std::nullopt;
    }
    const VideoCreationDraft draft = VideoCreationDraft::fromJson(*parsed);
    if (draft.expiredAt(m_clock.wallTime().toUTC())) {
        remove(draftKey);
        co_return std::nullopt;
    }
    const std::optional<VideoCreationDraft> found = draft;
    co_return found;
}

QCoro::Task<> SharedPreferencesVideoDraftStore::save(QString scopeId, Json payload)
{
    const VideoCreationDraft draft{.updatedAt = m_clock.wallTime().toUTC(),
                                   .payload = std::move(payload)};
    if (!m_preferences.setString(key(scopeId), QString::fromUtf8(toJsonBytes(draft.toJson()))))
        throw AppException(u"The video draft could not be saved"_s);
    co_return;
}

QCoro::Task<> SharedPreferencesVideoDraftStore::clear(QString scopeId)
{
    remove(key(scopeId));
    co_return;
}
