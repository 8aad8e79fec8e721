#include "features/legal/legal_document_page.h"

#include "core/api/api_client.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/http/api_transport.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/legal/legal_markdown_view.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kProgressWidth = 160;

QWidget *centred(QWidget *content)
{
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignCenter);
    layout->addStretch();
    return pane;
}

QString pageTitle(const QString &documentKey, const AppStrings &texts)
{
    return documentKey == u"terms" ? texts.termsOfServiceLabel() : texts.privacyPolicyLabel();
}

} // namespace

LegalDocumentPage::LegalDocumentPage(AuthSessionController &session,
                                     const QString &documentKey,
                                     QWidget *parent)
    : QWidget(parent)
    , m_documentKey(documentKey)
    , m_transport(createApiTransport())
    , m_api(std::make_unique<ApiClient>(session, session.config(), *m_transport))
{
    setObjectName(u"legal-document-page"_s);
    auto *body = new QWidget;
    m_stack = new QStackedLayout(body);

    m_progress = new QProgressBar;
    m_progress->setObjectName(u"legal-document-progress"_s);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(kProgressWidth);
    m_progressPane = centred(m_progress);
    m_stack->addWidget(m_progressPane);

    m_document = new LegalMarkdownView(kSpace24);
    m_document->setObjectName(u"legal-document-text"_s);
    m_stack->addWidget(m_document);

    m_retry = new QPushButton;
    m_retry->setObjectName(u"legal-document-retry"_s);
    m_retry->setProperty("variant", u"text"_s);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        runDetached(load(), u"legal document load"_s);
    });
    m_failedPane = centred(m_retry);
    m_stack->addWidget(m_failedPane);

    m_scaffold = new PageScaffold(new PageAppBar(pageTitle(m_documentKey, strings(this))), body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scaffold);

    runDetached(load(), u"legal document load"_s);
}

LegalDocumentPage::~LegalDocumentPage()
{
    // Cancels a request still running; the client goes before its transport.
    m_transport->close(true);
    m_api.reset();
}

bool LegalDocumentPage::event(QEvent *event)
{
    if (event->type() == QEvent::Show && !m_connected) {
        m_connected = true;
        AppStringsScope::onStringsChanged(this, [this] { refresh(); });
        refresh();
    }
    return QWidget::event(event);
}

QCoro::Task<> LegalDocumentPage::load()
{
    const int generation = ++m_generation;
    m_loading = true;
    m_documents.reset();
    refresh();

    const QPointer<LegalDocumentPage> self(this);
    ApiClient &api = *m_api;
    std::optional<Json> documents;
    try {
        const QString path = u"/api/legal/consent/documents"_s;
        QCoro::Task<HttpResponse> call = api.get(path);
        const HttpResponse reply = co_await std::move(call);
        if (reply.json().is_object())
            documents = reply.json();
    } catch (const std::exception &) {
        documents.reset();
    }
    if (!self || generation != self->m_generation)
        co_return;
    m_loading = false;
    m_documents = std::move(documents);
    refresh();
}

void LegalDocumentPage::refresh()
{
    const AppStrings &texts = strings(this);
    m_scaffold->appBar()->setTitle(pageTitle(m_documentKey, texts));
    m_retry->setText(texts.legalDocumentLoadFailed());
    if (m_loading) {
        m_stack->setCurrentWidget(m_progressPane);
        return;
    }
    // The wanted language only: a missing Chinese text does not fall back to English.
    std::optional<QString> text;
    if (m_documents) {
        const auto document = m_documents->find(m_documentKey.toStdString());
        if (document != m_documents->end() && document->is_object()) {
            const auto value = document->find(texts.isChinese() ? "zh" : "en");
            if (value != document->end() && value->is_string())
                text = QString::fromStdString(value->get<std::string>());
        }
    }
    if (!text) {
        m_stack->setCurrentWidget(m_failedPane);
        return;
    }
    if (m_document->markdownText() != *text)
        m_document->setMarkdownText(*text);
    m_stack->setCurrentWidget(m_document);
}
