/*
 * Checks how a map of text settings becomes a typed configuration, and which message is thrown
 * when a value is missing or malformed. Most tests start from one valid map, change a key or two,
 * and compare either the parsed field or the exception text. Further tests cover choosing a
 * built-in configuration by flavor name and combining it with the channel and logging settings
 * given at build time. Success and failure are often folded into one string, so a single
 * comparison judges both.
 */
#include "core/app_config.h"
#include "core/format_exception.h"

#include <QTest>

namespace {

// The baseline that the map tests modify. The name and the key carry padding on purpose, so that
// trimming is exercised, and the optional settings are left out, so that their defaults apply.
AppConfig::SourceMap validMap()
{
    return {
        {QStringLiteral("APP_ENV"), QStringLiteral("dev")},
        {QStringLiteral("APP_NAME"), QStringLiteral("  Kestrin Dev  ")},
        {QStringLiteral("API_BASE_URL"), QStringLiteral("https://api.example.test")},
        {QStringLiteral("SUPABASE_URL"), QStringLiteral("https://auth.example.test")},
        {QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral(" key ")},
        {QStringLiteral("STRIPE_RETURN_SCHEME"), QStringLiteral("vantle-dev")},
    };
}

// Inserting an existing key replaces its value, so the result differs from the baseline in this
// one entry.
AppConfig::SourceMap withValue(const QString &key, const QString &value)
{
    AppConfig::SourceMap map = validMap();
    map.insert(key, value);
    return map;
}

// The message of the FormatException that fromMap throws, or an empty text.
QString failureOf(const AppConfig::SourceMap &map)
{
    // Only FormatException is turned into text. Another exception type passes through and breaks
    // the test instead of looking like an expected failure.
    try {
        AppConfig::fromMap(map);
    } catch (const FormatException &error) {
        return error.message();
    }
    // A null string, which compares equal to the "" that the tables use for accepted maps.
    return {};
}

} // namespace

class TestAppConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsValidMap();
    void rejectsOrAccepts_data();
    void rejectsOrAccepts();
    void reportsTheFirstBrokenRule_data();
    void reportsTheFirstBrokenRule();
    void optionalValues_data();
    void optionalValues();
    void buildFlavor_data();
    void buildFlavor();
    void builtInConfigurationsAreValid();
    void compileTimeSettings_data();
    void compileTimeSettings();
    void textForms();
};

void TestAppConfig::readsValidMap()
{
    const AppConfig config = AppConfig::fromMap(validMap());
    QCOMPARE(environmentName(config.environment), QStringLiteral("dev"));
    QCOMPARE(config.appName, QStringLiteral("Kestrin Dev"));
    // This address is stored as a QUrl, while the next one is stored as text, which is why they
    // are compared with different types.
    QCOMPARE(config.apiBaseUrl, QUrl(QStringLiteral("https://api.example.test")));
    QCOMPARE(config.supabaseUrl, QStringLiteral("https://auth.example.test"));
    // The text must come back exactly as given. Passing it through QUrl::toString() with default
    // options would turn %20 into a space.
    QCOMPARE(AppConfig::fromMap(withValue(QStringLiteral("SUPABASE_URL"),
                                          QStringLiteral("https://auth.example.test/a%20b")))
                 .supabaseUrl,
             QStringLiteral("https://auth.example.test/a%20b"));
    QCOMPARE(config.supabaseAnonKey, QStringLiteral("key"));
    QCOMPARE(config.stripeReturnScheme, QStringLiteral("vantle-dev"));
    // Optional texts missing from the map end up empty and raise no error.
    QCOMPARE(config.googlePlayPackageName, QString());
    QCOMPARE(config.appVersionManagerUrl, QString());
    QCOMPARE(channelName(config.androidDistributionChannel), QStringLiteral("generic"));
    QCOMPARE(config.verboseLogging, false);
}

