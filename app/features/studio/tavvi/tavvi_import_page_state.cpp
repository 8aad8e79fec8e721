/*
 * Carries a material import from five texts to a saved result. parse() turns the texts into a
 * record, stores it in the preferences and sends it; an answer with a job goes through
 * receiveProgress(), which polls until the job ends, and a completed result goes to apply(), which
 * hands it to the owner and asks to close. m_pending mirrors the stored record, so restore() can
 * continue an import after a restart. m_busy keeps requests from overlapping, and after a
 * suspension the coroutines test their guard before touching members, since the object may be
 * gone.
 */
#include "features/studio/tavvi/tavvi_import_page_state.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/format_exception.h"
#include "core/preferences.h"

#include <QPlainTextDocumentLayout>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto kPollDelay = 4s;
// Both limits are compared with QString::size(), so they count UTF-16 units: a character outside
// the basic plane counts as two.
constexpr qsizetype kScriptLimit = 1'000'000;
constexpr qsizetype kOtherLimit = 40'000;

// Only receiveProgress() sets this key, once the service has answered with a job. A missing key or
// one that is not a boolean counts as unconfirmed.
bool isConfirmed(const std::optional<Json> &record)
{
    if (!record)
        return false;
    const auto confirmed = record->find("confirmed");
    return confirmed != record->end() && confirmed->is_boolean() && confirmed->get<bool>();
}

bool isBackground(const Json &record)
{
    const auto background = record.find("background");
    return background != record.end() && background->is_boolean() && background->get<bool>();
}

bool isText(const Json &value, const char *key)
{
    const auto found = value.find(key);
    return found != value.end() && found->is_string();
}

bool isObject(const Json &value, const char *key)
{
    const auto found = value.find(key);
    return found != value.end() && found->is_object();
}

// A missing key gives null, so lookups can be nested and the result compared without checking each
// level.
Json member(const Json &value, const char *key)
{
    const auto found = value.find(key);
    return found != value.end() ? *found : Json();
}

bool runs(const Json &job)
{
    const Json status = member(job, "status");
    // "cancelling" counts as running, so polling goes on until the service reports the final
    // status.
    return status == "queued" || status == "running" || status == "cancelling";
}

// The record without the keys the requests leave out.
Json requestBody(const Json &record)
{
    Json body = Json::object();
    for (auto entry = record.begin(); entry != record.end(); ++entry) {
        // "response" is the answer parse() stores beside the request, and "background" is replaced
        // by the action "start". Both matter only to the local record.
        if (entry.key() != "response" && entry.key() != "background")
            body[entry.key()] = entry.value();
    }
    return body;
}

bool containsNul(const QString &text)
{
    return text.contains(QChar(u'\0'));
}

} // namespace

const std::array<QString, 5> &TavviImportPageState::categories()
{
    // The position matters: m_texts uses the same index, and sections() treats index 0, the
    // script, differently. The keys are also the member names in stored records, so renaming one
    // would restore its text as empty.
    static const std::array<QString, 5> kCategories = {
        u"script"_s, u"role"_s, u"scene"_s, u"prop"_s, u"creature"_s};
    return kCategories;
}

qsizetype TavviImportPageState::limit(const QString &category)
{
    return category == u"script" ? kScriptLimit : kOtherLimit;
}

TavviImportPageState::TavviImportPageState(Inputs inputs,
                                           Preferences &preferences,
                                           AppClock &clock,
                                           TavviStrings strings,
                                           ConfirmOpener confirm,
                                           QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_preferences(preferences)
    , m_clock(clock)
    , m_strings(strings)
    , m_confirm(std::move(confirm))
    , m_category(u"script"_s)
{
    for (QTextDocument *&text : m_texts) {
        text = new QTextDocument(this);
        // Plain text editors show these documents.
        text->setDocumentLayout(new QPlainTextDocumentLayout(text));
    }
}

TavviImportPageState::~TavviImportPageState() = default;

// The restore runs once, however often this is called; a second run could overwrite texts typed
// since.
void TavviImportPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    runDetached(restore(), u"tavvi import restore"_s);
}

void TavviImportPageState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_poll.cancel();
    if (m_uploadToken)
        m_uploadToken->cancel();
    // The documents are deleted here, not left to the parent, so editors must have let go of them
    // before. The null pointers make sections() read them as empty text.
    for (QTextDocument *&text : m_texts) {
        delete text;
        text = nullptr;
    }
}

