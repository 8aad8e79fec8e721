/*
 * Pins down how the desktop marketplace records read catalogue JSON and how a device picks an
 * installer from them. Table-driven slots feed rows into version comparison, device support,
 * installer choice, download URL checks and installability, while plain slots build records by
 * hand and compare what the getters return. A recurring question is where bad data surfaces: some
 * keys throw DesktopTypeError, some read as empty, and some list elements are skipped. The tests
 * share no mutable state, since each starts from a fresh JSON object made by the helpers and
 * changes it before building the record.
 */
#include "features/marketplace/desktop/desktop_catalog_app.h"
#include "features/marketplace/desktop/desktop_device.h"
#include "features/marketplace/desktop/desktop_installer.h"
#include "features/marketplace/desktop/desktop_release.h"
#include "features/marketplace/desktop/desktop_type_error.h"

#include "support/json_compare.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Json travels through the test tables inside a QVariant, so addColumn and QFETCH need it as a
// meta type. The macro has to stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Json)

namespace {

// Sixty-four lower-case hex digits, the shape canInstall() accepts; the digest rows each depart
// from it in one respect.
const std::string kDigest(64, 'a');

// The id is built from platform and arch, so package("macos", "arm64", "13") becomes
// "macos-arm64", which the choice tests compare against.
Json package(const std::string &platform, const std::string &arch, const std::string &minOs)
{
    return Json{
        {"id", platform + "-" + arch}, {"platform", platform}, {"arch", arch}, {"min_os", minOs}};
}

// Holds the keys an entry must have and none of the optional ones, so fromJson() accepts it as it
// stands. Tests change their own copy, which makes the changed key the sole reason for a different
// result.
Json entry()
{
    return Json{{"id", "app-1"},
                {"name", "Example"},
                {"summary", "Does things"},
                {"description", "Does many things"},
                {"publisher", "Example Ltd"},
                {"packages", Json::array({package("macos", "arm64", "13")})}};
}

// Keeps the list order, so comparing the result also checks the order of the installers.
QStringList ids(const QList<DesktopInstaller> &installers)
{
    QStringList result;
    for (const DesktopInstaller &installer : installers)
        result.append(installer.id());
    return result;
}

} // namespace

// Qt Test runs a slot ending in _data first to fill the table, then the slot of the same name once
// per row. The two names have to change together, or the test loses its rows.
class TstDesktopAppRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionAtLeast_data();
    void versionAtLeast();
    void supports_data();
    void supports();
    void installerChoice_data();
    void installerChoice();
    void githubUrl_data();
    void githubUrl();
    void canInstall_data();
    void canInstall();
    void requiredKeysOfAnInstaller();
    void identifiers();
    void catalogEntryIsCheckedUpFront_data();
    void catalogEntryIsCheckedUpFront();
    void catalogEntryInstallers();
    void releases();
    void releasesOfTheWrongShape_data();
    void releasesOfTheWrongShape();
};

// Components compare as numbers from left to right, and a missing trailing one counts as zero:
// "14" against "14.0.1" is 14=14, 0=0, 0<1, so false.
void TstDesktopAppRecords::versionAtLeast_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<bool>("atLeast");
    QTest::newRow("14.0.0 runs 14") << u"14.0.0"_s << u"14"_s << true;
    QTest::newRow("14.0.0 runs 13.6.1") << u"14.0.0"_s << u"13.6.1"_s << true;
    QTest::newRow("14 runs 14.0.0") << u"14"_s << u"14.0.0"_s << true;
    QTest::newRow("14 does not run 14.0.1") << u"14"_s << u"14.0.1"_s << false;
    // As text "14.10" would sort before "14.9"; as numbers 10 is greater than 9.
    QTest::newRow("numbers, not text") << u"14.10"_s << u"14.9"_s << true;
    QTest::newRow("older") << u"10.15.7"_s << u"11"_s << false;
    QTest::newRow("equal") << u"14.5.0"_s << u"14.5.0"_s << true;
    QTest::newRow("longer minimum, zeros") << u"14.5"_s << u"14.5.0.0"_s << true;
    // Text that can't be read as a version gives false on either side instead of throwing. In
    // "14.beta" the leading 14 already exceeds 13, yet the answer is still false, so the whole
    // string has to be readable.
    QTest::newRow("non-numeric minimum") << u"14.0.0"_s << u"14.x"_s << false;
    QTest::newRow("empty minimum") << u"14.0.0"_s << QString() << false;
    QTest::newRow("empty component") << u"14.0.0"_s << u"14..1"_s << false;
    QTest::newRow("non-numeric device") << u"14.beta"_s << u"13"_s << false;
    // If the sign or the space were tolerated, 14.0 would be at least 13 and these two rows would
    // turn true.
    QTest::newRow("signs are no digits") << u"14.0"_s << u"+13"_s << false;
    QTest::newRow("spaces are no digits") << u"14.0"_s << u" 13"_s << false;
    // The device number has more digits than a 64-bit integer can hold. It counts as unreadable
    // and not as very large, hence false even against a minimum of 1.
    QTest::newRow("too large to read") << u"99999999999999999999999"_s << u"1"_s << false;
}