// Each row changes one key of the valid map (an empty value removes it) and gives the
// failure message, or an empty text when the map must be accepted.
void TestAppConfig::rejectsOrAccepts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("failure");

    // A null string has two meanings here: in the value column it removes the key from the map,
    // and in the environment column it keeps the baseline's dev. The literals in the other rows
    // become non-null strings.
    const QString none;
    QTest::newRow("missing env") << "APP_ENV" << none << none
                                 << "Missing required config value: APP_ENV";
    // Blanks alone count as missing for a required key, with the same message as for an absent
    // one.
    QTest::newRow("blank name") << "APP_NAME"
                                << "   " << none << "Missing required config value: APP_NAME";
    // The environment name is case-sensitive, unlike flavor names, channels and logging switches,
    // which are accepted in mixed case elsewhere in these tests.
    QTest::newRow("capital env") << "APP_ENV"
                                 << "Prod" << none << "Invalid APP_ENV: Prod";
    // Surrounding blanks are dropped before the name is matched, so this row is accepted.
    QTest::newRow("padded env") << "APP_ENV"
                                << "  prod  " << none << "";
    QTest::newRow("unknown env") << "APP_ENV"
                                 << "staging" << none << "Invalid APP_ENV: staging";
    // Plain http is accepted for the local machine in dev, with or without a port. The qa and prod
    // rows further down use the same kind of address and expect a refusal, so the environment
    // alone decides.
    QTest::newRow("http localhost in dev") << "API_BASE_URL"
                                           << "http://localhost"
                                           << "dev"
                                           << "";
    QTest::newRow("http localhost port in dev") << "API_BASE_URL"
                                                << "http://localhost:8080"
                                                << "dev"
                                                << "";
    QTest::newRow("http loopback in dev") << "API_BASE_URL"
                                          << "http://127.0.0.1:9"
                                          << "dev"
                                          << "";
    QTest::newRow("http localhost in qa") << "API_BASE_URL"
                                          << "http://localhost:8080"
                                          << "qa"
                                          << "Invalid API_BASE_URL: http://localhost:8080";
    QTest::newRow("http localhost in prod") << "API_BASE_URL"
                                            << "http://localhost"
                                            << "prod"
                                            << "Invalid API_BASE_URL: http://localhost";
    // The exception made for dev depends on the host: http to anything but the local machine is
    // still refused.
    QTest::newRow("http other host in dev") << "API_BASE_URL"
                                            << "http://example.test"
                                            << "dev"
                                            << "Invalid API_BASE_URL: http://example.test";
    // The right scheme isn't enough, a host is needed too. The next row has an empty host followed
    // by a path, and must fail in the same way.
    QTest::newRow("https without host") << "API_BASE_URL"
                                        << "https://"
                                        << "dev"
                                        << "Invalid API_BASE_URL: https://";
    QTest::newRow("https without host in prod") << "API_BASE_URL"
                                                << "https:///path"
                                                << "prod"
                                                << "Invalid API_BASE_URL: https:///path";
    // Without the two slashes the rest is parsed as a path, so the URL has a scheme but no host.
    QTest::newRow("no authority") << "SUPABASE_URL"
                                  << "https:auth.example.test" << none
                                  << "Invalid SUPABASE_URL: https:auth.example.test";
    QTest::newRow("relative url") << "SUPABASE_URL"
                                  << "/auth" << none << "Invalid SUPABASE_URL: /auth";
    QTest::newRow("ftp url") << "SUPABASE_URL"
                             << "ftp://auth.example.test" << none
                             << "Invalid SUPABASE_URL: ftp://auth.example.test";
    QTest::newRow("missing key") << "SUPABASE_ANON_KEY" << none << none
                                 << "Missing required config value: SUPABASE_ANON_KEY";
    // Return schemes may hold lower-case letters, digits and hyphens, as "app-2" below shows; a
    // capital or an underscore makes them invalid.
    QTest::newRow("scheme upper case")
        << "STRIPE_RETURN_SCHEME"
        << "Vantle" << none << "Invalid STRIPE_RETURN_SCHEME: Vantle";
    QTest::newRow("scheme underscore")
        << "STRIPE_RETURN_SCHEME"
        << "vantle_dev" << none << "Invalid STRIPE_RETURN_SCHEME: vantle_dev";
    QTest::newRow("scheme digits and hyphen") << "STRIPE_RETURN_SCHEME"
                                              << "app-2" << none << "";
    // A package name needs at least two segments separated by dots, and the next row shows that a
    // segment can't start with a digit.
    QTest::newRow("package one segment")
        << "GOOGLE_PLAY_PACKAGE_NAME"
        << "kestrin" << none << "Invalid GOOGLE_PLAY_PACKAGE_NAME: kestrin";
    QTest::newRow("package segment with digit first")
        << "GOOGLE_PLAY_PACKAGE_NAME"
        << "app.2kestrin" << none << "Invalid GOOGLE_PLAY_PACKAGE_NAME: app.2kestrin";
    // The message repeats the value untrimmed, hence two spaces after the colon: one from the
    // message, one from the value. The padding isn't the cause of the failure, since a padded
    // lower-case name is accepted in optionalValues; the capitals are.
    QTest::newRow("package raw value in message")
        << "GOOGLE_PLAY_PACKAGE_NAME"
        << " App.Kestrin " << none << "Invalid GOOGLE_PLAY_PACKAGE_NAME:  App.Kestrin ";
    // Reported untrimmed as well, like the package name.
    QTest::newRow("channel unknown")
        << "ANDROID_DISTRIBUTION_CHANNEL"
        << " Store " << none << "Invalid ANDROID_DISTRIBUTION_CHANNEL:  Store ";
    QTest::newRow("verbose unknown") << "APP_VERBOSE_LOGGING"
                                     << "maybe" << none << "Invalid APP_VERBOSE_LOGGING: maybe";
    // Here the message shows the trimmed value, unlike the package and channel messages. The
    // address is refused because the environment is qa, where http to the local machine isn't
    // accepted.
    QTest::newRow("version manager http in qa")
        << "APP_VERSION_MANAGER_URL"
        << " http://localhost "
        << "qa"
        << "Invalid APP_VERSION_MANAGER_URL: http://localhost";
    // The environment is trimmed before it is reported, so the padding is absent from the message.
    QTest::newRow("padded capital env") << "APP_ENV"
                                        << " Prod " << none << "Invalid APP_ENV: Prod";
    QTest::newRow("https without host in qa") << "API_BASE_URL"
                                              << "https://"
                                              << "qa"
                                              << "Invalid API_BASE_URL: https://";
    QTest::newRow("missing api url")
        << "API_BASE_URL" << none << none << "Missing required config value: API_BASE_URL";
    QTest::newRow("missing auth url")
        << "SUPABASE_URL" << none << none << "Missing required config value: SUPABASE_URL";
    QTest::newRow("missing scheme") << "STRIPE_RETURN_SCHEME" << none << none
                                    << "Missing required config value: STRIPE_RETURN_SCHEME";
    // Two rules are broken at once, a missing name and an unknown environment. The environment is
    // checked first, so its message is the one that appears.
    QTest::newRow("first failure wins") << "APP_NAME" << none << "staging"
                                        << "Invalid APP_ENV: staging";
}