// One record for each user, organisation and project: u1, o1 and p1 give "tavvi-import:u1:o1:p1",
// and the dismissed request id lies under the same key with ":dismissed" added.
QString TavviImportPageState::key() const
{
    return u"tavvi-import:"_s + m_inputs.userId + u':' + m_inputs.session.orgId + u':' +
           m_inputs.project.id;
}

QString TavviImportPageState::dismissedKey() const
{
    return key() + u":dismissed"_s;
}

QTextDocument *TavviImportPageState::text(const QString &category) const
{
    const auto &keys = categories();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == category)
            return m_texts[i];
    }
    return nullptr;
}

// Until a model is chosen or restored, the first chat model of the session stands in. Without one
// the name is empty, which keeps the page's parse button disabled.
QString TavviImportPageState::model() const
{
    if (m_model)
        return *m_model;
    const QList<TavviModel> chat = m_inputs.session.modelsOf(u"chat"_s);
    return chat.isEmpty() ? QString() : chat.constFirst().name;
}

void TavviImportPageState::setModel(const QString &model)
{
    m_model = model;
    update();
}

void TavviImportPageState::setCategory(const QString &category)
{
    m_category = category;
    update();
}

void TavviImportPageState::setReview(bool review)
{
    m_review = review;
    update();
}

bool TavviImportPageState::isRunning() const
{
    return m_job && runs(*m_job);
}

bool TavviImportPageState::isPendingConfirmed() const
{
    return isConfirmed(m_pending);
}

// The coroutines ask again after waiting, as the right to author can end meanwhile. An empty
// canAuthor function counts as no right.
bool TavviImportPageState::canView() const
{
    return isShown() && m_inputs.canAuthor && m_inputs.canAuthor();
}

void TavviImportPageState::update()
{
    if (isShown())
        Q_EMIT changed();
}

void TavviImportPageState::fail(const std::exception_ptr &failure)
{
    if (!isShown())
        return;
    m_error = errorMessage(failure);
    update();
}

QString TavviImportPageState::errorMessage(const std::exception_ptr &failure)
{
    return tavviToolFailureText(failure);
}

void TavviImportPageState::persist(const QString &key, const Json &record)
{
    // A failed write throws, and the caller decides whether it can go on without the stored copy.
    if (!tavviToolStore(m_preferences, key, QString::fromUtf8(toJsonBytes(record))))
        throw FormatException(m_strings.importCannotPersist());
}

void TavviImportPageState::schedulePoll(std::chrono::milliseconds delay)
{
    m_poll = m_clock.startTimer(
        delay, [this] { runDetached(checkProgress(), u"tavvi import progress"_s); });
}

Json TavviImportPageState::sections() const
{
    Json map = Json::object();
    bool anyText = false;
    bool valid = true;
    const QString marker = tavviFixedText(TavviFixedTexts::kScriptBlockMarker);
    const auto &keys = categories();
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString raw = m_texts[i] ? m_texts[i]->toPlainText() : QString();
        // The script keeps its outer blanks, the other texts are trimmed before being measured. A
        // role text of 40,000 characters and a trailing space passes, while a script of 1,000,001
        // fails even if the last one is a space.
        const QString value = i == 0 ? raw : tavviTrimmed(raw);
        if (!anyText && !tavviTrimmed(value).isEmpty())
            anyText = true;
        // Text that contains the block marker or a NUL character is refused like text that is too
        // long, and a single bad section rejects the whole import.
        if (value.size() > limit(keys[i]) || containsNul(value) || value.contains(marker))
            valid = false;
        map[keys[i].toStdString()] = value;
    }
    if (!anyText || !valid)
        throw FormatException(tavviFixedText(TavviFixedTexts::kInvalidImportSections));
    return map;
}

Json TavviImportPageState::requestRecord() const
{
    Json record = Json::object();
    record["projectId"] = m_inputs.project.id;
    record["version"] = m_inputs.project.version;
    // The id is made once and stored with the record, so sending the record again repeats the same
    // request id.
    record["requestId"] = tavviNewId();
    record["model"] = model();
    record["sections"] = sections();
    record["background"] = true;
    return record;
}