void TstDesktopAppRecords::versionAtLeast()
{
    QFETCH(QString, device);
    QFETCH(QString, minimum);
    QFETCH(bool, atLeast);
    QCOMPARE(DesktopDevice::versionAtLeast(device, minimum), atLeast);
}

void TstDesktopAppRecords::supports_data()
{
    QTest::addColumn<QString>("arch");
    QTest::addColumn<Json>("installer");
    QTest::addColumn<bool>("supported");
    QTest::newRow("same arch") << u"arm64"_s << package("macos", "arm64", "13") << true;
    QTest::newRow("universal on arm64")
        << u"arm64"_s << package("macos", "universal", "13") << true;
    QTest::newRow("universal on x64") << u"x64"_s << package("macos", "universal", "13") << true;
    QTest::newRow("other arch") << u"x64"_s << package("macos", "arm64", "13") << false;
    QTest::newRow("other platform") << u"arm64"_s << package("windows", "arm64", "10") << false;
    // The device in supports() runs 14.5.0, so the comparison is settled at the second component,
    // where 5 is less than 6.
    QTest::newRow("newer system needed")
        << u"arm64"_s << package("macos", "arm64", "14.6") << false;
    QTest::newRow("platform compares exactly")
        << u"arm64"_s << package("MacOS", "arm64", "13") << false;
}

void TstDesktopAppRecords::supports()
{
    QFETCH(QString, arch);
    QFETCH(Json, installer);
    QFETCH(bool, supported);
    // Platform and system version stay fixed here and only the arch comes from the row, so a row's
    // min_os is judged against 14.5.0.
    const DesktopDevice device{u"macos"_s, arch, u"14.5.0"_s};
    QCOMPARE(device.supports(DesktopInstaller(installer)), supported);
}

// An installer of the device's own arch wins wherever it stands in the list, and a universal one
// is the fallback. A null string in the last column means that no installer is chosen.
void TstDesktopAppRecords::installerChoice_data()
{
    QTest::addColumn<QString>("arch");
    QTest::addColumn<Json>("packages");
    QTest::addColumn<QString>("chosen");
    const Json universal = package("macos", "universal", "13");
    const Json arm = package("macos", "arm64", "13");
    const Json intel = package("macos", "x64", "13");
    // This row and the next hold the same two packages in opposite order, which shows that an
    // exact match neither loses to an earlier universal one nor gets replaced by a later one.
    QTest::newRow("exact after universal")
        << u"arm64"_s << Json::array({universal, arm}) << u"macos-arm64"_s;
    QTest::newRow("exact before universal")
        << u"arm64"_s << Json::array({arm, universal}) << u"macos-arm64"_s;
    QTest::newRow("universal when no exact")
        << u"x64"_s << Json::array({arm, universal}) << u"macos-universal"_s;
    QTest::newRow("first exact of two")
        << u"x64"_s << Json::array({intel, package("macos", "x64", "12")}) << u"macos-x64"_s;
    // Both universal packages would otherwise share the id "macos-universal", and the row could
    // not tell which one was taken.
    Json secondUniversal = universal;
    secondUniversal["id"] = "later-universal";
    // Among universal installers the last one wins, so a loop that stops at the first universal
    // match would break this row.
    QTest::newRow("last universal")
        << u"x64"_s << Json::array({universal, secondUniversal}) << u"later-universal"_s;
    // Each package fails for a different reason on an x64 Mac: the first has the wrong arch, the
    // second the wrong platform.
    QTest::newRow("none fits") << u"x64"_s << Json::array({arm, package("windows", "x64", "10")})
                               << QString();
    QTest::newRow("too new") << u"arm64"_s << Json::array({package("macos", "arm64", "15")})
                             << QString();
    QTest::newRow("nothing listed") << u"arm64"_s << Json::array() << QString();
}

