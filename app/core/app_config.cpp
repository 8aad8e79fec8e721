/*
 * Builds checked settings from a map of texts. A flavor text picks an environment,
 * builtInConfigMap() assembles that environment's map, and AppConfig::fromMap() parses it field by
 * field; each environment's result is built once and kept. fromBuildSettings() takes a copy and
 * sets the distribution channel and verbose logging on it, which the built-in maps leave out. Text
 * that breaks a rule ends in a FormatException, not in a silent default.
 */
#include "core/app_config.h"

#include "core/build_settings.h"
#include "core/format_exception.h"

#include <QRegularExpression>

#include <optional>

namespace {

using SourceMap = AppConfig::SourceMap;

// These keys serve both the built-in maps and the look-ups, but some error texts below spell the
// key out, so a renamed key must be changed there too.
const QString kAppEnv = QStringLiteral("APP_ENV");
const QString kAppName = QStringLiteral("APP_NAME");
const QString kApiBaseUrl = QStringLiteral("API_BASE_URL");
const QString kSupabaseUrl = QStringLiteral("SUPABASE_URL");
const QString kSupabaseAnonKey = QStringLiteral("SUPABASE_ANON_KEY");
const QString kStripeReturnScheme = QStringLiteral("STRIPE_RETURN_SCHEME");
const QString kGooglePlayPackageName = QStringLiteral("GOOGLE_PLAY_PACKAGE_NAME");
const QString kAppVersionManagerUrl = QStringLiteral("APP_VERSION_MANAGER_URL");
const QString kAndroidDistributionChannel = QStringLiteral("ANDROID_DISTRIBUTION_CHANNEL");
const QString kAppVerboseLogging = QStringLiteral("APP_VERBOSE_LOGGING");

// A missing key is none, which the optional rules treat like the empty text.
std::optional<QString> valueOf(const SourceMap &values, const QString &key)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

bool matchesWhole(const QString &text, const QString &pattern)
{
    // The group keeps an alternation in pattern inside both anchors, and \z, unlike $, also
    // refuses a trailing line break.
    const QRegularExpression expression(QStringLiteral("\\A(?:") + pattern +
                                        QStringLiteral(")\\z"));
    return expression.match(text).hasMatch();
}

// A blank value counts as missing, and callers get the trimmed text: " qa " gives "qa".
QString requireValue(const SourceMap &values, const QString &key)
{
    const QString value = valueOf(values, key).value_or(QString()).trimmed();
    if (value.isEmpty())
        throw FormatException(QStringLiteral("Missing required config value: ") + key);
    return value;
}

// Case matters here: "QA" throws, while canonicalBuildEnvironment() lower-cases its text first.
AppEnvironment parseEnvironment(const QString &text)
{
    if (text == u"dev")
        return AppEnvironment::dev;
    if (text == u"qa")
        return AppEnvironment::qa;
    if (text == u"prod")
        return AppEnvironment::prod;
    throw FormatException(QStringLiteral("Invalid APP_ENV: ") + text);
}

QUrl parseAbsoluteUrl(const QString &text, AppEnvironment environment, const QString &key)
{
    // Strict mode makes QUrl report malformed text as invalid instead of repairing it, which the
    // isValid() test below relies on.
    const QUrl url(text, QUrl::StrictMode);
    const QString host = url.host();
    // QUrl lower-cases scheme and host, as the comparisons below expect.
    const bool secure = url.scheme() == u"https" && !host.isEmpty();
    // Plain http passes only in dev and only for these two hosts; the same localhost URL throws in
    // qa and prod.
    const bool localDevelopment = environment == AppEnvironment::dev && url.scheme() == u"http" &&
                                  (host == u"localhost" || host == u"127.0.0.1");
    if (!url.isValid() || url.authority().isEmpty() || !(secure || localDevelopment))
        throw FormatException(QStringLiteral("Invalid ") + key + QStringLiteral(": ") + text);
    return url;
}

QString parseStripeReturnScheme(const QString &text)
{
    // Upper case, dots and underscores are refused: "vantle-dev" passes, "Vantle" and "vantle_dev"
    // throw.
    if (!matchesWhole(text, QStringLiteral("[a-z0-9-]+")))
        throw FormatException(QStringLiteral("Invalid STRIPE_RETURN_SCHEME: ") + text);
    return text;
}

QString parseOptionalAndroidPackageName(const std::optional<QString> &value)
{
    const QString trimmed = value.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return {};
    // At least one dot is needed and each part starts with a lower-case letter: "com.example.app"
    // passes, "example" and "com.1app" throw. Non-empty trimmed text means value is set, so *value
    // can be read.
    if (!matchesWhole(trimmed, QStringLiteral("[a-z][a-z0-9_]*(\\.[a-z][a-z0-9_]*)+")))
        throw FormatException(QStringLiteral("Invalid GOOGLE_PLAY_PACKAGE_NAME: ") + *value);
    return trimmed;
}

// Missing or blank means generic, and case and outer spaces don't matter: " Website " gives
// officialWebsite. An unknown name throws with the text as it was given.
AndroidDistributionChannel parseAndroidDistributionChannel(const std::optional<QString> &value)
{
    const QString text = value.value_or(QString()).trimmed().toLower();
    if (text.isEmpty() || text == u"generic")
        return AndroidDistributionChannel::generic;
    if (text == u"official" || text == u"official_website" || text == u"website")
        return AndroidDistributionChannel::officialWebsite;
    if (text == u"huawei")
        return AndroidDistributionChannel::huawei;
    if (text == u"xiaomi")
        return AndroidDistributionChannel::xiaomi;
    if (text == u"oppo")
        return AndroidDistributionChannel::oppo;
    if (text == u"vivo")
        return AndroidDistributionChannel::vivo;
    throw FormatException(QStringLiteral("Invalid ANDROID_DISTRIBUTION_CHANNEL: ") +
                          value.value_or(QString()));
}

// Reads only the verbose logging key, whatever else the map holds. Blank is false and " Yes " is
// true, but "2" throws instead of counting as true.
bool parseOptionalBool(const SourceMap &values)
{
    const std::optional<QString> raw = valueOf(values, kAppVerboseLogging);
    const QString text = raw.value_or(QString()).trimmed().toLower();
    if (text.isEmpty())
        return false;
    if (text == u"1" || text == u"true" || text == u"yes" || text == u"on")
        return true;
    if (text == u"0" || text == u"false" || text == u"no" || text == u"off")
        return false;
    throw FormatException(QStringLiteral("Invalid ") + kAppVerboseLogging + QStringLiteral(": ") +
                          raw.value_or(QString()));
}

// A blank flavor means dev. Besides the short names, the lower-cased display names from
// builtInConfigMap() are accepted, so a changed display name needs its match changed here as well.
AppEnvironment canonicalBuildEnvironment(const QString &flavor)
{
    const QString text = flavor.trimmed().toLower();
    if (text.isEmpty() || text == u"dev" || text == u"kestrin dev")
        return AppEnvironment::dev;
    if (text == u"qa" || text == u"kestrin qa")
        return AppEnvironment::qa;
    if (text == u"prod" || text == u"kestrin")
        return AppEnvironment::prod;
    throw FormatException(QStringLiteral("Invalid app build flavor: ") + flavor);
}

const AppConfig &configFor(AppEnvironment environment)
{
    // There is no default label, and dev leaves the switch for the final return; an enumerator
    // added without a case would also get the dev settings.
    switch (environment) {
    case AppEnvironment::qa:
        return envQaConfig();
    case AppEnvironment::prod:
        return envProdConfig();
    case AppEnvironment::dev:
        break;
    }
    return envDevConfig();
}

} // namespace

