#pragma once

#include "core/android_distribution_channel.h"
#include "core/app_environment.h"

#include <QHash>
#include <QString>
#include <QUrl>

// The configuration chosen at start and kept unchanged until the process ends. The three
// built-in configurations pass the same validation as outside input, so a wrong built-in
// value stops the start with a FormatException that names the key.
struct AppConfig
{
    using SourceMap = QHash<QString, QString>;

    AppEnvironment environment = AppEnvironment::dev;
    QString appName;
    QUrl apiBaseUrl;
    QString supabaseUrl;
    QString supabaseAnonKey;
    QString stripeReturnScheme;
    QString googlePlayPackageName;
    QString appVersionManagerUrl;
    AndroidDistributionChannel androidDistributionChannel = AndroidDistributionChannel::generic;
    bool verboseLogging = false;

    // Throws FormatException at the first value that breaks its rule.
    static AppConfig fromMap(const SourceMap &values);
    // The build flavour's configuration with the two compile-time settings applied.
    static AppConfig fromEnvironment();
    // fromEnvironment() with the compile-time settings given, so they can be tested.
    static AppConfig fromBuildSettings(const QString &flavor,
                                       const QString &androidDistributionChannel,
                                       const QString &verboseLogging);
};

// The built-in configurations, each built on first use and then kept.
const AppConfig &envDevConfig();
const AppConfig &envQaConfig();
const AppConfig &envProdConfig();

AppConfig appConfigForBuildFlavor();
// The configuration a flavour name selects; throws FormatException for an unknown one.
AppConfig appConfigForFlavor(const QString &flavor);

// Builds the three built-in source maps; exposed so the values can be checked.
AppConfig::SourceMap builtInConfigMap(AppEnvironment environment);
