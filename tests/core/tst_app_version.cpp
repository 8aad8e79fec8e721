/*
 * Checks how the JSON answer of a version check becomes an optional AppVersionUpdate, and how a
 * version and build number become a display label. Rows of body, base address and expected value
 * feed parse(), which compares whole optionals, so no update stays distinct from an update with
 * empty fields. The other tests build an AppVersionInfo from given strings or from the compiled-in
 * build and look at its fields and label.
 */
#include "core/app_version_info.h"
#include "core/app_version_update.h"

#include <QRegularExpression>
#include <QTest>

#include <optional>

using MaybeUpdate = std::optional<AppVersionUpdate>;
// Test data columns and QFETCH carry values through QMetaType, so the optional must be declared to
// it before addColumn uses it.
Q_DECLARE_METATYPE(MaybeUpdate)

namespace {

const QString kApiBase = QStringLiteral("http://127.0.0.1:48731");

// Builds an expected value. Notes and url left out stay nullopt, which does not equal an optional
// holding an empty string.
AppVersionUpdate update(bool force,
                        const char *version,
                        qint64 build,
                        std::optional<QString> notes = {},
                        std::optional<QString> url = {})
{
    return {force, QString::fromUtf8(version), build, std::move(notes), std::move(url)};
}

QString text(const char *value)
{
    return QString::fromUtf8(value);
}

} // namespace

namespace QTest {

// QCOMPARE prints both sides of a failed row through this. Qt Test frees the result with delete[],
// so each path returns its own qstrdup copy.
template <> char *toString(const MaybeUpdate &update)
{
    // Must come before the -> uses below, which are undefined on an empty optional.
    if (!update)
        return qstrdup("none");
    // The quotes keep an absent value apart from a present text that reads none.
    const auto optionalText = [](const std::optional<QString> &value) {
        return value ? u'"' + *value + u'"' : QStringLiteral("none");
    };
    // One arg() call with all the strings fills the places in a single pass, so a %1 inside
    // release notes is left alone. That overload takes strings only, hence QString::number for the
    // build.
    const QString description = QStringLiteral("%1 \"%2\" build %3, notes %4, url %5")
                                    .arg(update->force ? u"required"_qs : u"optional"_qs,
                                         update->latestVersion,
                                         QString::number(update->latestBuildNumber),
                                         optionalText(update->releaseNotes),
                                         optionalText(update->downloadUrl));
    return qstrdup(description.toUtf8().constData());
}

} // namespace QTest

// Qt Test runs each private slot as a test; a slot with a _data twin runs once for each row the
// twin adds.
class TestAppVersion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void displayLabel_data();
    void displayLabel();
    void fromPackageInfo();
    void fromPlatformReportsTheBuild();
};

// A row's body names just the fields it is about, so the expected values also show the defaults:
// empty version, build 0, no notes, no url.
void TestAppVersion::parse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("base");
    QTest::addColumn<MaybeUpdate>("expected");

    const MaybeUpdate none;
    const QString noBase;

    // The fields are read from inside data, lower-case force counts as required, and the text "42"
    // becomes the number 42.
    QTest::newRow("data map, required, relative download")
        << QByteArray(R"({"data": {"upgradeType": "force", "latestVersion": "2.0.0",
                         "latestBuildNumber": "42", "downloadUrl": "/downloads/kestrin.dmg"}})")
        << kApiBase
        << MaybeUpdate(
               update(true, "2.0.0", 42, {}, text("http://127.0.0.1:48731/downloads/kestrin.dmg")));
    // An unreadable build number gives 0 and does not discard the update.
    QTest::newRow("snake keys, optional, build not a number")
        << QByteArray(R"({"upgrade_type": "OPTIONAL", "latest_build_number": "beta"})") << kApiBase
        << MaybeUpdate(update(false, "", 0));
    QTest::newRow("build number sent as a number")
        << QByteArray(R"({"upgradeType": "FORCE", "latest_build_number": 57})") << noBase
        << MaybeUpdate(update(true, "", 57));
    // "7.5" is not cut down to 7; it counts as unreadable and gives 0.
    QTest::newRow("build number with a fraction")
        << QByteArray(R"({"upgradeType": "FORCE", "latestBuildNumber": "7.5"})") << noBase
        << MaybeUpdate(update(true, "", 0));
    // A type that is neither force, none nor empty still reports an update, as not required.
    QTest::newRow("other type is optional")
        << QByteArray(R"({"upgradeType": "Recommended", "latestVersion": "1.4.0"})") << noBase
        << MaybeUpdate(update(false, "1.4.0", 0));
    // Without a usable type there is no update, even though a version is given.
    QTest::newRow("empty type") << QByteArray(R"({"upgradeType": "", "latestVersion": "2.0.0"})")
                                << noBase << none;
    QTest::newRow("none in lower case")
        << QByteArray(R"({"data": {"upgrade_type": "none", "latestVersion": "2.0.0"}})") << noBase
        << none;
    QTest::newRow("no type") << QByteArray(R"({"latestVersion": "2.0.0"})") << noBase << none;
    QTest::newRow("message without release notes")
        << QByteArray(R"({"upgradeType": "OPTIONAL", "message": "Faster start"})") << noBase
        << MaybeUpdate(update(false, "", 0, text("Faster start")));
    QTest::newRow("release notes before message")
        << QByteArray(R"({"upgradeType": "OPTIONAL", "release_notes": "Fixes", "message": "x"})")
        << noBase << MaybeUpdate(update(false, "", 0, text("Fixes")));
    // With both spellings present the camel key wins: OPTIONAL gives force false, and 2.1.0 is
    // taken over 9.9.9.
    QTest::newRow("camel key before snake key")
        << QByteArray(R"({"upgradeType": "OPTIONAL", "upgrade_type": "FORCE",
                         "latestVersion": "2.1.0", "latest_version": "9.9.9"})")
        << noBase << MaybeUpdate(update(false, "2.1.0", 0));
    // A null counts as absent for each key by itself, so all four fields come from their snake
    // spelling.
    QTest::newRow("null camel key falls back to snake key")
        << QByteArray(R"({"upgradeType": null, "upgrade_type": "FORCE", "latestVersion": null,
                         "latest_version": "3.1.0", "releaseNotes": null,
                         "release_notes": "Notes", "downloadUrl": null,
                         "download_url": "https://downloads.example.test/k.dmg"})")
        << noBase
        << MaybeUpdate(update(
               true, "3.1.0", 0, text("Notes"), text("https://downloads.example.test/k.dmg")));
    QTest::newRow("absolute download unchanged")
        << QByteArray(
               R"({"upgradeType": "OPTIONAL", "download_url": "https://downloads.example.test/k.dmg"})")
        << kApiBase
        << MaybeUpdate(update(false, "", 0, {}, text("https://downloads.example.test/k.dmg")));
    QTest::newRow("relative download kept without a base")
        << QByteArray(R"({"upgradeType": "OPTIONAL", "downloadUrl": "/downloads/k.dmg"})") << noBase
        << MaybeUpdate(update(false, "", 0, {}, text("/downloads/k.dmg")));
    // The v1 path of the base is kept, and the space in the file name comes out as %20.
    QTest::newRow("relative download under the base path")
        << QByteArray(R"({"upgradeType": "OPTIONAL", "downloadUrl": "downloads/k 2.dmg"})")
        << "https://api.example.test/v1/"
        << MaybeUpdate(
               update(false, "", 0, {}, text("https://api.example.test/v1/downloads/k%202.dmg")));
    // A data value that is a string is passed over and the fields are read from the top level.
    QTest::newRow("data not a map, body read")
        << QByteArray(R"({"data": "ignored", "upgradeType": "FORCE", "latestVersion": "1.5.0"})")
        << noBase << MaybeUpdate(update(true, "1.5.0", 0));
    // Valid JSON that is not an object gives no update instead of an error; an object inside an
    // array is not searched for.
    QTest::newRow("array body") << QByteArray(R"([{"upgradeType": "FORCE"}])") << kApiBase << none;
    QTest::newRow("text body") << QByteArray(R"("FORCE")") << kApiBase << none;
    QTest::newRow("null body") << QByteArray("null") << kApiBase << none;
}

