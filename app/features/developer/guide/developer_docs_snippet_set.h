#pragma once

#include "features/developer/guide/developer_docs_guide_model.h"

#include <QString>

#include <optional>

// The integration guide's six examples, one per tab.
struct DeveloperDocsSnippetSet
{
    QString curl;
    QString python;
    QString node;
    QString qoder;
    QString trae;
    QString codeBuddy;

    // "python", "node", "qoder", "trae" and "codeBuddy" give theirs; anything else cURL.
    const QString &forTab(const QString &tabId) const;

    bool operator==(const DeveloperDocsSnippetSet &) const = default;
};

// The text with white space around it and every trailing "/" removed.
QString trimTrailingSlash(const QString &text);

// The examples for model (the fallback model without one) against baseUrl, carrying key. The
// model's name and the key come from the server: they are quoted for each example's language.
DeveloperDocsSnippetSet
buildDeveloperDocsSnippets(const QString &key,
                           const QString &baseUrl,
                           const std::optional<DeveloperDocsGuideModel> &model);
