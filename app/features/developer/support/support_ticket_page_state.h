#pragma once

#include "core/task_owner.h"
#include "features/developer/support/support_conversation.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class SupportService;

// One ticket's conversation and the reply being sent. A refresh keeps the previous result on
// screen until the new one arrives.
class SupportTicketPageState : public QObject
{
    Q_OBJECT

public:
    SupportTicketPageState(SupportService &service, QString ticketId, QObject *parent = nullptr);

    QCoro::Task<> refresh();
    // Sends the reply unless one is being sent or the text is blank; on success replySent()
    // is emitted and the ticket is loaded again, on failure the text stays with the caller.
    QCoro::Task<> send(QString text);

    const QString &ticketId() const { return m_ticketId; }
    SupportService &service() const { return m_service; }
    const std::optional<SupportConversation> &conversation() const { return m_conversation; }
    bool hasResult() const { return m_hasResult; }
    bool failed() const { return m_failed; }
    // Grows with every result applied, so a view redraws the conversation only when it changed.
    int revision() const { return m_revision; }
    bool isSending() const { return m_sending; }
    bool sendFailed() const { return m_sendFailed; }

Q_SIGNALS:
    void changed();
    void replySent();

private:
    SupportService &m_service;
    QString m_ticketId;
    std::optional<SupportConversation> m_conversation;
    bool m_hasResult = false;
    bool m_failed = false;
    int m_revision = 0;
    bool m_sending = false;
    bool m_sendFailed = false;
    TaskOwner m_tasks;
};