void TestAppConfig::rejectsOrAccepts()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, environment);
    QFETCH(QString, failure);

    AppConfig::SourceMap map = validMap();
    if (!environment.isEmpty())
        map.insert(QStringLiteral("APP_ENV"), environment);
    // Tests for null, not for empty: a row with an empty but non-null value would be inserted as a
    // present, blank setting.
    if (value.isNull())
        map.remove(key);
    else
        map.insert(key, value);
    QCOMPARE(failureOf(map), failure);
}

void TestAppConfig::reportsTheFirstBrokenRule_data()
{
    QTest::addColumn<AppConfig::SourceMap>("changes");
    QTest::addColumn<QString>("failure");

    // Builds a small map from literal pairs. Each value in it would fail on its own, so the
    // message that comes out tells which rule is applied first.
    const auto bad = [](std::initializer_list<std::pair<const char *, const char *>> pairs) {
        AppConfig::SourceMap map;
        for (const auto &[key, value] : pairs)
            map.insert(QString::fromUtf8(key), QString::fromUtf8(value));
        return map;
    };
    QTest::newRow("api url before auth url")
        << bad({{"API_BASE_URL", "ftp://a.test"}, {"SUPABASE_URL", "ftp://b.test"}})
        << "Invalid API_BASE_URL: ftp://a.test";
    // The blank key would give a "Missing required" message by itself, so this row also shows that
    // a malformed URL is reported before a later missing value.
    QTest::newRow("auth url before key")
        << bad({{"SUPABASE_URL", "x"}, {"SUPABASE_ANON_KEY", " "}}) << "Invalid SUPABASE_URL: x";
    QTest::newRow("scheme before package")
        << bad({{"STRIPE_RETURN_SCHEME", "A"}, {"GOOGLE_PLAY_PACKAGE_NAME", "x"}})
        << "Invalid STRIPE_RETURN_SCHEME: A";
    QTest::newRow("package before channel")
        << bad({{"GOOGLE_PLAY_PACKAGE_NAME", "x"}, {"ANDROID_DISTRIBUTION_CHANNEL", "y"}})
        << "Invalid GOOGLE_PLAY_PACKAGE_NAME: x";
    QTest::newRow("channel before verbose")
        << bad({{"ANDROID_DISTRIBUTION_CHANNEL", "y"}, {"APP_VERBOSE_LOGGING", "z"}})
        << "Invalid ANDROID_DISTRIBUTION_CHANNEL: y";
    // Expects the logging switch to be judged before the version manager address, although that
    // address is a URL like the ones checked at the start.
    QTest::newRow("verbose before version manager")
        << bad({{"APP_VERBOSE_LOGGING", "z"}, {"APP_VERSION_MANAGER_URL", "ftp://v.test"}})
        << "Invalid APP_VERBOSE_LOGGING: z";
}

