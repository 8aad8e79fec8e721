#pragma once

#include "core/json.h"

#include <QString>

// One file attached to a ticket.
struct SupportAttachment
{
    QString id;
    QString name;

    static SupportAttachment fromJson(const Json &json);
};
