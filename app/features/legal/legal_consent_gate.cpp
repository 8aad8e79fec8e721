#include "features/legal/legal_consent_gate.h"

#include "core/api/api_client.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/format_exception.h"
#include "core/strings/app_strings_scope.h"
#include "features/legal/legal_consent_screen.h"
#include "core/app_lifecycle.h"
#include "core/launch_clock.h"

#include <QStackedLayout>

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
    const auto found = document.find(language);
    return found != document.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// The known keys of "outstandingDocuments" in the server's order; both documents, terms
// first, when none is left.
QStringList outstandingKeys(const Json &consent)
{
    QStringList keys;
    const auto found = consent.find("outstandingDocuments");
    if (found != consent.end()) {
        if (!found->is_array())
            throw FormatException(u"Invalid outstanding documents"_s);
        for (const Json &entry : *found) {
            if (!entry.is_string())
                continue;
            const QString key = QString::fromStdString(entry.get<std::string>());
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
    for (const QString &key : keys) {
        const auto found = documents.find(key.toStdString());
        if (found == documents.end() || !found->is_object() ||
            textOf(*found, "en").trimmed().isEmpty() || textOf(*found, "zh").trimmed().isEmpty())
            throw FormatException(u"Incomplete legal documents"_s);
    }
}

} // namespace

LegalConsentGate::LegalConsentGate(AuthSessionController &session, ApiClient &api, QWidget *parent)
    : LegalConsentGate(session, api, LaunchClock::system(), AppLifecycle::instance(), parent)
{}

LegalConsentGate::LegalConsentGate(AuthSessionController &session,
                                   ApiClient &api,
                                   LaunchClock &clock,
                                   AppLifecycle &lifecycle,
                                   QWidget *parent)
    : QWidget(parent), m_session(session), m_api(api), m_clock(clock)
{
    setObjectName(u"legal-consent-gate"_s);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_screen = new LegalConsentScreen;
    m_stack->addWidget(m_screen);
    connect(m_screen, &LegalConsentScreen::documentChosen, this, &LegalConsentGate::chooseDocument);
    connect(m_screen, &LegalConsentScreen::agreementToggled, this, &LegalConsentGate::setAgreed);
    connect(m_screen, &LegalConsentScreen::acceptRequested, this, [this] {
        runDetached(accept(), u"legal consent acceptance"_s);
    });
    connect(&session, &AuthSessionController::changed, this, &LegalConsentGate::authChanged);
    connect(&lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
        if (state == AppLifecycle::State::resumed && m_userId && !m_saving)
            runDetached(load(), u"legal consent check"_s);
    });
    rebuild();
    authChanged();
}

LegalConsentGate::~LegalConsentGate() = default;

void LegalConsentGate::setChild(QWidget *child)
{
    if (child == m_child)
        return;
    delete m_child;
    m_child = child;
    if (child)
        m_stack->insertWidget(0, child);
    rebuild();
}

bool LegalConsentGate::isBlocking() const
{
    return m_userId && !m_compliant && m_documents;
}

bool LegalConsentGate::allOpened() const
{
    if (!m_documents)
        return false;
    for (const QString &key : m_outstanding) {
        if (!m_opened.contains(key))
            return false;
    }
    return true;
}

void LegalConsentGate::authChanged()
{
    std::optional<QString> userId;
    if (const auto &user = m_session.user())
        userId = user->id;
    if (userId == m_userId)
        return;
    m_userId = userId;
    ++m_loadGeneration;
    m_retryTimer.reset();
    if (!m_userId) {
        m_compliant = true;
        m_documents.reset();
        m_saving = false;
        rebuild();
        return;
    }
    runDetached(load(), u"legal consent check"_s);
}