void TestAppConfig::reportsTheFirstBrokenRule()
{
    QFETCH(AppConfig::SourceMap, changes);
    QFETCH(QString, failure);

    AppConfig::SourceMap map = validMap();
    // Merges the row into the baseline; where both hold a key, the value from the row replaces the
    // valid one.
    map.insert(changes);
    QCOMPARE(failureOf(map), failure);
}

// Expected results are kept as text for every kind of setting, so one column serves strings, the
// logging flag and the channel alike.
void TestAppConfig::optionalValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("package trimmed") << "GOOGLE_PLAY_PACKAGE_NAME"
                                     << " app.kestrin_x.dev "
                                     << "app.kestrin_x.dev";
    // A blank optional value becomes empty, whereas a blank required one such as APP_NAME is an
    // error.
    QTest::newRow("package blank") << "GOOGLE_PLAY_PACKAGE_NAME"
                                   << "  "
                                   << "";
    QTest::newRow("version manager spaces") << "APP_VERSION_MANAGER_URL"
                                            << "   "
                                            << "";
    // As with the auth address, escapes must survive parsing unchanged.
    QTest::newRow("version manager keeps escapes") << "APP_VERSION_MANAGER_URL"
                                                   << "https://versions.example.test/a%20b"
                                                   << "https://versions.example.test/a%20b";
    QTest::newRow("version manager url") << "APP_VERSION_MANAGER_URL"
                                         << " https://versions.example.test/app "
                                         << "https://versions.example.test/app";
    // Shows both trimming and case folding: "  YES " is read as "yes" and switches logging on, as
    // "on" and "1" do.
    QTest::newRow("verbose yes") << "APP_VERBOSE_LOGGING"
                                 << "  YES "
                                 << "true";
    QTest::newRow("verbose on") << "APP_VERBOSE_LOGGING"
                                << "on"
                                << "true";
    QTest::newRow("verbose 1") << "APP_VERBOSE_LOGGING"
                               << "1"
                               << "true";
    QTest::newRow("verbose off") << "APP_VERBOSE_LOGGING"
                                 << "Off"
                                 << "false";
    QTest::newRow("verbose 0") << "APP_VERBOSE_LOGGING"
                               << "0"
                               << "false";
    // Blank means off. That differs from an unknown word such as "maybe", which rejectsOrAccepts
    // expects to be refused.
    QTest::newRow("verbose blank") << "APP_VERBOSE_LOGGING"
                                   << " "
                                   << "false";
    QTest::newRow("channel blank") << "ANDROID_DISTRIBUTION_CHANNEL"
                                   << ""
                                   << "generic";
    QTest::newRow("channel generic") << "ANDROID_DISTRIBUTION_CHANNEL"
                                     << "Generic"
                                     << "generic";
    // Three spellings lead to the same channel: "official", "official_website" and "website", in
    // any of the letter cases tried here.
    QTest::newRow("channel official") << "ANDROID_DISTRIBUTION_CHANNEL"
                                      << "official"
                                      << "officialWebsite";
    QTest::newRow("channel official_website") << "ANDROID_DISTRIBUTION_CHANNEL"
                                              << " OFFICIAL_WEBSITE "
                                              << "officialWebsite";
    QTest::newRow("channel website") << "ANDROID_DISTRIBUTION_CHANNEL"
                                     << "website"
                                     << "officialWebsite";
    QTest::newRow("channel huawei") << "ANDROID_DISTRIBUTION_CHANNEL"
                                    << "huawei"
                                    << "huawei";
    QTest::newRow("channel xiaomi") << "ANDROID_DISTRIBUTION_CHANNEL"
                                    << "Xiaomi"
                                    << "xiaomi";
    QTest::newRow("channel oppo") << "ANDROID_DISTRIBUTION_CHANNEL"
                                  << "oppo"
                                  << "oppo";
    QTest::newRow("channel vivo") << "ANDROID_DISTRIBUTION_CHANNEL"
                                  << "vivo"
                                  << "vivo";
}