QCoro::Task<Json> TavviImportPageState::send(Json body)
{
    return m_inputs.authoring->parseImport(m_inputs.session.orgId, std::move(body));
}

Json TavviImportPageState::jobBody(const QString &action) const
{
    Json body = Json::object();
    body["action"] = action;
    body["projectId"] = m_inputs.project.id;
    if (m_pending)
        body["requestId"] = member(*m_pending, "requestId");
    return body;
}

// Three cases: nothing stored asks the service for the latest import, an entry that cannot be read
// as a string is an error, and a readable one is adopted. contains() is needed to tell the first
// two apart.
QCoro::Task<> TavviImportPageState::restore()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    try {
        const bool stored = m_preferences.contains(key());
        const std::optional<QString> record = m_preferences.string(key());
        if (!isShown())
            co_return;
        if (!stored)
            co_await restoreLatest();
        else if (!record)
            throw FormatException(m_strings.importInvalidPending());
        else
            adopt(*record);
    } catch (...) {
        if (guard)
            fail(std::current_exception());
    }
    if (!guard || !isShown())
        co_return;
    m_busy = false;
    update();
}

QCoro::Task<> TavviImportPageState::restoreLatest()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const QString projectId = m_inputs.project.id;
    try {
        // There is no request id to give, so the body names only the project, and the answer
        // brings the id of the job it describes.
        Json body = Json::object();
        body["action"] = "status";
        body["projectId"] = projectId;
        Json answer = co_await send(std::move(body));
        if (!guard || !canView() || !isObject(answer, "job"))
            co_return;
        const Json requestId = member(answer, "requestId");
        // discard() left this id, so an import the user has dropped is not offered again.
        const std::optional<QString> dismissed = m_preferences.string(dismissedKey());
        if (dismissed && requestId.is_string() && requestId.get<QString>() == *dismissed)
            co_return;
        const Json lastImport =
            member(member(m_inputs.project.document, "webDetails"), "lastImport");
        // Already saved means completed with both the request id and the revision found in the
        // project: a job at importRevision 3 is offered again when lastImport holds 2.
        const bool saved = member(answer["job"], "status") == "completed" &&
                           lastImport.is_object() && member(lastImport, "requestId") == requestId &&
                           member(lastImport, "importRevision") == member(answer, "importRevision");
        if (saved)
            co_return;
        co_await receiveProgress(std::move(answer));
    } catch (...) {
        // Offering the latest import is a courtesy: its failures stay silent.
    }
}

void TavviImportPageState::adopt(const QString &stored)
{
    const std::optional<Json> record = parseJson(stored.toUtf8());
    // A record of another project or without a request id is refused before anything is taken
    // over.
    if (!record || !record->is_object() ||
        member(*record, "projectId") != Json(m_inputs.project.id) || !isText(*record, "requestId"))
        throw FormatException(m_strings.importInvalidPending());
    // Set before the model is checked, so a record without a model still counts as pending when
    // the error appears.
    m_pending = *record;
    if (!isText(*record, "model")) {
        update();
        throw FormatException(m_strings.importInvalidPending());
    }
    m_model = member(*record, "model").get<QString>();
    m_review = true;
    const Json sections = member(*record, "sections");
    const auto &keys = categories();
    for (size_t i = 0; i < keys.size(); ++i) {
        // A section that is missing or not a string clears its editor. Confirmed records carry no
        // sections, so the texts come back empty for them.
        const Json entry =
            sections.is_object() ? member(sections, keys[i].toUtf8().constData()) : Json();
        m_texts[i]->setPlainText(entry.is_string() ? entry.get<QString>() : QString());
    }
    // A stored answer is the result again, so it can be saved without another request.
    if (isObject(*record, "response"))
        m_result = (*record)["response"];
    // Queued on the clock, so the query finds the restore finished and _busy cleared.
    if (isConfirmed(m_pending))
        schedulePoll(0ms);
    update();
}

