/*
 * Shows one support ticket with a reply box, driven by a state object that the page owns. User
 * actions start detached tasks on the state, and its changed signal leads back to showState, which
 * switches between progress and body and updates the controls. The conversation view is rebuilt
 * only when the state's revision moves, so the reply editor and its draft survive refreshes. The
 * constructor has to create the widgets before it first calls showState.
 */
#include "features/developer/support/support_ticket_page.h"

#include "core/detached_task.h"
#include "core/theme/scaled_font.h"
#include "features/developer/support/support_attachment_tile.h"
#include "features/developer/support/support_body.h"
#include "features/developer/support/support_date.h"
#include "features/developer/support/support_error.h"
#include "features/developer/support/support_service.h"
#include "features/developer/support/support_ticket_page_state.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Returns a card without a parent; the layout it is added to takes ownership. The index only
// serves the object name, as in "support-message-0".
QWidget *messageCard(const SupportMessage &message, const SupportCopy &copy, int index)
{
    auto *card = new OutlinedCard(u"support-message-"_s + QString::number(index), 14, 6);
    auto *header = new QHBoxLayout;
    auto *author = new QLabel(message.fromOperator ? copy.operatorAuthor() : copy.userAuthor());
    QFont bold = author->font();
    bold.setWeight(QFont::DemiBold);
    author->setFont(bold);
    header->addWidget(author);
    header->addStretch();
    header->addWidget(new QLabel(supportDate(QLocale(), message.createdAt)));
    card->column()->addLayout(header);
    auto *body = new QLabel(message.body);
    body->setWordWrap(true);
    // Message text is shown literally, so tags in it are not rendered, and it stays selectable for
    // copying.
    body->setTextFormat(Qt::PlainText);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    card->column()->addWidget(body);
    return card;
}

} // namespace

SupportTicketPage::SupportTicketPage(SupportContext support, QString ticketId, QWidget *parent)
    : QWidget(parent), m_support(std::move(support))
{
    setObjectName(u"support-ticket-page"_s);
    // Refers to the member, because the support parameter has already been moved from.
    const SupportCopy &copy = m_support.copy;
    // As a child of the page, the state is destroyed with it.
    m_state = new SupportTicketPageState(*m_support.service, std::move(ticketId), this);

    auto *appBar = new PageAppBar(copy.tickets());
    auto *refreshButton = new QPushButton(copy.refresh());
    refreshButton->setObjectName(u"support-ticket-refresh"_s);
    refreshButton->setToolTip(copy.refresh());
    refreshButton->setProperty("variant", u"text"_s);
    connect(refreshButton, &QPushButton::clicked, this, &SupportTicketPage::refresh);
    appBar->addAction(refreshButton);

    auto *content = new QWidget;
    m_stack = new QStackedLayout(content);
    m_progress = new QWidget;
    auto *progressLayout = new QVBoxLayout(m_progress);
    progressLayout->addWidget(new CircularProgressIndicator, 0, Qt::AlignCenter);
    m_stack->addWidget(m_progress);

    m_body = new SupportBody;
    // The same limit that SupportService::reply enforces, so the counter and the check agree.
    m_reply = new CountedTextField(SupportService::kMaxTextLength, 3, 8);
    m_reply->editor()->setObjectName(u"support-reply"_s);
    m_reply->setLabel(copy.replyLabel());
    m_sendFailed = new QLabel(copy.writeFailed());
    m_sendFailed->setObjectName(u"support-reply-failed"_s);
    m_sendFailed->setProperty("tone", u"error"_s);
    m_sendFailed->setWordWrap(true);
    // Created without text; showState sets the label, which depends on whether a reply is being
    // sent.
    m_send = new QPushButton;
    m_send->setObjectName(u"support-send"_s);
    connect(m_send, &QPushButton::clicked, this, &SupportTicketPage::send);
    auto *sendRow = new QHBoxLayout;
    sendRow->addWidget(m_send);
    sendRow->addStretch();
    m_body->column()->addWidget(m_reply);
    m_body->column()->addWidget(m_sendFailed);
    m_body->column()->addLayout(sendRow);
    // The stretch keeps short content at the top. The conversation is later inserted at index 0,
    // above the reply field.
    m_body->column()->addStretch(1);
    m_stack->addWidget(m_body);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, content));
    connect(m_state, &SupportTicketPageState::changed, this, &SupportTicketPage::showState);
    // The field is cleared only after a successful send, so a failed reply keeps its draft for
    // another try.
    connect(m_state, &SupportTicketPageState::replySent, m_reply, [this] {
        m_reply->setText(QString());
    });
    // No load has finished yet, so this shows the progress view; the refresh then starts the first
    // load.
    showState();
    refresh();
}

