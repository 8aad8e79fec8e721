#pragma once

#include "core/json.h"
#include "features/developer/support/help_step.h"

#include <QDateTime>
#include <QList>

#include <QString>
#include <optional>

// One help article of the help centre.
struct HelpArticle
{
    QString slug;
    QString title;
    QString summary;
    QString category;
    std::optional<QDateTime> updatedAt;
    QString prerequisites;
    QList<HelpStep> steps;

    static HelpArticle fromJson(const Json &json);

    // Whether the article is of category (any when empty) and holds every word of search,
    // case-insensitively, in its title, summary, prerequisites or steps.
    bool matches(const QString &search, const QString &category) const;
};