QCoro::Task<> TavviImportPageState::parse()
{
    if (m_busy || m_cancelling || !canView())
        co_return;
    // A confirmed record already has its job on the service, so only its progress is asked for.
    if (isConfirmed(m_pending)) {
        co_await checkProgress();
        co_return;
    }
    const TaskOwner::Guard guard = m_tasks.guard();
    m_busy = true;
    m_submitting = true;
    m_error.reset();
    update();
    try {
        // A pending record is sent again unchanged, with its old request id; otherwise the texts
        // are checked and a new one is made. An invalid text throws here and ends up in fail().
        const Json record = m_pending ? *m_pending : requestRecord();
        try {
            // Stored before sending, so an interrupted request can be repeated after a restart. A
            // background request may go out even if storing fails.
            persist(key(), record);
        } catch (const AppException &) {
            if (!isBackground(record))
                throw;
        }
        if (canView()) {
            m_pending = record;
            update();
            Json body = requestBody(record);
            if (isBackground(record))
                body["action"] = "start";
            Json answer = co_await send(std::move(body));
            if (!guard)
                co_return;
            if (isObject(answer, "job")) {
                // The user cancelled while the start was under way, when cancelJob() could only
                // set the flag. If the cancel request fails, its error is shown and the answer to
                // the start is used, so the job is still followed.
                if (m_cancelling && isShown()) {
                    const Json status = member(answer["job"], "status");
                    if (status == "queued" || status == "running") {
                        Json cancel = Json::object();
                        cancel["action"] = "cancel";
                        cancel["projectId"] = member(record, "projectId");
                        cancel["requestId"] = member(answer, "requestId");
                        try {
                            Json cancelled = co_await send(std::move(cancel));
                            if (!guard)
                                co_return;
                            answer = std::move(cancelled);
                        } catch (...) {
                            if (!guard)
                                co_return;
                            fail(std::current_exception());
                        }
                    }
                }
                if (isShown()) {
                    // Cleared here because the cancel has been dealt with; left set, the end of
                    // this method would send another one.
                    m_cancelling = false;
                    update();
                    if (m_inputs.onBackground)
                        m_inputs.onBackground();
                }
                co_await receiveProgress(std::move(answer));
            } else {
                // Without a job the answer has to be a finished result for exactly this request,
                // so a differing version or id is refused.
                if (!isObject(answer, "result") ||
                    member(answer, "projectVersion") != member(record, "version") ||
                    member(answer, "requestId") != member(record, "requestId"))
                    throw FormatException(m_strings.importInvalidResponse());
                Json answered = record;
                answered["response"] = answer;
                // The answer is stored before it is applied, so if applying fails the result is
                // there after a restart.
                persist(key(), answered);
                if (canView()) {
                    m_result = std::move(answer);
                    update();
                    co_await apply();
                }
            }
        }
    } catch (...) {
        if (guard)
            fail(std::current_exception());
    }
    if (!guard || !isShown())
        co_return;
    m_busy = false;
    m_submitting = false;
    update();
    // Still set when the start failed or brought no job after a cancel was asked for. The service
    // may have accepted the request all the same, so it is cancelled by its id. m_busy and
    // m_submitting have to be cleared first, or cancelJob() would return without sending.
    if (m_cancelling && m_pending)
        co_await cancelJob();
}

QCoro::Task<> TavviImportPageState::receiveProgress(Json answer)
{
    if (!canView())
        co_return;
    const auto job = answer.find("job");
    if (job == answer.end() || !job->is_object() || job->empty() || !isText(answer, "requestId"))
        throw FormatException(m_strings.importTaskNotFound());
    // This replaces the earlier record, sections included: from here on the request id is enough
    // to follow the job.
    Json record = Json::object();
    record["projectId"] = m_inputs.project.id;
    record["version"] = member(answer, "projectVersion");
    record["model"] = member(answer, "model");
    record["requestId"] = answer["requestId"];
    record["background"] = true;
    record["confirmed"] = true;
    m_pending = record;
    m_review = true;
    if (isText(answer, "model"))
        m_model = answer["model"].get<QString>();
    // The job is copied out before the answer is moved into m_result below, since job points into
    // the answer.
    m_job = *job;
    // A result counts only once the job has ended. A resumed or retried job drops the former
    // result, so an old one cannot be saved while new work runs.
    if (!runs(*m_job) && isObject(answer, "result"))
        m_result = std::move(answer);
    else
        m_result.reset();
    update();
    try {
        persist(key(), record);
    } catch (const AppException &) {
        // A confirmed job is on the service; the next answer stores it again.
    }
    if (!canView())
        co_return;
    if (isRunning()) {
        // Any earlier timer is stopped first, so one chain of polls runs at a time.
        m_poll.cancel();
        schedulePoll(kPollDelay);
    } else if (member(*m_job, "status") == "completed" && m_result) {
        // Only "completed" is saved without asking; a partial result waits for save().
        co_await apply();
    }
}

