#pragma once

#include "core/json.h"

#include <QString>

// A Tavvi project: its id, its optimistic-lock version and its free-form document.
struct TavviProject
{
    QString id;
    qint64 version = 0;
    Json document = Json::object();

    // The document's "stage" clamped to 0..4 (none counts as 0); a non-integer fails.
    int stage() const;
    // The deep copy of the document that the workspace edits.
    Json draft() const;
    // The document's "title"; a missing or non-text title fails.
    QString title() const;

    // Throws TavviTypeError without a text "id" or an integer "version".
    static TavviProject fromJson(const Json &entry);
};
