/*
 * Keeps the choices for a video export and turns them into the request body and the text that
 * describes it. The setters store shots, subtitles and junction overrides in the shared media
 * state and then signal a change; exportReady(), addExportFields() and exportText() read that
 * state when an export is submitted. Switching between finished exports and opening the delivery
 * ask before unsaved work is affected. cardSignature() condenses the state shown on the cards into
 * one string that can be compared.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_junctions.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/app_exception.h"

#include <QDateTime>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The direction counts: shots 3 and 4 give "3:4", and the reverse pair gives "4:3". Both junction
// setters must use this key to reach the same entry.
QString junctionKey(qint64 from, qint64 to)
{
    return QString::number(from) + u':' + QString::number(to);
}

} // namespace

// False when no export is selected. Otherwise the export has to match both the present shots and
// the context of the draft.
bool TavviWorkspacePageState::currentExport() const
{
    const std::optional<TavviJob> shown = selectedExport();
    return shown && shown->matchesProject(shots()) && shown->matchesContext(m_draft);
}

QString TavviWorkspacePageState::exportLabel(const TavviJob &job) const
{
    const TavviStrings texts(*m_strings);
    // The format with milliseconds is tried first, then the one without. A time that neither can
    // read is shown as it was received.
    QDateTime made = QDateTime::fromString(job.created, Qt::ISODateWithMs);
    if (!made.isValid())
        made = QDateTime::fromString(job.created, Qt::ISODate);
    const QString time =
        made.isValid() ? made.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) : job.created;
    // One caption row that is an object is enough for the dialogue label; other rows, such as
    // null, don't count.
    bool captioned = false;
    for (const Json &caption : tavviRows(tavviAt(job.result, "captions")))
        captioned = captioned || caption.is_object();
    return time + u" · "_s + (captioned ? texts.exportDialogue() : texts.exportOriginal());
}

// An id that isn't among the exports changes nothing and sends no signal.
QCoro::Task<> TavviWorkspacePageState::changeExport(QString id)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    // Asked before anything is changed, so a refusal leaves the present export selected.
    if (captionDirty()) {
        const TavviStrings texts(*m_strings);
        QCoro::Task<bool> question = confirm(texts.exportSwitchTitle(), texts.exportSwitchBody());
        const bool confirmed = co_await std::move(question);
        if (!alive || !confirmed)
            co_return;
    }
    if (!current())
        co_return;
    for (const TavviJob &job : exports()) {
        if (job.id != id)
            continue;
        selectExport(job);
        // A read-only session can look at another export but leaves the draft alone. If choosing
        // the media fails, the error is shown, the draft keeps its old value and the selection
        // made above stays.
        if (!m_session.readOnly) {
            try {
                m_draft = tavviChooseMedia(m_draft, job);
            } catch (const AppException &failure) {
                m_ui.showError(TavviStrings(*m_strings).tavviError(failure));
            }
        }
        ++m_navigation.revision;
        Q_EMIT changed();
        co_return;
    }
}

void TavviWorkspacePageState::setExportShot(qint64 id, bool chosen)
{
    if (blocked() || m_loading || !m_media.exportCandidates.contains(id))
        return;
    // Removing the id first finishes the case where the shot is deselected and also keeps a
    // repeated choice from adding it twice.
    m_media.exportShots.removeAll(id);
    if (chosen) {
        // Kept in shot order.
        QList<qint64> ordered;
        // The order comes from the candidates, not from the clicks. With candidates 5, 7, 9 and
        // shots 5 and 9 chosen, adding 7 gives 5, 7, 9.
        for (const qint64 candidate : std::as_const(m_media.exportCandidates)) {
            if (candidate == id || m_media.exportShots.contains(candidate))
                ordered.append(candidate);
        }
        m_media.exportShots = ordered;
    }
    Q_EMIT changed();
}

void TavviWorkspacePageState::setAutoSubtitles(bool on)
{
    if (blocked())
        return;
    m_media.autoSubtitles = on;
    Q_EMIT changed();
}

// Not held back by blocked(), since it only records whether the panel is open.
void TavviWorkspacePageState::setReexportOpen(bool open)
{
    m_media.reexportOpen = open;
    Q_EMIT changed();
}

Json TavviWorkspacePageState::transitionOverrides() const
{
    Json overrides = Json::object();
    for (auto entry = m_media.transitions.cbegin(); entry != m_media.transitions.cend(); ++entry)
        overrides[entry.key().toStdString()] = entry.value();
    return overrides;
}

Json TavviWorkspacePageState::exportJunctions() const
{
    // As a set the chosen ids carry no order, so the sequence is left to shots().
    const QSet<qint64> chosen(m_media.exportShots.cbegin(), m_media.exportShots.cend());
    return tavviExportJunctions(shots(),
                                chosen,
                                transitionOverrides(),
                                tavviRows(tavviAt(m_draft, "junctions")),
                                transitionVideoShots());
}

// The first draft junction with both ids is used. A pair without one passes a null script, and a
// shot without a video passes a null entry.
Json TavviWorkspacePageState::junctionSuggestion(qint64 from, qint64 to) const
{
    const QHash<qint64, Json> made = transitionVideoShots();
    Json script;
    for (const Json &junction : tavviRows(tavviAt(m_draft, "junctions"))) {
        if (tavviSame(tavviAt(junction, "fromShotId"), Json(from)) &&
            tavviSame(tavviAt(junction, "toShotId"), Json(to))) {
            script = junction;
            break;
        }
    }
    return suggestTavviJunction(made.value(from), made.value(to), script);
}

void TavviWorkspacePageState::setJunctionMode(qint64 from, qint64 to, const QString &mode)
{
    if (blocked())
        return;
    const QString key = junctionKey(from, to);
    // Going back to automatic drops the whole entry, including a duration set earlier.
    if (mode == u"auto") {
        m_media.transitions.remove(key);
    } else {
        // The existing entry is extended, so changing the mode keeps a duration already chosen.
        Json entry = tavviMap(m_media.transitions.value(key));
        entry["transition"] = mode;
        m_media.transitions.insert(key, entry);
    }
    Q_EMIT changed();
}

void TavviWorkspacePageState::setJunctionDuration(qint64 from, qint64 to, double seconds)
{
    if (blocked())
        return;
    const QString key = junctionKey(from, to);
    // A junction without an override gets an entry holding only the duration, with no transition
    // named in it.
    Json entry = tavviMap(m_media.transitions.value(key));
    entry["durationSec"] = seconds;
    m_media.transitions.insert(key, entry);
    Q_EMIT changed();
}

void TavviWorkspacePageState::resetJunctions()
{
    if (blocked())
        return;
    m_media.transitions.clear();
    Q_EMIT changed();
}

// Can show a message although it is const, so it suits the moment of submitting and not a repaint.
// An empty selection is refused without a message.
bool TavviWorkspacePageState::exportReady() const
{
    if (m_media.exportShots.isEmpty())
        return false;
    // Any non-empty selection will do unless an audio track is set; then every shot must be
    // included. With three shots and two selected, the result is false and the user is told why.
    if (!audioTrack())
        return true;
    // The equal size rules out chosen ids that no longer belong to a shot, which the loop below
    // wouldn't notice.
    bool every = m_media.exportShots.size() == qsizetype(shots().size());
    for (const Json &shot : shots()) {
        const std::optional<qint64> id = shotId(shot);
        every = every && id && m_media.exportShots.contains(*id);
    }
    if (!every)
        m_ui.showInfo(TavviStrings(*m_strings).submitSelectEveryShot());
    return every;
}

// The audio fields are written only when there is a track, and exportText() relies on that to
// describe the sound.
void TavviWorkspacePageState::addExportFields(Json &body) const
{
    if (const std::optional<TavviJob> track = audioTrack()) {
        body["audioJobId"] = track->id;
        body["audioMix"] = m_media.audioMix;
    }
    body["autoSubtitles"] = m_media.autoSubtitles;
    Json ids = Json::array();
    // Walking the candidates sends the ids in their order and leaves out a chosen id that is no
    // longer a candidate.
    for (const qint64 id : std::as_const(m_media.exportCandidates)) {
        if (m_media.exportShots.contains(id))
            ids.push_back(id);
    }
    body["shotIds"] = std::move(ids);
    body["junctions"] = exportJunctions();
}

// The body must have been through addExportFields() first, or the text says that the original
// audio is kept.
QString TavviWorkspacePageState::exportText(const Json &body) const
{
    const TavviStrings texts(*m_strings);
    const qint64 count = m_media.exportShots.size();
    QString audio = texts.submitKeepAudio();
    if (body.contains("audioJobId"))
        audio = m_media.audioMix ? texts.submitMixAudio() : texts.submitReplaceAudio();
    QString text =
        count == 1 ? texts.submitExportOne(count, audio) : texts.submitExportMany(count, audio);
    if (m_media.autoSubtitles)
        text += texts.submitExportAsr();
    return text;
}

QCoro::Task<> TavviWorkspacePageState::openDelivery()
{
    if (m_busy || m_loading || !validScope())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    if (documentDirty()) {
        // Unsaved changes can't be stored in a read-only session, so the delivery isn't opened.
        if (m_session.readOnly)
            co_return;
        const TavviStrings texts(*m_strings);
        QCoro::Task<bool> question = confirm(texts.deliverySaveTitle(), texts.deliverySaveBody());
        const bool confirmed = co_await std::move(question);
        if (!alive || !confirmed)
            co_return;
        QCoro::Task<> saving = guard([this]() -> QCoro::Task<> { co_await save(); });
        co_await std::move(saving);
        // The guarded save hands back no result, so the dirty test is repeated: a draft that still
        // differs means it wasn't saved, and the delivery stays closed.
        if (!alive || documentDirty())
            co_return;
    }
    if (!current() || !m_deliveryOpener)
        co_return;
    QCoro::Task<> shown = m_deliveryOpener();
    co_await std::move(shown);
    if (!alive || !current())
        co_return;
    // Waits until the opener's task has ended, then loads the workspace afresh.
    QCoro::Task<> reloading = refresh({.initial = true});
    co_await std::move(reloading);
}

// Equal strings mean that nothing listed here has changed. State newly shown on a card has to be
// added, or a change to it goes unnoticed.
QString TavviWorkspacePageState::cardSignature() const
{
    QStringList parts;
    // Each flag takes one digit in a fixed place: blocked with the other four off gives "10000".
    parts << QString::number(int(blocked())) + QString::number(int(m_busy)) +
                 QString::number(int(m_loading)) + QString::number(int(m_reporting)) +
                 QString::number(int(reportsLoading()));
    // The status is part of the entry, so a job that moves on changes the string even if the list
    // stays the same.
    for (const TavviJob &job : episodeJobs())
        parts << job.id + u'=' + job.status + (isHidden(job) ? u"!"_s : QString());
    // The cast and the location are chosen on the card, so they redraw it; typed texts don't.
    for (const Json &shot : shots())
        parts << QString::number(int(textHidden(u"shot"_s, shot))) +
                     QString::number(int(shotReported(shot))) +
                     QString::fromUtf8(toJsonBytes(tavviAt(shot, "characterIds"))) +
                     QString::fromUtf8(toJsonBytes(tavviAt(shot, "sceneId")));
    const auto ids = [](const QList<qint64> &list) {
        QStringList texts;
        for (const qint64 id : list)
            texts << QString::number(id);
        return texts.join(u',');
    };
    parts << ids(m_media.exportShots) << ids(m_media.exportCandidates)
          << QString::fromUtf8(toJsonBytes(transitionOverrides()))
          << m_media.exportId.value_or(QString())
          << QString::number(int(m_media.autoSubtitles)) +
                 QString::number(int(m_media.reexportOpen));
    // The speech settings and which captions are reported.
    parts << m_models.audioModel.value_or(QString()) << m_media.audioTrackId
          << QString::number(int(m_media.audioMix)) + QString::number(int(speechOpen()));
    // One digit per caption in row order, so hiding the second of three visible captions turns one
    // digit and leaves the others in place.
    QString hidden;
    for (const Json &caption : tavviRows(m_media.captions))
        hidden += QString::number(int(textHidden(u"caption"_s, caption, m_media.captionSourceId)));
    parts << hidden;
    return parts.join(u';');
}