QCoro::Task<> TavviImportPageState::checkProgress(std::optional<QString> action,
                                                  std::optional<qint64> batch)
{
    // A call made while another request runs is dropped, not queued.
    if (!canView() || m_busy || !m_pending)
        co_return;
    // An unconfirmed request may have reached the service or not, so cancelling is the one thing
    // that can be asked about it.
    if (!isConfirmed(m_pending) && action != u"cancel")
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_poll.cancel();
    m_busy = true;
    m_error.reset();
    update();
    try {
        // A given action wins, a batch alone means "retry", and neither means "status": a call
        // with no action and batch 2 sends "retry" with batch 2.
        Json body = jobBody(action ? *action : batch ? u"retry"_s : u"status"_s);
        if (batch)
            body["batch"] = *batch;
        Json answer = co_await send(std::move(body));
        if (!guard)
            co_return;
        co_await receiveProgress(std::move(answer));
    } catch (...) {
        if (guard)
            fail(std::current_exception());
    }
    if (!guard || !isShown())
        co_return;
    m_busy = false;
    update();
}

QCoro::Task<> TavviImportPageState::cancelJob()
{
    // While the start is under way the job is not known yet, so only the flag is set and parse()
    // acts on it once the answer is in.
    if (m_submitting) {
        m_cancelling = true;
        update();
        co_return;
    }
    if (m_busy)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_cancelling = true;
    update();
    co_await checkProgress(u"cancel"_s);
    // If the record is still unconfirmed, the cancel did not get through. m_cancelling then stays
    // set, which keeps parse() and discard() blocked while the page offers the cancel again.
    if (!guard || !isShown() || !isConfirmed(m_pending))
        co_return;
    m_cancelling = false;
    update();
}

QCoro::Task<> TavviImportPageState::discard()
{
    if (m_busy || m_cancelling || isRunning() || !m_confirm)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    const bool yes = co_await m_confirm(Confirmation{m_strings.importDiscardTitle(),
                                                     m_strings.importDiscardText(),
                                                     m_strings.importDiscardCancel(),
                                                     m_strings.importDiscard()});
    // The dialog may have been open for long, so the object and the right to author are checked
    // again before anything is dropped.
    if (!guard || !yes || !canView())
        co_return;
    m_poll.cancel();
    // The id is kept so that restoreLatest() passes over this job. If writing fails, the entry is
    // removed, so no older id stays behind. An unconfirmed record leaves no id.
    if (isConfirmed(m_pending) &&
        !m_preferences.setString(dismissedKey(), member(*m_pending, "requestId").get<QString>()))
        m_preferences.remove(dismissedKey());
    m_preferences.remove(key());
    m_pending.reset();
    m_result.reset();
    m_job.reset();
    // Goes back to the editors, whose texts are not touched.
    m_review = false;
    m_error.reset();
    m_cancelling = false;
    update();
}

QCoro::Task<> TavviImportPageState::apply()
{
    // Asks only for the right to author, not whether the page is shown, so a result can still be
    // saved while the page closes.
    if (!m_inputs.canAuthor || !m_inputs.canAuthor() || !m_result || !m_pending)
        co_return;
    Json payload = *m_result;
    // A result without sections gets those that were sent. A confirmed record has none, so there
    // the result stays as it came.
    if (!payload.contains("sections") && m_pending->contains("sections"))
        payload["sections"] = (*m_pending)["sections"];
    const TaskOwner::Guard guard = m_tasks.guard();
    // The store outlives the page; the saved result's record goes even if the page went.
    Preferences &preferences = m_preferences;
    // Taken before the wait, because key() reads members that may be gone afterwards.
    const QString importKey = key();
    co_await m_inputs.onApply(std::move(payload));
    // Reached only if onApply succeeded; when it throws, the record stays and the import can be
    // saved later.
    preferences.remove(importKey);
    if (guard && isShown())
        Q_EMIT closeRequested();
}

// Saves by the same path as a completed job. A failure becomes the shown error and leaves m_result
// in place for another try.
QCoro::Task<> TavviImportPageState::save()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    try {
        co_await apply();
    } catch (...) {
        if (guard)
            fail(std::current_exception());
    }
}
