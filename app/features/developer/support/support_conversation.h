#pragma once

#include "core/json.h"
#include "features/developer/support/support_attachment.h"
#include "features/developer/support/support_message.h"
#include "features/developer/support/support_ticket.h"

#include <QList>
#include <QString>

// The answer of one ticket: the ticket, its messages and attachments.
struct SupportConversation
{
    SupportTicket ticket;
    QList<SupportMessage> messages;
    QList<SupportAttachment> attachments;

    static SupportConversation fromJson(const Json &json);
};
