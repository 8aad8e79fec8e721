/*
 * Holds one page of projects together with the offset to ask for next, which is empty when no
 * further page follows.
 */
#pragma once

#include "features/studio/shared/tavvi/tavvi_project.h"

#include <QList>

#include <optional>

// One page of the Tavvi project list.
struct TavviProjectPage
{
    TavviProjectPage(QList<TavviProject> projects, std::optional<qint64> nextOffset)
        : projects(std::move(projects)), nextOffset(nextOffset)
    {}

    QList<TavviProject> projects;
    std::optional<qint64> nextOffset;
};