void TestAppConfig::optionalValues()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    AppConfig::SourceMap map = validMap();
    map.insert(key, value);
    const AppConfig config = AppConfig::fromMap(map);
    // Picks the field that belongs to the key. The last branch takes whatever is left as a
    // channel, so a row with a new key needs its own branch here, or it would be compared with the
    // channel name.
    if (key == u"GOOGLE_PLAY_PACKAGE_NAME")
        QCOMPARE(config.googlePlayPackageName, expected);
    else if (key == u"APP_VERSION_MANAGER_URL")
        QCOMPARE(config.appVersionManagerUrl, expected);
    else if (key == u"APP_VERBOSE_LOGGING")
        QCOMPARE(config.verboseLogging ? QStringLiteral("true") : QStringLiteral("false"),
                 expected);
    else
        QCOMPARE(channelName(config.androidDistributionChannel), expected);
}

// The second column holds the name of the chosen environment or, for an unknown flavor, the full
// failure message.
void TestAppConfig::buildFlavor_data()
{
    QTest::addColumn<QString>("flavor");
    QTest::addColumn<QString>("environment");

    // No flavor, or only blanks, selects dev instead of failing.
    QTest::newRow("empty") << ""
                           << "dev";
    QTest::newRow("spaces") << "   "
                            << "dev";
    QTest::newRow("dev") << "dev"
                         << "dev";
    QTest::newRow("kestrin dev") << "Kestrin Dev"
                                 << "dev";
    QTest::newRow("qa") << "QA"
                        << "qa";
    // Case and outer blanks are ignored, but the two words with one space between them still have
    // to match.
    QTest::newRow("kestrin qa mixed case padded") << "  kEsTrIn Qa  "
                                                  << "qa";
    QTest::newRow("prod") << "prod"
                          << "prod";
    // The name without a suffix stands for prod.
    QTest::newRow("kestrin") << "Kestrin"
                             << "prod";
    QTest::newRow("unknown") << "staging"
                             << "Invalid app build flavor: staging";
    // The message drops the padding but keeps the capital, so the reported text isn't the
    // case-folded form used for matching.
    QTest::newRow("unknown is reported trimmed") << " Beta "
                                                 << "Invalid app build flavor: Beta";
}

void TestAppConfig::buildFlavor()
{
    QFETCH(QString, flavor);
    QFETCH(QString, environment);

    QString actual;
    try {
        // Both outcomes land in the same string, so a flavor wrongly accepted shows up in the test
        // output as an environment name in place of the message.
        actual = environmentName(appConfigForFlavor(flavor).environment);
    } catch (const FormatException &error) {
        actual = error.message();
    }
    QCOMPARE(actual, environment);
}