// Also serves the refresh button and the retry of the error view. Overlapping calls are fine,
// since the state drops the result of a superseded load.
void SupportTicketPage::refresh()
{
    runDetached(m_state->refresh(), u"[support] ticket"_s);
}

void SupportTicketPage::send()
{
    // The raw text is passed on: the state ignores blank text and a second press while sending,
    // and the service trims and checks the length.
    runDetached(m_state->send(m_reply->text()), u"[support] reply"_s);
}

QWidget *SupportTicketPage::conversationView()
{
    const SupportCopy &copy = m_support.copy;
    // Tested first because the state keeps its older conversation after a failed load, and the
    // error has to replace it.
    if (m_state->failed())
        return new SupportError(u"support-ticket-error"_s, copy, [this] { refresh(); });
    // Reached only with a result that did not fail, so the latest load has stored a conversation.
    const SupportConversation &conversation = *m_state->conversation();
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SupportBody::kGap);
    auto *subject = new QLabel(conversation.ticket.subject);
    subject->setObjectName(u"support-ticket-subject"_s);
    subject->setProperty("textStyle", u"headline"_s);
    QFont headline = subject->font();
    headline = scaledFont(headline, 1.5);
    headline.setWeight(QFont::DemiBold);
    subject->setFont(headline);
    subject->setWordWrap(true);
    column->addWidget(subject);
    column->addWidget(new QLabel(copy.status(conversation.ticket.status) + u" · "_s +
                                 copy.category(conversation.ticket.category)));
    for (int i = 0; i < conversation.messages.size(); ++i)
        column->addWidget(messageCard(conversation.messages[i], copy, i));
    // Attachments belong to the conversation as a whole and follow the last message. A tile needs
    // the ticket id because the attachment's path contains it.
    for (const SupportAttachment &attachment : conversation.attachments)
        column->addWidget(
            new SupportAttachmentTile(*m_support.service, m_state->ticketId(), attachment, copy));
    return view;
}

void SupportTicketPage::showState()
{
    const SupportCopy &copy = m_support.copy;
    if (!m_state->hasResult()) {
        m_stack->setCurrentWidget(m_progress);
        return;
    }
    // Only a finished load raises the revision. The changes around a send skip this block and
    // leave the shown widgets, with any text selection, untouched.
    if (m_state->revision() != m_shownRevision) {
        m_shownRevision = m_state->revision();
        if (m_conversation) {
            // Deletion waits for the event loop, as this may run from a callback of the old view;
            // hiding it keeps it from appearing beside the new one.
            m_conversation->hide();
            m_conversation->deleteLater();
        }
        m_conversation = conversationView();
        m_body->column()->insertWidget(0, m_conversation);
    }
    const bool sending = m_state->isSending();
    const bool failed = m_state->failed();
    // After a failed load only the error remains visible. The field is hidden, not cleared, so a
    // draft returns with the next successful load.
    m_reply->setVisible(!failed);
    m_reply->setEnabled(!sending);
    m_sendFailed->setVisible(!failed && m_state->sendFailed());
    m_send->setVisible(!failed);
    m_send->setText(sending ? copy.sending() : copy.sendReply());
    m_send->setEnabled(!sending);
    // Switched last, so the body first appears with its content and controls up to date.
    m_stack->setCurrentWidget(m_body);
}
