#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// One file of a proposal, as git counts it.
struct DevelopmentFileChange
{
    // Relative to the project root, as git prints it unquoted.
    QString path;
    // None for a binary file.
    std::optional<qint64> added;
    std::optional<qint64> removed;
};