void TestAppVersion::parse()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, base);
    QFETCH(MaybeUpdate, expected);

    // An empty column value means no base at all, which is not the same as passing an empty QUrl.
    const std::optional<QUrl> downloadBase =
        base.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(base));
    QCOMPARE(AppVersionUpdate::parse(Json::parse(body.constData()), downloadBase), expected);
}

// Version and build go in with their padding, so the rows show the trimming: " 7 " ends up as (7).
void TestAppVersion::displayLabel_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("buildNumber");
    QTest::addColumn<QString>("label");

    QTest::newRow("build in parentheses") << "1.2.0"
                                          << " 7 "
                                          << "1.2.0 (7)";
    QTest::newRow("empty build") << "1.2.0"
                                 << ""
                                 << "1.2.0";
    // A build of blanks trims to nothing, and the parentheses go with it.
    QTest::newRow("blank build, padded version") << " 1.2.0\t"
                                                 << "   "
                                                 << "1.2.0";
}

void TestAppVersion::displayLabel()
{
    QFETCH(QString, version);
    QFETCH(QString, buildNumber);
    QFETCH(QString, label);

    QCOMPARE(AppVersionInfo::fromPackageInfo(AppEnvironment::prod, {version, buildNumber})
                 .displayLabel(),
             label);
}

// Version and build differ, so a mix-up of the two would fail.
void TestAppVersion::fromPackageInfo()
{
    const AppVersionInfo info =
        AppVersionInfo::fromPackageInfo(AppEnvironment::qa, {u"2.0.0"_qs, u"42"_qs});
    QCOMPARE(environmentName(info.environment), u"qa"_qs);
    QCOMPARE(info.version, u"2.0.0"_qs);
    QCOMPARE(info.buildNumber, u"42"_qs);
}

// The compiled-in project version and build number, whatever the build set them to.
void TestAppVersion::fromPlatformReportsTheBuild()
{
    const AppVersionInfo info = AppVersionInfo::fromPlatform(AppEnvironment::dev);
    QCOMPARE(environmentName(info.environment), u"dev"_qs);
    // \A and \z tie the pattern to the whole text: 1.2.0 passes, while 1.2 or 1.2.0-beta does not.
    QVERIFY2(QRegularExpression(u"\\A\\d+\\.\\d+\\.\\d+\\z"_qs).match(info.version).hasMatch(),
             qPrintable(info.version));
    // A blank build would lose its parentheses in the label, so the comparison below relies on
    // this.
    QVERIFY(!info.buildNumber.trimmed().isEmpty());
    QCOMPARE(info.displayLabel(), info.version + u" ("_qs + info.buildNumber.trimmed() + u')');
}

// Guiless means a QCoreApplication, so no display is needed. The moc output is included after the
// class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestAppVersion)
#include "tst_app_version.moc"
