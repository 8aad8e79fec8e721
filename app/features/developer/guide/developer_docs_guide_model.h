#pragma once

#include <QString>

// One model the gateway serves, as the integration guide offers it.
struct DeveloperDocsGuideModel
{
    QString id;
    QString name;
    QString displayName;
    QString provider;
    QString type;
    int maxTokens = 0;

    // Stands in for the examples when the gateway lists nothing.
    static DeveloperDocsGuideModel fallback();
    // Chat models of the Bedrock provider that read pictures.
    bool supportsVision() const;

    bool operator==(const DeveloperDocsGuideModel &) const = default;
};