void TstDesktopAppRecords::installerChoice()
{
    QFETCH(QString, arch);
    QFETCH(Json, packages);
    QFETCH(QString, chosen);
    const DesktopDevice device{u"macos"_s, arch, u"14.5.0"_s};
    QList<DesktopInstaller> installers;
    for (const Json &object : packages)
        installers.append(DesktopInstaller(object));
    const std::optional<DesktopInstaller> choice = device.chooseInstaller(installers);
    // An empty optional becomes a null string so that one column covers both outcomes; each
    // package in the table has an id, so the two can't be confused.
    QCOMPARE(choice ? choice->id() : QString(), chosen);
}

// The accepted form is https, the exact host, no port or user info, and a path of owner,
// repository, then releases/download.
void TstDesktopAppRecords::githubUrl_data()
{
    QTest::addColumn<Json>("url");
    QTest::addColumn<bool>("accepted");
    const std::string good = "https://github.com/owner/repo/releases/download/v1.0/App.dmg";
    QTest::newRow("release download") << Json(good) << true;
    QTest::newRow("scheme in capitals")
        << Json("HTTPS://github.com/o/r/releases/download/v1/a") << true;
    QTest::newRow("http") << Json("http://github.com/o/r/releases/download/v1/a") << false;
    // Port 443 is the default for https and leads to the same place, yet a port written out is
    // refused.
    QTest::newRow("written port") << Json("https://github.com:443/o/r/releases/download/v1/a")
                                  << false;
    QTest::newRow("user info") << Json("https://me@github.com/o/r/releases/download/v1/a") << false;
    QTest::newRow("another host") << Json("https://gitlab.com/o/r/releases/download/v1/a") << false;
    // The host has to match as a whole: this one merely begins with github.com, and the next row's
    // merely ends with it.
    QTest::newRow("a lookalike host")
        << Json("https://github.com.evil.test/o/r/releases/download/v1/a") << false;
    QTest::newRow("a subdomain") << Json("https://api.github.com/o/r/releases/download/v1/a")
                                 << false;
    QTest::newRow("releases page") << Json("https://github.com/o/r/releases/tag/v1") << false;
    // With one segment missing, "releases" lands in the repository's place and "download" where
    // "releases" is expected.
    QTest::newRow("no repository") << Json("https://github.com/o/releases/download/v1/a") << false;
    QTest::newRow("deeper path") << Json("https://github.com/o/r/x/releases/download/v1/a")
                                 << false;
    // The number of slashes is right but the owner between the first two is empty, so counting
    // segments alone would let it through.
    QTest::newRow("empty owner") << Json("https://github.com//r/releases/download/v1/a") << false;
    QTest::newRow("missing") << Json() << false;
    QTest::newRow("not text") << Json(7) << false;
}

void TstDesktopAppRecords::githubUrl()
{
    QFETCH(Json, url);
    QFETCH(bool, accepted);
    Json object = Json::object();
    // A null row value leaves the key out altogether, which is how the "missing" row reaches
    // githubUrl().
    if (!url.is_null())
        object["url"] = url;
    const std::optional<QUrl> release = DesktopInstaller(object).githubUrl();
    QCOMPARE(release.has_value(), accepted);
    if (accepted)
        QCOMPARE(release->host(), u"github.com"_s);
    // The hosts are settings.
    DesktopCodeHosts other;
    // Once the web host is changed, even the URLs accepted above must be refused, so this check
    // holds for each row of the table.
    other.webHost = u"code.example.test"_s;
    QVERIFY(!DesktopInstaller(object).githubUrl(other));
}