AppConfig AppConfig::fromMap(const SourceMap &values)
{
    AppConfig config;
    // The environment must be parsed first, because the URL checks below depend on it. The first
    // value to fail throws, and the ones after it are not looked at.
    config.environment = parseEnvironment(requireValue(values, kAppEnv));
    config.appName = requireValue(values, kAppName);
    config.apiBaseUrl =
        parseAbsoluteUrl(requireValue(values, kApiBaseUrl), config.environment, kApiBaseUrl);
    const QUrl supabaseUrl =
        parseAbsoluteUrl(requireValue(values, kSupabaseUrl), config.environment, kSupabaseUrl);
    config.supabaseAnonKey = requireValue(values, kSupabaseAnonKey);
    config.stripeReturnScheme = parseStripeReturnScheme(requireValue(values, kStripeReturnScheme));
    config.googlePlayPackageName =
        parseOptionalAndroidPackageName(valueOf(values, kGooglePlayPackageName));
    config.androidDistributionChannel =
        parseAndroidDistributionChannel(valueOf(values, kAndroidDistributionChannel));
    config.verboseLogging = parseOptionalBool(values);
    // Unlike apiBaseUrl, this address is kept as text, in percent-encoded form.
    config.supabaseUrl = supabaseUrl.toString(QUrl::FullyEncoded);
    const QString versionManagerUrl =
        valueOf(values, kAppVersionManagerUrl).value_or(QString()).trimmed();
    // A missing or blank address is allowed and leaves the field as AppConfig initialises it; one
    // that is set must pass the same rules as the required URLs.
    if (!versionManagerUrl.isEmpty()) {
        config.appVersionManagerUrl =
            parseAbsoluteUrl(versionManagerUrl, config.environment, kAppVersionManagerUrl)
                .toString(QUrl::FullyEncoded);
    }
    return config;
}

