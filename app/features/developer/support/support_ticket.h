#pragma once

#include "core/json.h"

#include <QString>

// One ticket as the list shows it.
struct SupportTicket
{
    QString id;
    QString category;
    QString subject;
    // "pending", "in_progress", "resolved"; other values pass through.
    QString status;
    // The server's date-time text of the last reply, else of the creation.
    QString lastActivityAt;

    static SupportTicket fromJson(const Json &json);
};
