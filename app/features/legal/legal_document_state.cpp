/*
 * Fetches all legal documents in one reply and hands out the text of the one it was created for.
 * load() clears the old reply, announces the loading state, waits for the request and announces
 * the result; documentText() then reads from the stored JSON. A failure is stored as no documents,
 * so callers tell it from loading through isLoading().
 */
#include "features/legal/legal_document_state.h"

#include "core/api/api_client.h"
#include "core/auth/auth_session_controller.h"
#include "core/http/api_transport.h"

#include <QPointer>

// The client is built on *m_transport, so the transport must stay declared before it in the class.
LegalDocumentState::LegalDocumentState(AuthSessionController &session,
                                       const QString &documentKey,
                                       QObject *parent)
    : QObject(parent)
    , m_documentKey(documentKey)
    , m_transport(createApiTransport())
    , m_api(std::make_unique<ApiClient>(session, session.config(), *m_transport))
{}

LegalDocumentState::~LegalDocumentState()
{
    // Cancels a request still running; the client goes before its transport.
    m_transport->close(true);
    m_api.reset();
}

std::optional<QString> LegalDocumentState::documentText(bool chinese) const
{
    if (m_loading || !m_documents)
        return std::nullopt;
    // For the key "terms" and chinese set, this reads the string at "terms", then "zh"; a step
    // that is missing or of the wrong type gives no text.
    const auto document = m_documents->find(m_documentKey.toStdString());
    if (document == m_documents->end() || !document->is_object())
        return std::nullopt;
    const auto value = document->find(chinese ? "zh" : "en");
    if (value == document->end() || !value->is_string())
        return std::nullopt;
    return utf8Text(value->get_ref<const std::string &>());
}

QCoro::Task<> LegalDocumentState::load()
{
    // Each load takes its own number. If load 2 starts while load 1 waits, load 1 later finds 1 !=
    // 2 and leaves the members alone.
    const int generation = ++m_generation;
    m_loading = true;
    m_documents.reset();
    Q_EMIT changed();

    // The state may be destroyed during the wait, so self is tested before any member is read
    // again.
    const QPointer<LegalDocumentState> self(this);
    ApiClient &api = *m_api;
    std::optional<Json> documents;
    try {
        const QString path = kDocumentsPath;
        QCoro::Task<HttpResponse> call = api.get(path);
        const HttpResponse reply = co_await std::move(call);
        // A reply that is not an object ends up like a failed request.
        if (reply.json().is_object())
            documents = reply.json();
    } catch (const std::exception &) {
        // Shown as the retry button.
        documents.reset();
    }
    if (!self || generation != self->m_generation)
        co_return;
    m_loading = false;
    m_documents = std::move(documents);
    Q_EMIT changed();
}
