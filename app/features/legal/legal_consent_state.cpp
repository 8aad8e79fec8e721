/*
 * Decides whether the signed-in user must accept legal documents before going on. A new user, a
 * return to the foreground or the retry timer runs load(), which asks for the consent state and,
 * if it is not compliant, for the documents; accept() posts the agreement. Both are coroutines
 * that may be overtaken while they wait, so each remembers m_loadGeneration and drops its result
 * when the number has moved on. Every step that alters what is shown ends with changed().
 */
#include "features/legal/legal_consent_state.h"

#include "core/api/api_client.h"
#include "core/app_lifecycle.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/format_exception.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString kTerms = u"terms"_s;
const QString kPrivacy = u"privacy"_s;

// Only the JSON boolean true counts: "true", 1 and the like do not.
bool isCompliant(const Json &reply)
{
    if (!reply.is_object())
        return false;
    const auto found = reply.find("compliant");
    return found != reply.end() && found->is_boolean() && found->get<bool>();
}

QString textOf(const Json &document, const char *language)
{
    // A missing or non-string entry gives an empty text, which requireComplete() treats as a
    // missing document.
    const auto found = document.find(language);
    return found != document.end() && found->is_string()
               ? utf8Text(found->get_ref<const std::string &>())
               : QString();
}

// The known keys of "outstandingDocuments" in the server's order; both documents, terms
// first, when none is left.
QStringList outstandingKeys(const Json &consent)
{
    QStringList keys;
    const auto found = consent.find("outstandingDocuments");
    if (found != consent.end()) {
        // A missing field is allowed and falls through to both documents, but one of the wrong
        // type fails the whole check. The list ["privacy", "x", "privacy"] gives just "privacy".
        if (!found->is_array())
            throw FormatException(u"Invalid outstanding documents"_s);
        for (const Json &entry : *found) {
            if (!entry.is_string())
                continue;
            const QString key = utf8Text(entry.get_ref<const std::string &>());
            if ((key == kTerms || key == kPrivacy) && !keys.contains(key))
                keys.append(key);
        }
    }
    if (keys.isEmpty())
        keys = {kTerms, kPrivacy};
    return keys;
}

void requireComplete(const Json &documents, const QStringList &keys)
{
    // Both languages are required whatever the current one is, since the screen can change
    // language without another load. Text of blanks only counts as missing.
    for (const QString &key : keys) {
        const auto found = documents.find(key.toStdString());
        if (found == documents.end() || !found->is_object() ||
            textOf(*found, "en").trimmed().isEmpty() || textOf(*found, "zh").trimmed().isEmpty())
            throw FormatException(u"Incomplete legal documents"_s);
    }
}

} // namespace

LegalConsentState::LegalConsentState(AuthSessionController &session,
                                     ApiClient &api,
                                     AppClock &clock,
                                     AppLifecycle &lifecycle,
                                     QObject *parent)
    : QObject(parent), m_session(session), m_api(api), m_clock(clock)
{
    connect(&session, &AuthSessionController::changed, this, [this] {
        // Session changes before start() are ignored; start() reads the current user itself.
        if (m_started)
            authChanged();
    });
    connect(&lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
        // No check during a save: load() would raise the generation and the answer to accept()
        // would be thrown away.
        if (state == AppLifecycle::State::resumed && m_userId && !m_saving)
            runDetached(load(), u"legal consent check"_s);
    });
}

LegalConsentState::~LegalConsentState() = default;

void LegalConsentState::start()
{
    if (m_started)
        return;
    m_started = true;
    authChanged();
}

bool LegalConsentState::isBlocking() const
{
    // All three are needed. Clearing m_documents alone lifts the block, which is how load() keeps
    // the gate open while it checks.
    return m_userId && !m_compliant && m_documents;
}

QString LegalConsentState::selectedMarkdown(bool chinese) const
{
    if (!isBlocking())
        return {};
    const auto document = m_documents->find(m_selected.toStdString());
    if (document == m_documents->end())
        return {};
    return textOf(*document, chinese ? "zh" : "en");
}

bool LegalConsentState::allOpened() const
{
    // m_outstanding keeps its old keys after the documents are cleared, so it means nothing
    // without them.
    if (!m_documents)
        return false;
    for (const QString &key : m_outstanding) {
        if (!m_opened.contains(key))
            return false;
    }
    return true;
}

void LegalConsentState::authChanged()
{
    std::optional<QString> userId;
    if (const auto &user = m_session.user())
        userId = user->id;
    // The session also signals changes that leave the user the same; these must not restart the
    // check or clear the agreement.
    if (userId == m_userId)
        return;
    m_userId = userId;
    // Makes any load or acceptance still waiting for the previous user stale. Signing out starts
    // no load, so the number has to be raised here.
    ++m_loadGeneration;
    m_retryTimer.cancel();
    if (!m_userId) {
        m_compliant = true;
        m_documents.reset();
        m_saving = false;
        Q_EMIT changed();
        return;
    }
    runDetached(load(), u"legal consent check"_s);
}

