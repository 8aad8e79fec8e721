/*
 * Turns a request for a generated item or an export into a job. submit() checks the targets,
 * builds the request body, asks the user with a text from submitText(), saves the draft, checks
 * for hidden content and only then calls the service. The helpers answer one question each and
 * read the same draft, models and job list. Since the user and the network can take any time, the
 * state is tested again after each wait.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/format_exception.h"
#include "core/json.h"
#include "core/strings/app_strings.h"
#include "core/strings/text_number_format.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Sent for subtitles, where the user has no model of their own to choose.
const char kAsrModel[] = "qwen-audio-3.1-asr-flash";

// Guards the at() calls below, which throw on a missing key.
bool has(const Json &map, const char *key)
{
    return map.is_object() && map.contains(key);
}

// A price as the service wrote it.
QString priceText(const Json &value)
{
    // A string is used without its JSON quotes; numbers keep their JSON spelling and are not
    // rounded.
    if (value.is_string())
        return JsonRead::toString(value);
    return QString::fromUtf8(toJsonBytes(value));
}

QList<qint64> idsOf(const Json &list)
{
    QList<qint64> ids;
    if (!list.is_array())
        return ids;
    for (const Json &id : list) {
        // Entries that are not integers are dropped, so the result can be shorter than the list.
        if (id.is_number_integer())
            ids.append(id.get<qint64>());
    }
    return ids;
}

// Every piece that is not empty ends with a blank line.
QString paragraphs(const QStringList &pieces)
{
    QString text;
    for (const QString &piece : pieces) {
        if (!piece.isEmpty())
            text += piece + u"\n\n"_s;
    }
    return text;
}

} // namespace

// Returns a copy, so the caller may keep it while the draft changes, but edits to it do not reach
// the draft.
std::optional<Json> TavviWorkspacePageState::shotById(qint64 id) const
{
    for (const Json &shot : shots()) {
        if (shotId(shot) == id)
            return shot;
    }
    return std::nullopt;
}

std::optional<Json> TavviWorkspacePageState::assetById(const char *list, const QString &id) const
{
    for (const Json &asset : tavviRows(tavviAt(m_draft, list))) {
        if (tavviAssetId(asset) == id)
            return asset;
    }
    return std::nullopt;
}

// An empty optional means that a model is needed but not chosen, and submit() stops. An empty
// string means the kind has no model here, as for an export, and submit() goes on. A model in the
// extra fields wins over both.
std::optional<QString> TavviWorkspacePageState::submitModel(const QString &kind,
                                                            const Json &extra) const
{
    if (has(extra, "model"))
        return JsonRead::toString(extra.at("model"));
    if (kind == u"story")
        return m_models.chatModel;
    if (kind == u"image")
        return m_models.imageModel;
    if (kind == u"video")
        return m_models.videoModel;
    if (kind == u"subtitles")
        return QString::fromLatin1(kAsrModel);
    return QString();
}

bool TavviWorkspacePageState::submitTargetsReady(const QString &kind,
                                                 std::optional<qint64> shot,
                                                 const Json &extra) const
{
    // Only shot images and shot videos have targets to check. An image for a character or scene
    // does not depend on any shot.
    if ((kind != u"image" && kind != u"video") || has(extra, "characterId") ||
        has(extra, "sceneId"))
        return true;
    QList<qint64> targets;
    // A list of shots takes precedence over the single shot. One unfit target rejects the whole
    // request.
    if (has(extra, "shotIds"))
        targets = idsOf(extra.at("shotIds"));
    else if (shot)
        targets = {*shot};
    const Json resets = tavviShotResets(m_draft);
    for (const qint64 id : std::as_const(targets)) {
        const std::optional<Json> target = shotById(id);
        if (!target || !tavviShotComplete(*target))
            return false;
        // A video needs an image made after the reset, just as batchShots() demands when it
        // collects the ids.
        if (kind == u"video" && resets.contains(tavviKey(id)) && !shotJob(*target, u"image"_s))
            return false;
    }
    return true;
}

QString TavviWorkspacePageState::price(const QString &kind, const QString &model) const
{
    const TavviStrings strings(*m_strings);
    Json pricing = Json::object();
    // Story models are listed by the session under the name chat. A model that is not found leaves
    // the pricing empty, which gives no price text.
    for (const TavviModel &entry : m_session.modelsOf(kind == u"story" ? u"chat"_s : kind)) {
        if (entry.name == model) {
            pricing = entry.pricing.is_object() ? entry.pricing : Json::object();
            break;
        }
    }
    const bool video = kind == u"video";
    const Json &rate = tavviAt(pricing, video ? "per_second_usd" : "per_image_usd");
    if (rate.is_number() && rate.get<double>() > 0) {
        const Json &perUsd = tavviAt(m_session.credits, "perUsd");
        // Converts dollars to credits: a rate of 0.05 with 100 credits per dollar gives 5 credits
        // per second or image. Without a usable perUsd value the result is 0.
        const double credits = rate.get<double>() * (perUsd.is_number() ? perUsd.get<double>() : 0);
        return strings.priceCatalogRate(TextNumberFormat::twoDecimals(credits),
                                        video ? strings.priceUnitSecond()
                                              : strings.priceUnitImage()) +
               u"\n\n"_s;
    }
    if (kind == u"story" && !pricing.empty()) {
        return strings.priceTokens(priceText(tavviAt(pricing, "input_per_1m_tokens_usd")),
                                   priceText(tavviAt(pricing, "output_per_1m_tokens_usd"))) +
               u"\n\n"_s;
    }
    // Every text returned above ends with a blank line and this one is empty, so submitText() can
    // append the cost note directly in both cases.
    return QString();
}

QString
TavviWorkspacePageState::submitText(const QString &kind, const Json &body, const Json &extra) const
{
    const TavviStrings strings(*m_strings);
    if (kind == u"audio")
        return strings.submitAudio() + u"\n\n"_s + strings.tavviGenerationCost();
    // With a source job the export burns captions into that job's result; otherwise it joins the
    // selection, which exportText() describes from the body.
    if (kind == u"export")
        return has(extra, "sourceJobId") ? strings.submitCaptionBurn() : exportText(body);

    const Json workflow = tavviMap(tavviAt(extra, "workflow"));
    QString batch;
    // The count comes from the body, where submit() has already merged the extra fields.
    if ((kind == u"image" || kind == u"video") && has(body, "shotIds"))
        batch = strings.submitBatch(qint64(idsOf(body.at("shotIds")).size()));
    QString production;
    if (!workflow.empty()) {
        production = strings.submitProduction() + u'\n' +
                     strings.submitImageModel(JsonRead::toString(tavviAt(workflow, "imageModel"))) +
                     u'\n' +
                     strings.submitVideoModel(JsonRead::toString(tavviAt(workflow, "videoModel"))) +
                     u'\n' + strings.submitResolution(m_models.resolution) + u'\n' +
                     strings.submitProductionBilling();
    }
    const QString cast = kind == u"image" || !workflow.empty() ? strings.submitCast() : QString();
    const QString asr =
        tavviAt(workflow, "autoSubtitles") == true ? strings.submitAsr() : QString();
    // Warns before a story is written over an episode that already has shots. A production
    // workflow skips this line.
    const QString again = kind == u"story" && workflow.empty() && !shots().empty()
                              ? strings.submitAgain()
                              : QString();
    const QString model = JsonRead::toString(body.at("model"));
    const QString modelLine =
        model.isEmpty() ? QString() : m_strings->modelLabel() + u": "_s + model;
    // The order here is the order on screen; pieces that do not apply are empty and leave no gap.
    return paragraphs({cast, production, asr, batch, again, modelLine}) + price(kind, model) +
           strings.tavviGenerationCost();
}

bool TavviWorkspacePageState::submitHidesContent(const QString &kind,
                                                 std::optional<qint64> shot,
                                                 const Json &body,
                                                 const Json &extra) const
{
    // While the reports are loading nobody can tell what is hidden, so the request counts as
    // hiding something.
    if (reportsLoading())
        return true;
    const auto assetHidden = [this](const char *list, const char *textKind, const Json &id) {
        const std::optional<Json> asset = assetById(list, JsonRead::toString(id));
        // An id that is not in the draft is not treated as hidden; the same goes for unknown shots
        // and jobs below.
        return asset && textHidden(QString::fromLatin1(textKind), *asset);
    };
    const auto shotHidden = [this](qint64 id) {
        const std::optional<Json> found = shotById(id);
        return found && textHidden(u"shot"_s, *found);
    };
    const auto jobHidden = [this](const Json &id) {
        for (const TavviJob &job : m_jobs) {
            if (job.id == JsonRead::toString(id))
                return isHidden(job);
        }
        return false;
    };
    if (has(extra, "webVoice") && assetHidden("characters", "character", extra.at("webVoice")))
        return true;
    if (has(body, "audioJobId") && jobHidden(body.at("audioJobId")))
        return true;
    if (has(extra, "characterId") &&
        assetHidden("characters", "character", extra.at("characterId")))
        return true;
    if (has(extra, "sceneId") && assetHidden("scenes", "scene", extra.at("sceneId")))
        return true;
    if (shot && shotHidden(*shot))
        return true;
    const bool burn = kind == u"export" && has(extra, "sourceJobId");
    if (burn) {
        const QString source = JsonRead::toString(extra.at("sourceJobId"));
        // Captions are looked up with the id of the job they come from, since that id is part of
        // the report target.
        for (const Json &caption : tavviRows(tavviAt(body, "captions"))) {
            if (textHidden(u"caption"_s, caption, source))
                return true;
        }
    }
    if (has(body, "shotIds")) {
        for (const qint64 id : idsOf(body.at("shotIds"))) {
            // An export tests its ids against the export candidates instead of the shot texts, so
            // a shot that is no candidate stops it.
            if (kind == u"export" ? !m_media.exportCandidates.contains(id) : shotHidden(id))
                return true;
        }
    }
    return has(body, "sourceJobId") && jobHidden(body.at("sourceJobId"));
}

// The arguments are taken by value because they are used after the first wait, when the caller's
// objects may be gone.
QCoro::Task<> TavviWorkspacePageState::submit(QString kind, std::optional<qint64> shot, Json extra)
{
    if (blocked() || m_loading)
        co_return;
    // Taken before the first wait; it later tells whether this object still exists.
    const TaskOwner::Guard alive = m_tasks.guard();
    if (!extra.is_object())
        extra = Json::object();
    const TavviStrings strings(*m_strings);

    // A production workflow starts only if every reset shot is complete and has a new image and a
    // new video. The first one that fails ends the request with a hint.
    if (!tavviMap(tavviAt(extra, "workflow")).empty()) {
        const Json resets = tavviShotResets(m_draft);
        for (const Json &cleared : shots()) {
            const std::optional<qint64> id = shotId(cleared);
            if (!id || !resets.contains(tavviKey(*id)))
                continue;
            if (!tavviShotComplete(cleared) || !shotJob(cleared, u"image"_s) ||
                !shotJob(cleared, u"video"_s)) {
                m_ui.showInfo(strings.submitRecreateCleared());
                co_return;
            }
        }
    }
    if (!submitTargetsReady(kind, shot, extra))
        co_return;
    const std::optional<QString> model = submitModel(kind, extra);
    if (!model)
        co_return;
    const bool selectionExport = kind == u"export" && !has(extra, "sourceJobId");
    if (selectionExport && !exportReady())
        co_return;

    Json body = Json::object();
    body["kind"] = kind;
    body["episodeNumber"] = episodeNumber();
    body["model"] = *model;
    body["resolution"] = m_models.resolution;
    if ((kind == u"image" || kind == u"video") && !has(extra, "characterId") &&
        !has(extra, "sceneId"))
        body["webStoryboard"] = true;
    body["episodeVersionId"] = tavviVersionId(m_draft);
    const Json chosen = tavviMediaSelections(m_draft);
    Json selections = Json::object();
    for (auto entry = chosen.begin(); entry != chosen.end(); ++entry) {
        // Choices for exports are stored in the same map but are left out of the request.
        if (!entry.key().starts_with("export:"))
            selections[entry.key()] = entry.value();
    }
    body["mediaSelections"] = std::move(selections);
    if (shot)
        body["shotId"] = *shot;
    // A key set again keeps its place.
    for (auto entry = extra.begin(); entry != extra.end(); ++entry)
        body[entry.key()] = entry.value();
    // Comes after the extra fields, so the values added here are the final ones.
    if (selectionExport)
        addExportFields(body);

    const QString title = strings.tavviKind(kind);
    const QString text = submitText(kind, body, extra);
    QCoro::Task<bool> question = confirm(title, text);
    const bool confirmed = co_await std::move(question);
    // The guard has to be tested first: if the object is gone, the calls after it would touch
    // freed memory. The others catch a scope change or a new lock that arrived while the question
    // was open.
    if (!alive || !confirmed || !current() || blocked())
        co_return;

    QCoro::Task<> running = guard([this, kind, shot, body, extra]() -> QCoro::Task<> {
        const TaskOwner::Guard alive = m_tasks.guard();
        // The draft is saved before the service is called, so the job does not start from a state
        // the service has not received.
        QCoro::Task<> saving = save();
        co_await std::move(saving);
        if (!alive || !current())
            co_return;
        syncSelection();
        // Checked this late so that reports arriving during the question or the save still count.
        // The exception leaves before anything is submitted.
        if (submitHidesContent(kind, shot, body, extra))
            throw FormatException(u"reported_content_hidden"_s);
        QCoro::Task<TavviJob> submitting = m_service.submit(m_session.orgId, m_project, body);
        TavviJob job = co_await std::move(submitting);
        if (!alive || !current())
            co_return;
        QList<TavviJob> jobs{job};
        for (const TavviJob &earlier : std::as_const(m_jobs)) {
            // An older entry with the same id is dropped, so the new job stands first and appears
            // once.
            if (earlier.id != job.id)
                jobs.append(earlier);
        }
        m_jobs = std::move(jobs);
        Q_EMIT changed();
        m_ui.showInfo(TavviStrings(*m_strings).tavviTaskSaved());
    });
    co_await std::move(running);
}
