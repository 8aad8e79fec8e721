/*
 * Carries a project's model choices between the JSON document and plain fields, and fits them to
 * what the session offers. fromDocument() reads them without checking that the models exist,
 * reconcile() replaces choices that are not on offer, and storeInto() writes them back.
 * reconcile() changes only the fields, so its result reaches the document with the next
 * storeInto().
 */
#include "features/studio/tavvi/tavvi_model_settings.h"

#include "features/studio/shared/tavvi/tavvi_document.h"

using namespace Qt::StringLiterals;

namespace {

// A model name of the settings: an empty or missing text is no model.
std::optional<QString> modelName(const Json &settings, std::string_view key)
{
    const Json &value = tavviAt(settings, key);
    if (!value.is_string() || value.get_ref<const std::string &>().empty())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

// Unlike modelName(), this keeps an empty text; the fallback is only for a value that is no
// string.
QString textOr(const Json &settings, std::string_view key, const QString &fallback)
{
    const Json &value = tavviAt(settings, key);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : fallback;
}

const TavviModel *findModel(const QList<TavviModel> &models, const std::optional<QString> &name)
{
    if (!name)
        return nullptr;
    for (const TavviModel &model : models) {
        if (model.name == *name)
            return &model;
    }
    return nullptr;
}

// With models "a" and "b", a field holding "b" stays, while "c" or no choice becomes "a". An empty
// list clears the field.
void keepOrFirst(std::optional<QString> &field, const QList<TavviModel> &models)
{
    if (findModel(models, field))
        return;
    field = models.isEmpty() ? std::nullopt : std::optional<QString>(models.constFirst().name);
}

// Writes no model as "", which modelName() reads back as no model.
Json nameOrEmpty(const std::optional<QString> &name)
{
    return name ? name->toStdString() : std::string();
}

} // namespace

TavviModelSettings TavviModelSettings::fromDocument(const Json &document)
{
    const Json settings = tavviMap(tavviAt(document, "settings"));
    TavviModelSettings result;
    result.chatModel = modelName(settings, "chatModel");
    result.imageModel = modelName(settings, "imageModel");
    result.videoModel = modelName(settings, "videoModel");
    result.resolution = textOr(settings, "resolution", u"720p"_s);
    result.audioModel = modelName(settings, "audioModel");
    result.audioVoice = textOr(settings, "audioVoice", QString());
    return result;
}

void TavviModelSettings::reconcile(const TavviSession &session)
{
    keepOrFirst(chatModel, session.modelsOf(u"chat"_s));
    keepOrFirst(imageModel, session.modelsOf(u"image"_s));
    keepOrFirst(videoModel, session.modelsOf(u"video"_s));

    const QList<TavviModel> speech = session.modelsOf(u"audio"_s);
    // Speech does not simply take the first model: one that needs no voice is preferred. If the
    // first requires a voice and the second does not, the second is taken.
    if (!findModel(speech, audioModel)) {
        audioModel.reset();
        for (const TavviModel &model : speech) {
            if (!model.requiresVoice) {
                audioModel = model.name;
                break;
            }
        }
        // Reached without a choice only when each speech model requires a voice, or there is none.
        if (!audioModel && !speech.isEmpty())
            audioModel = speech.constFirst().name;
    }

    const TavviModel *video = findModel(session.modelsOf(u"video"_s), videoModel);
    const QStringList allowed = video ? video->videoResolutions : QStringList{u"720p"_s};
    // Runs after the video model is settled, since the allowed list depends on it. With "480p" and
    // "720p" allowed, "1080p" becomes "480p"; an empty list leaves the resolution as it is.
    if (!allowed.contains(resolution) && !allowed.isEmpty())
        resolution = allowed.constFirst();
}

void TavviModelSettings::storeInto(Json &document) const
{
    Json settings = tavviMap(tavviAt(document, "settings"));
    settings["chatModel"] = nameOrEmpty(chatModel);
    settings["imageModel"] = nameOrEmpty(imageModel);
    settings["videoModel"] = nameOrEmpty(videoModel);
    settings["resolution"] = resolution.toStdString();
    settings["audioModel"] = nameOrEmpty(audioModel);
    settings["audioVoice"] = audioVoice.toStdString();
    document["settings"] = std::move(settings);
}