QCoro::Task<> LegalConsentState::load()
{
    m_retryTimer.cancel();
    // Raised again for each load, so of two overlapping loads only the later one may store its
    // result.
    const int generation = ++m_loadGeneration;
    m_saveFailed = false;
    m_saving = false;
    // Each load drops the tick and the opened documents, so the user agrees anew to whatever the
    // reply brings.
    m_agreed = false;
    m_documents.reset();
    m_opened.clear();
    Q_EMIT changed();

    // The object may be destroyed during a wait, so self is tested after each one before any
    // member is touched.
    const QPointer<LegalConsentState> self(this);
    ApiClient &api = m_api;
    bool failed = false;
    try {
        const QString consentPath = kConsentPath;
        QCoro::Task<HttpResponse> consentCall = api.get(consentPath);
        const HttpResponse consentReply = co_await std::move(consentCall);
        if (!self || generation != self->m_loadGeneration)
            co_return;
        const Json &consent = consentReply.json();
        if (!consent.is_object())
            throw FormatException(u"Invalid consent state"_s);
        if (isCompliant(consent)) {
            m_compliant = true;
            Q_EMIT changed();
            co_return;
        }
        // Read before the second request, so an invalid list fails without fetching the documents.
        const QStringList keys = outstandingKeys(consent);

        const QString documentsPath = kDocumentsPath;
        QCoro::Task<HttpResponse> documentsCall = api.get(documentsPath);
        const HttpResponse documentsReply = co_await std::move(documentsCall);
        if (!self || generation != self->m_loadGeneration)
            co_return;
        const Json &documents = documentsReply.json();
        if (!documents.is_object())
            throw FormatException(u"Incomplete legal documents"_s);
        requireComplete(documents, keys);

        // Members are set only after the whole reply has been checked, so the gate cannot block
        // with a document that has no text.
        m_compliant = false;
        m_outstanding = keys;
        m_selected = keys.first();
        m_documents = documents;
        // The first document is on screen at once and counts as opened. With both outstanding,
        // allOpened() waits for the other; with one, it is true straight away.
        m_opened.insert(m_selected);
        Q_EMIT changed();
    } catch (const std::exception &) {
        // Silent: the gate stays open and the check runs again later.
        failed = true;
    }
    // A stale load that fails starts no timer, because the newer load looks after its own retry.
    if (failed && self && generation == self->m_loadGeneration)
        self->startRetry();
}

void LegalConsentState::startRetry()
{
    // load() and authChanged() cancel this timer, so a check started for another reason replaces
    // the pending retry.
    m_retryTimer = m_clock.startTimer(kRetryDelay, [this] {
        if (m_userId)
            runDetached(load(), u"legal consent check"_s);
    });
}

QCoro::Task<> LegalConsentState::accept()
{
    // Repeats the conditions of the accept button, so a second call during a save posts nothing.
    if (m_saving || !m_agreed || !allOpened())
        co_return;
    // Not incremented: a load or an account change that starts meanwhile wins.
    const int generation = m_loadGeneration;
    m_saving = true;
    m_saveFailed = false;
    Q_EMIT changed();

    const QPointer<LegalConsentState> self(this);
    ApiClient &api = m_api;
    bool failed = false;
    bool compliant = false;
    try {
        const QString path = kConsentPath;
        ApiClient::Options options;
        options.data = Json{{"accepted", true}};
        QCoro::Task<HttpResponse> call = api.post(path, std::move(options));
        const HttpResponse reply = co_await std::move(call);
        // A reply that is not compliant is no failure; it leads to the reload below.
        compliant = isCompliant(reply.json());
    } catch (const std::exception &) {
        failed = true;
    }
    // After a sign-out or a newer load, neither success nor failure of this request may alter the
    // state.
    if (!self || generation != self->m_loadGeneration)
        co_return;
    if (failed) {
        m_saveFailed = true;
    } else if (compliant) {
        m_compliant = true;
    } else {
        // What is still outstanding decides; the reload resets the saving state itself.
        QCoro::Task<> reload = load();
        co_await std::move(reload);
        if (!self)
            co_return;
    }
    // After the reload this is false: a save begun at generation 4 finds 5 here and leaves the new
    // state alone.
    if (generation == m_loadGeneration) {
        m_saving = false;
        Q_EMIT changed();
    }
}

void LegalConsentState::chooseDocument(const QString &key)
{
    if (m_saving || !m_outstanding.contains(key))
        return;
    m_selected = key;
    // Opening a document means choosing it once; it stays opened until the next load.
    m_opened.insert(key);
    Q_EMIT changed();
}

void LegalConsentState::setAgreed(bool agreed)
{
    // Refused or not, the screen shows the state again, so a refused tick is undone.
    if (allOpened() && !m_saving)
        m_agreed = agreed;
    Q_EMIT changed();
}
