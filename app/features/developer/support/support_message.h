#pragma once

#include "core/json.h"

#include <QString>

// One message of a ticket's conversation.
struct SupportMessage
{
    // Exactly "operator"; every other author is the user.
    bool fromOperator = false;
    QString body;
    QString createdAt;

    static SupportMessage fromJson(const Json &json);
};