AppConfig AppConfig::fromEnvironment()
{
    return fromBuildSettings(BuildSettings::flavor(),
                             BuildSettings::androidDistributionChannel(),
                             BuildSettings::verboseLogging());
}

AppConfig AppConfig::fromBuildSettings(const QString &flavor,
                                       const QString &androidDistributionChannel,
                                       const QString &verboseLogging)
{
    // This is a copy, so the two assignments below don't touch the shared settings that
    // envDevConfig() and its siblings return.
    AppConfig config = appConfigForFlavor(flavor);
    config.androidDistributionChannel = parseAndroidDistributionChannel(androidDistributionChannel);
    // A map of one entry reuses the parser's rules, so blank build text gives false and an unknown
    // word throws.
    config.verboseLogging = parseOptionalBool({{kAppVerboseLogging, verboseLogging}});
    return config;
}

AppConfig::SourceMap builtInConfigMap(AppEnvironment environment)
{
    const BuildSettings::EnvironmentValues deployment =
        BuildSettings::environmentValues(environment);
    // Both stay empty for a value outside the three cases, and fromMap() would then throw for the
    // missing name.
    QString name;
    QString scheme;
    switch (environment) {
    case AppEnvironment::dev:
        name = QStringLiteral("Kestrin Dev");
        scheme = QStringLiteral("vantle-dev");
        break;
    case AppEnvironment::qa:
        name = QStringLiteral("Kestrin QA");
        scheme = QStringLiteral("vantle-qa");
        break;
    case AppEnvironment::prod:
        name = QStringLiteral("Kestrin");
        scheme = QStringLiteral("vantle");
        break;
    }
    // The map passes through the same checks as any other, so a blank required deployment value
    // shows up as a FormatException when that environment's settings are first asked for.
    return {
        {kAppEnv, environmentName(environment)},
        {kAppName, name},
        {kApiBaseUrl, deployment.apiBaseUrl},
        {kSupabaseUrl, deployment.supabaseUrl},
        {kSupabaseAnonKey, deployment.supabaseAnonKey},
        {kStripeReturnScheme, scheme},
        {kGooglePlayPackageName, deployment.googlePlayPackageName},
        {kAppVersionManagerUrl, deployment.appVersionManagerUrl},
    };
}

const AppConfig &envDevConfig()
{
    // Built at the first call and then shared, also between threads. If fromMap() throws, nothing
    // is kept and the next call tries again; the qa and prod versions work alike.
    static const AppConfig config = AppConfig::fromMap(builtInConfigMap(AppEnvironment::dev));
    return config;
}

const AppConfig &envQaConfig()
{
    static const AppConfig config = AppConfig::fromMap(builtInConfigMap(AppEnvironment::qa));
    return config;
}

const AppConfig &envProdConfig()
{
    static const AppConfig config = AppConfig::fromMap(builtInConfigMap(AppEnvironment::prod));
    return config;
}

AppConfig appConfigForFlavor(const QString &flavor)
{
    return configFor(canonicalBuildEnvironment(flavor.trimmed()));
}

// Unlike fromEnvironment(), this applies no build overrides: the channel stays generic and verbose
// logging off, as fromMap() sets them when their keys are missing.
AppConfig appConfigForBuildFlavor()
{
    return appConfigForFlavor(BuildSettings::flavor());
}
