#pragma once

#include "features/studio/shared/tavvi/tavvi_session.h"

#include "core/json.h"

#include <QString>

#include <optional>

// The model choices of a project: kept in these fields while the workspace is open and in
// the document's "settings" ("" there for no model), whose other keys stay as they are.
struct TavviModelSettings
{
    std::optional<QString> chatModel;
    std::optional<QString> imageModel;
    std::optional<QString> videoModel;
    std::optional<QString> audioModel;
    QString audioVoice;
    QString resolution = QStringLiteral("720p");

    // The settings of the document, with the defaults for what it lacks.
    static TavviModelSettings fromDocument(const Json &document);
    // Keeps each choice the session still offers, else takes the session's default.
    void reconcile(const TavviSession &session);
    // Writes the six keys into a copy of the document's "settings" and puts it back.
    void storeInto(Json &document) const;

    bool operator==(const TavviModelSettings &) const = default;
};
