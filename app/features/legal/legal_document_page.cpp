/*
 * Shows one legal document under a title bar, with a stack that holds exactly one of three panes
 * at a time: progress, text or retry. The page keeps no loading status itself; load() asks the
 * LegalDocumentState for the documents, the state emits changed, and refresh() picks the pane from
 * what the state then reports. The retry button goes back to load(), and a change of the texts'
 * language runs refresh() without a new request.
 */
#include "features/legal/legal_document_page.h"
#include "features/legal/legal_texts.h"
#include "platform/platform_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/legal/legal_document_state.h"
#include "platform/controls/markdown_view.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kProgressWidth = 160;

// The pane has no parent yet; it gets one when the caller adds it to the stack. The equal
// stretches above and below keep the content in the middle.
QWidget *centred(QWidget *content)
{
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignCenter);
    layout->addStretch();
    return pane;
}

// Only "terms" is compared, so any other key gets the privacy policy title.
QString pageTitle(const QString &documentKey, const AppStrings &texts)
{
    return documentKey == u"terms" ? PlatformTexts(texts).termsOfServiceLabel()
                                   : PlatformTexts(texts).privacyPolicyLabel();
}

} // namespace

LegalDocumentPage::LegalDocumentPage(AuthSessionController &session,
                                     const QString &documentKey,
                                     QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<LegalDocumentState>(session, documentKey))
{
    setObjectName(u"legal-document-page"_s);
    auto *body = new QWidget;
    m_stack = new QStackedLayout(body);

    m_progress = new QProgressBar;
    m_progress->setObjectName(u"legal-document-progress"_s);
    // An equal minimum and maximum makes Qt show a busy indicator instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(kProgressWidth);
    m_progressPane = centred(m_progress);
    m_stack->addWidget(m_progressPane);

    // No link handler: the links of a legal text are shown, never followed.
    m_document = new MarkdownView(kSpace24);
    m_document->setObjectName(u"legal-document-text"_s);
    m_stack->addWidget(m_document);

    // Created without a label; refresh() sets it, so it follows the language.
    m_retry = new QPushButton;
    m_retry->setObjectName(u"legal-document-retry"_s);
    m_retry->setProperty("variant", u"text"_s);
    connect(m_retry, &QPushButton::clicked, this, &LegalDocumentPage::load);
    m_failedPane = centred(m_retry);
    m_stack->addWidget(m_failedPane);

    m_scaffold = new PageScaffold(new PageAppBar(pageTitle(documentKey, strings(this))), body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scaffold);

    // Connected before the first load, because the state emits changed as soon as a load begins
    // and that signal brings up the progress pane and the labels.
    connect(m_state.get(), &LegalDocumentState::changed, this, &LegalDocumentPage::refresh);
    load();
}

// Defined here, where LegalDocumentState is complete; the header only declares it, and the
// unique_ptr needs the full type to delete it.
LegalDocumentPage::~LegalDocumentPage() = default;

QString LegalDocumentPage::documentKey() const
{
    return m_state->documentKey();
}

void LegalDocumentPage::load()
{
    runDetached(m_state->load(), u"legal document load"_s);
}

void LegalDocumentPage::refresh()
{
    const AppStrings &texts = strings(this);
    m_scaffold->appBar()->setTitle(pageTitle(m_state->documentKey(), texts));
    m_retry->setText(LegalTexts(texts).legalDocumentLoadFailed());
    // Has to come before the text is asked for: documentText() is also empty during a load, which
    // would otherwise look like a failure.
    if (m_state->isLoading()) {
        m_stack->setCurrentWidget(m_progressPane);
        return;
    }
    const std::optional<QString> text = m_state->documentText(texts.isChinese());
    if (!text) {
        m_stack->setCurrentWidget(m_failedPane);
        return;
    }
    // An unchanged text is not set again, so a repeated refresh leaves the view alone.
    if (m_document->markdownText() != *text)
        m_document->setMarkdownText(*text);
    m_stack->setCurrentWidget(m_document);
}
