#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

// A model of the Tavvi catalogue, one kind's entry of the session's "models".
struct TavviModel
{
    QString name;
    QString displayName;
    bool requiresVoice = false;
    // Lower-case; ["720p"] when the server lists none.
    QStringList videoResolutions;
    Json pricing = Json::object();

    // Throws TavviTypeError without a text "name" or on a mistyped value.
    static TavviModel fromJson(const Json &entry);
};
