#pragma once

#include <QByteArray>
#include <QString>

// The Node.js scripts a preparation writes into its work folder, kept as they stand in the
// application's resources: the sign-in and catalogue script, which writes the credential
// script, and the Codex configuration script.
class DevelopmentScripts
{
public:
    static constexpr const char *kPreparationName = "prepare-kestrin.mjs";
    static constexpr const char *kCodexConfigurationName = "configure-codex.mjs";

    static QByteArray preparation();
    static QByteArray codexConfiguration();

    // Writes both into folder, owner-only; returns false when the disk refused.
    static bool writeTo(const QString &folder);
};