// Each row lists its changes to the valid object built in canInstall(). The extension is compared
// as well when installing is refused, because extension() doesn't depend on that verdict.
void TstDesktopAppRecords::canInstall_data()
{
    QTest::addColumn<Json>("changes");
    QTest::addColumn<bool>("installable");
    QTest::addColumn<QString>("extension");
    QTest::newRow("dmg") << Json::object() << true << u"dmg"_s;
    QTest::newRow("DMG in capitals") << Json{{"filename", "App.DMG"}} << true << u"dmg"_s;
    QTest::newRow("pkg") << Json{{"filename", "App-1.0.pkg"}} << true << u"pkg"_s;
    QTest::newRow("msi") << Json{{"filename", "setup.msi"}} << true << u"msi"_s;
    QTest::newRow("exe") << Json{{"filename", "setup.exe"}} << false << u"exe"_s;
    // Without a dot the whole name, lower-cased, is taken as the extension.
    QTest::newRow("no dot") << Json{{"filename", "Installer"}} << false << u"installer"_s;
    QTest::newRow("last dot counts") << Json{{"filename", "App.dmg.zip"}} << false << u"zip"_s;
    // The limit is inclusive: 1024 * 1024 * 1024 = 1073741824 bytes passes and one byte more does
    // not.
    QTest::newRow("1 GiB") << Json{{"size_bytes", 1073741824}} << true << u"dmg"_s;
    QTest::newRow("1 GiB and a byte") << Json{{"size_bytes", 1073741825}} << false << u"dmg"_s;
    QTest::newRow("zero bytes") << Json{{"size_bytes", 0}} << false << u"dmg"_s;
    QTest::newRow("negative") << Json{{"size_bytes", -5}} << false << u"dmg"_s;
    // The value 2^63 is one past the largest signed 64-bit integer. The expected answer is a plain
    // false, neither a throw nor a number that wrapped round.
    QTest::newRow("huge unsigned")
        << Json{{"size_bytes", std::uint64_t(1) << 63}} << false << u"dmg"_s;
    QTest::newRow("digest in capitals")
        << Json{{"sha256", std::string(64, 'A')}} << false << u"dmg"_s;
    QTest::newRow("digest too short")
        << Json{{"sha256", std::string(63, 'a')}} << false << u"dmg"_s;
    QTest::newRow("digest not hex")
        << Json{{"sha256", std::string(63, 'a') + "g"}} << false << u"dmg"_s;
    // A regular expression ending in $ may also match just before a final line break, so this row
    // makes sure the digest is matched to its very end.
    QTest::newRow("digest with a line break")
        << Json{{"sha256", std::string(64, 'a') + "\n"}} << false << u"dmg"_s;
    // Null removes the key, and a missing digest makes canInstall() answer false, whereas a
    // missing size or file name is a type error.
    QTest::newRow("digest missing") << Json{{"sha256", nullptr}} << false << u"dmg"_s;
}

void TstDesktopAppRecords::canInstall()
{
    QFETCH(Json, changes);
    QFETCH(bool, installable);
    QFETCH(QString, extension);
    Json object{{"filename", "App.dmg"}, {"size_bytes", 1024}, {"sha256", kDigest}};
    // Null in the changes means "remove this key" and other values replace or add one, so a row
    // can't test a literal null inside the object.
    for (const auto &[key, value] : changes.items()) {
        if (value.is_null())
            object.erase(key);
        else
            object[key] = value;
    }
    const DesktopInstaller installer(object);
    QCOMPARE(installer.canInstall(), installable);
    QCOMPARE(installer.extension(), extension);
}