QCoro::Task<> LegalConsentGate::load()
{
    m_retryTimer.reset();
    const int generation = ++m_loadGeneration;
    m_saveFailed = false;
    m_saving = false;
    m_agreed = false;
    m_documents.reset();
    m_opened.clear();
    rebuild();

    const QPointer<LegalConsentGate> self(this);
    ApiClient &api = m_api;
    bool failed = false;
    try {
        const QString consentPath = u"/api/legal/consent"_s;
        QCoro::Task<HttpResponse> consentCall = api.get(consentPath);
        const HttpResponse consentReply = co_await std::move(consentCall);
        if (!self || generation != self->m_loadGeneration)
            co_return;
        const Json &consent = consentReply.json();
        if (!consent.is_object())
            throw FormatException(u"Invalid consent state"_s);
        if (isCompliant(consent)) {
            m_compliant = true;
            rebuild();
            co_return;
        }
        const QStringList keys = outstandingKeys(consent);

        const QString documentsPath = u"/api/legal/consent/documents"_s;
        QCoro::Task<HttpResponse> documentsCall = api.get(documentsPath);
        const HttpResponse documentsReply = co_await std::move(documentsCall);
        if (!self || generation != self->m_loadGeneration)
            co_return;
        const Json &documents = documentsReply.json();
        if (!documents.is_object())
            throw FormatException(u"Incomplete legal documents"_s);
        requireComplete(documents, keys);

        m_compliant = false;
        m_outstanding = keys;
        m_selected = keys.first();
        m_documents = documents;
        m_opened.insert(m_selected);
        rebuild();
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed && self && generation == self->m_loadGeneration)
        self->startRetry();
}

void LegalConsentGate::startRetry()
{
    m_retryTimer = m_clock.startTimer(kRetryDelay, [this] {
        // The timer may not be destroyed inside its own callback.
        if (QObject *timer = m_retryTimer.release())
            timer->deleteLater();
        if (m_userId)
            runDetached(load(), u"legal consent check"_s);
    });
}

QCoro::Task<> LegalConsentGate::accept()
{
    if (m_saving || !m_agreed || !allOpened())
        co_return;
    // Not incremented: a load or an account change that starts meanwhile wins.
    const int generation = m_loadGeneration;
    m_saving = true;
    m_saveFailed = false;
    rebuild();

    const QPointer<LegalConsentGate> self(this);
    ApiClient &api = m_api;
    bool failed = false;
    bool compliant = false;
    try {
        const QString path = u"/api/legal/consent"_s;
        ApiClient::Options options;
        options.data = Json{{"accepted", true}};
        QCoro::Task<HttpResponse> call = api.post(path, std::move(options));
        const HttpResponse reply = co_await std::move(call);
        compliant = isCompliant(reply.json());
    } catch (const std::exception &) {
        failed = true;
    }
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
    if (generation == m_loadGeneration) {
        m_saving = false;
        rebuild();
    }
}

void LegalConsentGate::chooseDocument(const QString &key)
{
    if (m_saving || !m_outstanding.contains(key))
        return;
    m_selected = key;
    m_opened.insert(key);
    rebuild();
}

void LegalConsentGate::setAgreed(bool agreed)
{
    if (!allOpened() || m_saving) {
        rebuild();
        return;
    }
    m_agreed = agreed;
    rebuild();
}

void LegalConsentGate::rebuild()
{
    const bool blocking = isBlocking();
    if (blocking) {
        LegalConsentScreen::View view;
        view.outstanding = m_outstanding;
        view.selected = m_selected;
        const Json &document = m_documents->at(m_selected.toStdString());
        view.markdownEn = textOf(document, "en");
        view.markdownZh = textOf(document, "zh");
        view.allOpened = allOpened();
        view.agreed = m_agreed;
        view.saving = m_saving;
        view.saveFailed = m_saveFailed;
        m_screen->setView(view);
    }
    QWidget *shown = blocking || !m_child ? static_cast<QWidget *>(m_screen) : m_child.data();
    if (m_stack->currentWidget() != shown) {
        const bool focusInside =
            shown == m_screen && m_child && m_child->isAncestorOf(focusWidget());
        m_stack->setCurrentWidget(shown);
        if (focusInside || (shown == m_screen && isVisible()))
            m_screen->setFocus(Qt::OtherFocusReason);
    }
    // Without content and without a reason to block, nothing is painted.
    m_screen->setVisible(blocking);
}
