#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A story project. Its lock version guards stage updates: the server refuses a stale one.
struct StudioProject
{
    QString id;
    QString creationMode;
    QString status;
    QString title;
    QString lastStageKey;
    std::optional<QString> lastSubstageKey;
    qint64 lockVersion = 0;
    bool canDelete = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    qint64 modeVersion = 1;
    Json metadata = Json::object();

    static StudioProject fromJson(const Json &json);

    bool operator==(const StudioProject &) const = default;
};