void TstDesktopAppRecords::requiredKeysOfAnInstaller()
{
    // A record can be built from nothing; the checks happen on reading. Required keys throw, while
    // the digest, app name, date and id come back empty.
    const DesktopInstaller empty;
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, empty.filename());
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, empty.minimumOs());
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, empty.version());
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, empty.notes());
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, empty.platform());
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, empty.canInstall());
    QCOMPARE(empty.sha256Hex(), QString());
    QCOMPARE(empty.appName(), std::nullopt);
    QCOMPARE(empty.publishedAt(), std::nullopt);
    QCOMPARE(empty.id(), QString());

    // The file name and digest are valid, so canInstall() can fail only on the size, which is text
    // and is not converted. A wrong type in app_name throws although its absence is fine, but an
    // unreadable date reads as no date.
    const DesktopInstaller mistyped(Json{{"filename", "App.dmg"},
                                         {"size_bytes", "1024"},
                                         {"sha256", kDigest},
                                         {"app_name", 7},
                                         {"published_at", "yesterday"}});
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, mistyped.canInstall());
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, mistyped.appName());
    QCOMPARE(mistyped.publishedAt(), std::nullopt);
    // JSON keeps 10.0 as a floating-point number, and sizeBytes() refuses it even though its value
    // is whole.
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError,
                             DesktopInstaller(Json{{"size_bytes", 10.0}}).sizeBytes());
    // Platform and arch match the device, so the answer hangs on min_os, and its absence throws
    // instead of counting as unsupported.
    const DesktopDevice device{u"macos"_s, u"arm64"_s, u"14"_s};
    QVERIFY_THROWS_EXCEPTION(
        DesktopTypeError,
        device.supports(DesktopInstaller(Json{{"platform", "macos"}, {"arch", "arm64"}})));

    const DesktopInstaller dated(Json{{"published_at", "2025-03-04T05:06:07Z"}});
    QCOMPARE(dated.publishedAt()->toUTC(), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC));
}

void TstDesktopAppRecords::identifiers()
{
    const DesktopInstaller installer(Json{{"component_code", "{C}"},
                                          {"bundle_id", "org.example.App"},
                                          {"upgrade_code", 7},
                                          {"other", "x"}});
    // Known keys holding text are returned; upgrade_code is dropped for being a number and "other"
    // for not being an identifier key. The expected order differs from the order in which the
    // object was written.
    const QList<std::pair<QString, QString>> expected = {{u"bundle_id"_s, u"org.example.App"_s},
                                                         {u"component_code"_s, u"{C}"_s}};
    QCOMPARE(installer.identifiers(), expected);
}

// A null value stands for a missing key. The loop gives two rows for each of the five required
// texts, and the last three rows show that an optional key may be absent but not of the wrong
// type.
void TstDesktopAppRecords::catalogEntryIsCheckedUpFront_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Json>("value");
    for (const char *key : {"id", "name", "summary", "description", "publisher"}) {
        QTest::addRow("%s missing", key) << QString::fromLatin1(key) << Json();
        QTest::addRow("%s a number", key) << QString::fromLatin1(key) << Json(3);
    }
    QTest::newRow("packages missing") << u"packages"_s << Json();
    QTest::newRow("packages an object") << u"packages"_s << Json::object();
    QTest::newRow("category a number") << u"category"_s << Json(1);
    QTest::newRow("icon_url a list") << u"icon_url"_s << Json::array();
    QTest::newRow("github_releases a list") << u"github_releases"_s << Json::array();
}

void TstDesktopAppRecords::catalogEntryIsCheckedUpFront()
{
    QFETCH(QString, key);
    QFETCH(Json, value);
    Json object = entry();
    if (value.is_null())
        object.erase(key.toStdString());
    else
        object[key.toStdString()] = value;
    // The throw has to come from fromJson() itself, so a caller holding an app can read these keys
    // without meeting the error later.
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, DesktopCatalogApp::fromJson(object));
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, DesktopCatalogApp::fromJson(Json::array()));
}

void TstDesktopAppRecords::catalogEntryInstallers()
{
    Json object = entry();
    // Elements that aren't objects are skipped without an error, and the order of the rest is
    // kept. The app's own name replaces a package's app_name, so "Stale" must come out as
    // "Example".
    object["packages"] = Json::array({package("macos", "arm64", "13"),
                                      "not an object",
                                      7,
                                      Json{{"id", "w"}, {"app_name", "Stale"}}});
    // A null category counts as absent, whereas a number there throws. The releases URL is more
    // lenient: a number simply reads as no URL.
    object["category"] = nullptr;
    object["github_releases_url"] = 5;
    const DesktopCatalogApp app = DesktopCatalogApp::fromJson(object);
    QCOMPARE(ids(app.installers()), QStringList({u"macos-arm64"_s, u"w"_s}));
    for (const DesktopInstaller &installer : app.installers())
        QCOMPARE(installer.appName(), u"Example"_s);
    QCOMPARE(app.id(), u"app-1"_s);
    QCOMPARE(app.publisher(), u"Example Ltd"_s);
    QCOMPARE(app.category(), std::nullopt);
    QCOMPARE(app.slug(), QString());
    QCOMPARE(app.githubReleasesUrl(), std::nullopt);
    // The entry is kept whole.
    QCOMPARE_JSON(app.json(), object);
}

