#pragma once

#include "features/studio/shared/tavvi/tavvi_model.h"

#include "core/json.h"

#include <QList>
#include <QMap>
#include <QString>

// The Tavvi studio session of an organisation with its model catalogue.
struct TavviSession
{
    QString orgId;
    bool readOnly = false;
    // Every one of "chat", "image", "video" and "audio" is present, possibly empty.
    QMap<QString, QList<TavviModel>> models;
    Json credits = Json::object();
    Json visualStyles = Json::array();

    QList<TavviModel> modelsOf(const QString &kind) const { return models.value(kind); }

    // Throws TavviTypeError without a text "orgId" or on a mistyped model.
    static TavviSession fromJson(const Json &entry);
};