void TestAppConfig::builtInConfigurationsAreValid()
{
    // Kept as references, not copies, because the check further down compares the address of the
    // dev configuration with that of a second call.
    const AppConfig &dev = envDevConfig();
    const AppConfig &qa = envQaConfig();
    const AppConfig &prod = envProdConfig();

    QCOMPARE(environmentName(dev.environment), QStringLiteral("dev"));
    QCOMPARE(dev.appName, QStringLiteral("Kestrin Dev"));
    QCOMPARE(dev.stripeReturnScheme, QStringLiteral("vantle-dev"));
    QCOMPARE(qa.appName, QStringLiteral("Kestrin QA"));
    QCOMPARE(qa.stripeReturnScheme, QStringLiteral("vantle-qa"));
    QCOMPARE(prod.appName, QStringLiteral("Kestrin"));
    QCOMPARE(prod.stripeReturnScheme, QStringLiteral("vantle"));
    QCOMPARE(qa.supabaseAnonKey, dev.supabaseAnonKey);
    QVERIFY(qa.supabaseAnonKey.endsWith(u"Pa8Hq3Ty6Ub1Ro4Ie7Wd2Sf5Xg9Lj0K"));
    // The qa and dev package names extend the prod one with a suffix, so the three differ from
    // each other. Changing the prod name means changing the other two with it.
    QCOMPARE(qa.googlePlayPackageName, prod.googlePlayPackageName + QStringLiteral(".qa"));
    QCOMPARE(dev.googlePlayPackageName, prod.googlePlayPackageName + QStringLiteral(".dev"));
    QCOMPARE(prod.apiBaseUrl.scheme(), QStringLiteral("https"));
    QCOMPARE(qa.apiBaseUrl.scheme(), QStringLiteral("https"));
    // The same object every time: built once, then kept.
    QCOMPARE(&envDevConfig(), &dev);

    // The test build sets neither compile-time setting.
    const AppConfig running = AppConfig::fromEnvironment();
    QCOMPARE(channelName(running.androidDistributionChannel), QStringLiteral("generic"));
    QCOMPARE(running.verboseLogging, false);
    // Compared with the configuration chosen by the build flavor, not with a fixed name, so the
    // test holds whichever flavor it is built for.
    QCOMPARE(running.appName, appConfigForBuildFlavor().appName);
}

void TestAppConfig::compileTimeSettings_data()
{
    QTest::addColumn<QString>("flavor");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("verbose");
    QTest::addColumn<QString>("expected");

    // Blank settings fall back one by one: the flavor to dev, the channel to generic and verbose
    // logging to false. The expected text joins the name, channel and flag with spaces.
    QTest::newRow("unset") << ""
                           << ""
                           << ""
                           << "Kestrin Dev generic false";
    // Padding and letter case are tolerated here just as they are for values from a map.
    QTest::newRow("set") << "Kestrin QA"
                         << " Website "
                         << "TRUE"
                         << "Kestrin QA officialWebsite true";
    // The flavor is valid in this row and the next, so the failure can come only from the setting
    // under test.
    QTest::newRow("bad channel") << "prod"
                                 << "store"
                                 << ""
                                 << "Invalid ANDROID_DISTRIBUTION_CHANNEL: store";
    // Only certain words and digits are understood as a switch; a number other than 0 or 1, such
    // as this one, isn't taken as true.
    QTest::newRow("bad verbose") << "prod"
                                 << ""
                                 << "2"
                                 << "Invalid APP_VERBOSE_LOGGING: 2";
}

void TestAppConfig::compileTimeSettings()
{
    QFETCH(QString, flavor);
    QFETCH(QString, channel);
    QFETCH(QString, verbose);
    QFETCH(QString, expected);

    QString actual;
    try {
        const AppConfig config = AppConfig::fromBuildSettings(flavor, channel, verbose);
        // Reads three independent results at once. A mismatch in one of them changes the joined
        // text, and the output shows which.
        actual = config.appName + u' ' + channelName(config.androidDistributionChannel) + u' ' +
                 (config.verboseLogging ? QStringLiteral("true") : QStringLiteral("false"));
    } catch (const FormatException &error) {
        actual = error.message();
    }
    QCOMPARE(actual, expected);
}

void TestAppConfig::textForms()
{
    // toString() puts the type name in front, whereas environmentName() and channelName() return
    // the bare name that the other tests compare.
    QCOMPARE(toString(AppEnvironment::qa), QStringLiteral("AppEnvironment.qa"));
    QCOMPARE(toString(AndroidDistributionChannel::officialWebsite),
             QStringLiteral("AndroidDistributionChannel.officialWebsite"));
}

// Creates a QCoreApplication without any GUI, which is enough because nothing tested here needs
// widgets, fonts or a display.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