void TstDesktopAppRecords::releases()
{
    Json object = entry();
    // One release carries three assets, of which just the first survives: the second has a URL
    // that is no GitHub release download and the third is no object. The text between the two
    // releases is skipped, leaving two releases.
    object["github_releases"] = Json{
        {"macos",
         Json::array(
             {Json{
                  {"version", "2.0.0"},
                  {"published_at", "2025-05-01T10:00:00Z"},
                  {"assets",
                   Json::array({Json{{"url", "https://github.com/o/r/releases/download/v2/App.dmg"},
                                     {"filename", "App.dmg"},
                                     {"version", "stale"},
                                     {"platform", "windows"}},
                                Json{{"url", "https://example.test/App.dmg"}},
                                "skipped"})}},
              "not a release",
              Json{{"version", "1.0.0"}, {"assets", Json::array()}}})},
        {"windows", nullptr}};
    const DesktopCatalogApp app = DesktopCatalogApp::fromJson(object);
    const QList<DesktopRelease> releases = app.releasesFor(u"macos"_s);
    QCOMPARE(releases.size(), 2);
    QCOMPARE(releases.at(0).version, u"2.0.0"_s);
    QCOMPARE(releases.at(0).publishedAt->toUTC(),
             QDateTime(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC));
    QCOMPARE(releases.at(0).installers.size(), 1);
    const Json &asset = releases.at(0).installers.first().json();
    // The asset has no id of its own, so its URL becomes the id. Version and platform come from
    // the release and the platform key, overriding "stale" and "windows".
    QCOMPARE_JSON(asset.at("id"), Json("https://github.com/o/r/releases/download/v2/App.dmg"));
    QCOMPARE_JSON(asset.at("platform"), Json("macos"));
    QCOMPARE_JSON(asset.at("version"), Json("2.0.0"));
    QCOMPARE_JSON(asset.at("app_name"), Json("Example"));
    QCOMPARE_JSON(asset.at("published_at"), Json("2025-05-01T10:00:00Z"));
    QCOMPARE(releases.at(1).installers.size(), 0);
    QCOMPARE(releases.at(1).publishedAt, std::nullopt);
    // A null platform value, an absent platform and an entry without github_releases all give an
    // empty list and no error.
    QVERIFY(app.releasesFor(u"windows"_s).isEmpty());
    QVERIFY(app.releasesFor(u"linux"_s).isEmpty());
    QVERIFY(DesktopCatalogApp::fromJson(entry()).releasesFor(u"macos"_s).isEmpty());
}

void TstDesktopAppRecords::releasesOfTheWrongShape_data()
{
    QTest::addColumn<Json>("releases");
    QTest::newRow("platform value an object") << Json{{"macos", Json::object()}};
    QTest::newRow("version missing")
        << Json{{"macos", Json::array({Json{{"assets", Json::array()}}})}};
    QTest::newRow("assets missing") << Json{{"macos", Json::array({Json{{"version", "1"}}})}};
}

void TstDesktopAppRecords::releasesOfTheWrongShape()
{
    QFETCH(Json, releases);
    Json object = entry();
    object["github_releases"] = releases;
    // Construction must succeed, because fromJson() doesn't look inside github_releases; the wrong
    // shape shows up when releasesFor() reads the platform.
    const DesktopCatalogApp app = DesktopCatalogApp::fromJson(object);
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, app.releasesFor(u"macos"_s));
}

// No window is needed, so the test runs on a plain QCoreApplication. The include below is required
// because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TstDesktopAppRecords)
#include "tst_desktop_app_records.moc"
