/*
 * Feeds small JSON bodies to the marketplace catalog's parsers and compares the resulting records,
 * pinning how tolerant each field is of missing, padded, wrongly cased or wrongly typed input.
 * Most tests come in pairs: a function ending in _data fills a table, and the function of the same
 * name without the suffix runs once per row, fetching columns by name. Rows hold raw Json, so a
 * null value can stand for an absent member, which the test body then leaves out of the object it
 * builds. Later tests go past parsing to the rules built on the records: slot matching, launch
 * address choice, star ratings and the order in which display texts are preferred.
 */
#include "features/marketplace/catalog/marketplace_app.h"
#include "features/marketplace/catalog/marketplace_json.h"
#include "features/marketplace/catalog/marketplace_runtime_model.h"
#include "features/marketplace/catalog/marketplace_service.h"
#include "features/marketplace/catalog/marketplace_shared_app_usage.h"
#include "features/marketplace/catalog/marketplace_subscription_result.h"

#include "core/api/api_request_exception.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test stores column values through the meta-type system, so Json has to be declared here, at
// global scope, before addColumn<Json>() and QFETCH(Json, ...) can compile.
Q_DECLARE_METATYPE(Json)

namespace {

Json parsed(const char *text)
{
    return Json::parse(text);
}

// The English and Chinese texts differ in each field, and both differ from the server texts used
// in the rows, so a failing comparison shows which source was picked. The key is the bare slug
// "writer"; an entry with slug "ap-writer" reaches it as well.
const MarketplaceKnownCopy::Table kKnownTable = {
    {.slug = u"writer"_s,
     .english = {.displayName = u"Known Writer"_s,
                 .summary = u"Known summary"_s,
                 .hero = u"Known hero"_s},
     .chinese = {.displayName = u"ZH-name"_s, .summary = u"ZH-summary"_s, .hero = u"ZH-hero"_s}},
};

} // namespace

// Qt Test finds the tests through the private slots, and a data function is tied to its test by
// name alone. Renaming one of a pair without the other leaves the test without its rows.
class TestMarketplaceRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kind_data();
    void kind();
    void installStatus_data();
    void installStatus();
    void privateAppStatus_data();
    void privateAppStatus();
    void enumerationTexts();
    void booleans_data();
    void booleans();
    void modelType_data();
    void modelType();
    void allowedModels();
    void numericTexts_data();
    void numericTexts();
    void textsKeepOrTrim();
    void nonTextMetadataKeys();
    void derivedMembers();
    void supports_data();
    void supports();
    void launchUri_data();
    void launchUri();
    void stars_data();
    void stars();
    void localisation_data();
    void localisation();
    void knownCopyLookup();
    void subscriptionWithEmptyKey();
};

// The match is exact: a change of case or a leading space already turns the shared kind into
// staticApp, which is also the result for a number or an absent member.
void TestMarketplaceRecords::kind_data()
{
    QTest::addColumn<Json>("kind");
    QTest::addColumn<MarketplaceAppKind>("expected");
    QTest::newRow("shared") << Json("app_platform_shared") << MarketplaceAppKind::sharedApp;
    QTest::newRow("upper case") << Json("APP_PLATFORM_SHARED") << MarketplaceAppKind::staticApp;
    QTest::newRow("padded") << Json(" app_platform_shared") << MarketplaceAppKind::staticApp;
    QTest::newRow("other") << Json("static") << MarketplaceAppKind::staticApp;
    QTest::newRow("number") << Json(1) << MarketplaceAppKind::staticApp;
    QTest::newRow("missing") << Json() << MarketplaceAppKind::staticApp;
}

void TestMarketplaceRecords::kind()
{
    QFETCH(Json, kind);
    QFETCH(MarketplaceAppKind, expected);
    Json entry = Json::object();
    // A null row leaves the key out altogether, so the "missing" row tests an absent member and
    // not one that is present with a null value.
    if (!kind.is_null())
        entry["kind"] = kind;
    QCOMPARE(MarketplaceApp::fromJson(entry).kind, expected);
}

// Unlike many optional texts in these records, the status is compared without trimming or case
// folding, so "paused " reads as none and not as paused.
void TestMarketplaceRecords::installStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<MarketplaceInstallStatus>("expected");
    QTest::newRow("running") << u"running"_s << MarketplaceInstallStatus::running;
    QTest::newRow("paused") << u"paused"_s << MarketplaceInstallStatus::paused;
    QTest::newRow("capital") << u"Running"_s << MarketplaceInstallStatus::none;
    QTest::newRow("padded") << u"paused "_s << MarketplaceInstallStatus::none;
    QTest::newRow("empty") << QString() << MarketplaceInstallStatus::none;
}

void TestMarketplaceRecords::installStatus()
{
    QFETCH(QString, status);
    QFETCH(MarketplaceInstallStatus, expected);
    QCOMPARE(MarketplaceApp::fromJson({{"install_status", status}}).installStatus, expected);
}

// Unrecognised words fall back to notStarted, so a state such as "deleted" is indistinguishable
// from a deployment that was never begun.
void TestMarketplaceRecords::privateAppStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<MarketplacePrivateAppStatus>("expected");
    QTest::newRow("provisioning") << u"provisioning"_s << MarketplacePrivateAppStatus::provisioning;
    QTest::newRow("ready") << u"ready"_s << MarketplacePrivateAppStatus::ready;
    QTest::newRow("paused") << u"paused"_s << MarketplacePrivateAppStatus::paused;
    QTest::newRow("failed") << u"failed"_s << MarketplacePrivateAppStatus::failed;
    QTest::newRow("capitals") << u"READY"_s << MarketplacePrivateAppStatus::notStarted;
    QTest::newRow("other") << u"deleted"_s << MarketplacePrivateAppStatus::notStarted;
}

void TestMarketplaceRecords::privateAppStatus()
{
    QFETCH(QString, status);
    QFETCH(MarketplacePrivateAppStatus, expected);
    const MarketplaceApp app = MarketplaceApp::fromJson({{"private_app", {{"status", status}}}});
    // QVERIFY leaves the function on failure, so the optional is not dereferenced below when no
    // private app was read.
    QVERIFY(app.privateApp.has_value());
    QCOMPARE(app.privateApp->status, expected);
}

// The texts carry the enum's type name, a dot and the enumerator, so renaming either one changes
// the output.
void TestMarketplaceRecords::enumerationTexts()
{
    QCOMPARE(toText(MarketplaceAppKind::sharedApp), u"MarketplaceAppKind.sharedApp"_s);
    QCOMPARE(toText(MarketplaceInstallStatus::none), u"MarketplaceInstallStatus.none"_s);
    QCOMPARE(toText(MarketplacePrivateAppStatus::notStarted),
             u"MarketplacePrivateAppStatus.notStarted"_s);
    // The private app states can be compared with <, which makes their relative order part of the
    // contract: notStarted comes before provisioning, and paused before failed.
    QVERIFY(MarketplacePrivateAppStatus::notStarted < MarketplacePrivateAppStatus::provisioning);
    QVERIFY(MarketplacePrivateAppStatus::paused < MarketplacePrivateAppStatus::failed);
}

// Two opposite readings of the same value. Under onlyTrue nothing but the JSON literal true
// counts; under notFalse nothing but the literal false switches the flag off. The text "false" and
// the number 0 therefore give false in the first column and true in the second.
void TestMarketplaceRecords::booleans_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<bool>("onlyTrue");
    QTest::addColumn<bool>("notFalse");
    QTest::newRow("true") << Json(true) << true << true;
    QTest::newRow("false") << Json(false) << false << false;
    QTest::newRow("missing") << Json() << false << true;
    QTest::newRow("text true") << Json("true") << false << true;
    QTest::newRow("text false") << Json("false") << false << true;
    QTest::newRow("one") << Json(1) << false << true;
    QTest::newRow("zero") << Json(0) << false << true;
}

void TestMarketplaceRecords::booleans()
{
    QFETCH(Json, value);
    QFETCH(bool, onlyTrue);
    QFETCH(bool, notFalse);
    Json slot = Json::object();
    Json privateApp = Json::object();
    Json app = Json::object();
    // One value goes under five keys in three objects, so a single row checks each field against
    // its own rule. With a null value the objects stay empty and the defaults show.
    if (!value.is_null()) {
        slot["required"] = value;
        privateApp["auto_pause_enabled"] = value;
        privateApp["can_activate"] = value;
        privateApp["update_available"] = value;
        app["publisher_self"] = value;
    }
    // A slot is required, and auto pause is on, unless the server says false outright; the
    // remaining three flags need an explicit true.
    QCOMPARE(MarketplaceModelSlot::fromJson(slot).required, notFalse);
    const MarketplacePrivateApp deployment = MarketplacePrivateApp::fromJson(privateApp);
    QCOMPARE(deployment.autoPauseEnabled, notFalse);
    QCOMPARE(deployment.canActivate, onlyTrue);
    QCOMPARE(deployment.updateAvailable, onlyTrue);
    QCOMPARE(MarketplaceApp::fromJson(app).publisherSelf, onlyTrue);
}

// Absent, empty and "text" are all normalised to "chat". Other values pass through untouched, so "
// text" keeps its space and does not become "chat".
void TestMarketplaceRecords::modelType_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << Json("") << u"chat"_s;
    QTest::newRow("text") << Json("text") << u"chat"_s;
    QTest::newRow("missing") << Json() << u"chat"_s;
    QTest::newRow("capital") << Json("Text") << u"Text"_s;
    QTest::newRow("padded") << Json(" text") << u" text"_s;
    QTest::newRow("image") << Json("image") << u"image"_s;
}

void TestMarketplaceRecords::modelType()
{
    QFETCH(Json, value);
    QFETCH(QString, expected);
    Json entry = {{"name", "m"}};
    if (!value.is_null())
        entry["model_type"] = value;
    // Slots and runtime models must normalise alike, because supports() matches one type against
    // the other: a slot asking for "text" has to fit a model declared as "chat".
    QCOMPARE(MarketplaceModelSlot::fromJson(entry).modelType, expected);
    QCOMPARE(MarketplaceRuntimeModel::fromJson(entry).modelType, expected);
}

void TestMarketplaceRecords::allowedModels()
{
    // Names are trimmed, and entries that are blank or not text are dropped, so five elements
    // shrink to two. Dropping them matters because an empty list places no limit on the model, as
    // the first row of supports_data() shows.
    const MarketplaceModelSlot slot = MarketplaceModelSlot::fromJson(
        parsed(R"({"allowed_models": ["  gpt-x  ", "", 7, "plain", "   "]})"));
    QCOMPARE(slot.allowedModels, QStringList({u"gpt-x"_s, u"plain"_s}));
    QVERIFY(MarketplaceModelSlot::fromJson(parsed(R"({"allowed_models": "a"})"))
                .allowedModels.isEmpty());
    // Elements that are not objects are skipped without leaving a gap: "B" is fourth in the JSON
    // array but ends up at index 1.
    const MarketplaceModelConfig config = MarketplaceModelConfig::fromJson(
        parsed(R"({"configurable": true, "slots": [{"env": "A"}, 3, "x", {"env": "B"}]})"));
    QVERIFY(config.configurable);
    QCOMPARE(config.slots.size(), 2);
    QCOMPARE(config.slots.at(1).env, u"B"_s);
}

// Numbers and numeric texts are both accepted. What cannot be read gives an empty optional in one
// helper and 0 in the other, so only the first can tell an unknown amount from a real zero. A
// boolean does not count as a number.
void TestMarketplaceRecords::numericTexts_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<std::optional<double>>("nullable");
    QTest::addColumn<double>("number");
    QTest::newRow("number") << Json(12.5) << std::optional<double>(12.5) << 12.5;
    QTest::newRow("integer") << Json(250) << std::optional<double>(250) << 250.0;
    QTest::newRow("text") << Json("250") << std::optional<double>(250) << 250.0;
    QTest::newRow("fraction text") << Json("7.9") << std::optional<double>(7.9) << 7.9;
    QTest::newRow("not a number") << Json("abc") << std::optional<double>() << 0.0;
    QTest::newRow("missing") << Json() << std::optional<double>() << 0.0;
    QTest::newRow("boolean") << Json(true) << std::optional<double>() << 0.0;
}

void TestMarketplaceRecords::numericTexts()
{
    QFETCH(Json, value);
    QFETCH(std::optional<double>, nullable);
    QFETCH(double, number);
    // The helpers receive the null value itself, whereas the records below get an object without
    // the key; both routes must end in the same result.
    QCOMPARE(MarketplaceJson::nullableNum(value), nullable);
    QCOMPARE(MarketplaceJson::numValue(value), number);

    Json deployment = Json::object();
    Json usage = Json::object();
    if (!value.is_null()) {
        deployment["activation_price_credits"] = value;
        usage["free_quota"] = value;
        usage["call_count_period"] = value;
    }
    QCOMPARE(MarketplacePrivateApp::fromJson(deployment).activationPriceCredits, nullable);
    const MarketplaceSharedAppUsage read = MarketplaceSharedAppUsage::fromJson(usage);
    QCOMPARE(read.freeQuota, number);
    // The count is a whole number and loses its fraction: "7.9" gives 7 here while freeQuota keeps
    // 7.9.
    QCOMPARE(read.callCountPeriod, qint64(number));
}

// Two policies for texts. The id and display name are kept exactly as sent, spaces included, and a
// wrong type gives an empty string. Optional fields are trimmed, and become nullopt when nothing
// is left or the value is not text. In the raw string, \t and \n are JSON escapes that the parser
// turns into real whitespace.
void TestMarketplaceRecords::textsKeepOrTrim()
{
    const MarketplaceApp app = MarketplaceApp::fromJson(parsed(
        R"({"id": "  app-1 ", "display_name": " Name ", "spec_id": "  blueprint-9 ",
            "hostname": "   ", "icon_url": 5, "publisher_org_name": "\tOrg\n"})"));
    QCOMPARE(app.id, u"  app-1 "_s);
    QCOMPARE(app.displayName, u" Name "_s);
    QCOMPARE(app.specId, std::optional<QString>(u"blueprint-9"_s));
    QCOMPARE(app.hostname, std::nullopt);
    QCOMPARE(app.iconUrl, std::nullopt);
    QCOMPARE(app.publisherOrgName, std::optional<QString>(u"Org"_s));
    QCOMPARE(MarketplaceApp::fromJson(parsed(R"({"id": 7})")).id, QString());
}

// Keys that look like a number or a boolean must stay plain text keys and not disturb their
// neighbours. The empty table passed here rules out known copy, so "N" can come only from the
// metadata.
void TestMarketplaceRecords::nonTextMetadataKeys()
{
    const MarketplaceApp app = MarketplaceApp::fromJson(parsed(
        R"({"metadata": {"1": "one", "true": {"en": "x"}, "display_name_i18n": {"en": "N"}}})"));
    QVERIFY(app.metadata.at("1") == Json("one"));
    QCOMPARE(app.localizedDisplayName(u"en"_s, {}), u"N"_s);
    QVERIFY(MarketplaceApp::fromJson(parsed(R"({"metadata": [1, 2]})")).metadata.empty());
    // An empty array would also pass the empty() check above, so this one makes sure that metadata
    // of the wrong type is replaced by an object.
    QVERIFY(MarketplaceApp::fromJson(parsed(R"({"metadata": [1, 2]})")).metadata.is_object());
}

void TestMarketplaceRecords::derivedMembers()
{
    // An active subscription is enough to count as running, with no install_status present, and
    // the padding around "active" is ignored.
    const MarketplaceApp subscribed = MarketplaceApp::fromJson(parsed(
        R"({"subscription_status": " active ", "metadata": {
             "capabilities": [" chat ", "", 3, "vision"], "card_image_url": " https://x/c.png "}})"));
    QVERIFY(subscribed.isSubscribed());
    QVERIFY(subscribed.isRunning());
    QCOMPARE(subscribed.capabilities(), QStringList({u"chat"_s, u"vision"_s}));
    QCOMPARE(subscribed.cardImageUrl(), std::optional<QString>(u"https://x/c.png"_s));

    // The other way to be running: the install status alone, without a subscription. The paused
    // app below has neither, so it is not running.
    const MarketplaceApp running = MarketplaceApp::fromJson({{"install_status", "running"}});
    QVERIFY(!running.isSubscribed());
    QVERIFY(running.isRunning());
    const MarketplaceApp pausedApp = MarketplaceApp::fromJson(
        {{"install_status", "paused"}, {"subscription_status", "inactive"}});
    QVERIFY(!pausedApp.isRunning());
    QCOMPARE(pausedApp.privateApp, std::nullopt);
    // A private_app that is not an object is treated as absent, not as a deployment with default
    // values.
    QVERIFY(!MarketplaceApp::fromJson({{"private_app", "x"}}).privateApp.has_value());
    // Access flags that are not sent stay false, and the reason is kept as received, with its
    // leading space.
    const MarketplaceApp withAccess = MarketplaceApp::fromJson(
        parsed(R"({"private_app": {"access": {"installable": true, "reason": " coming_soon"}}})"));
    QVERIFY(withAccess.privateApp->access.installable);
    QVERIFY(!withAccess.privateApp->access.free);
    QCOMPARE(withAccess.privateApp->access.reason, u" coming_soon"_s);
}

// A model fits when its type equals the slot's, its name is in allowed_models unless that list is
// empty, and, for the "vision" capability, its input modalities include "image". Capabilities
// other than vision are not checked, so "tools" passes for a model that declares nothing.
void TestMarketplaceRecords::supports_data()
{
    QTest::addColumn<Json>("model");
    QTest::addColumn<Json>("slot");
    QTest::addColumn<bool>("expected");
    // The padded " image " is deliberate input: the "vision with image" row holds only if
    // modalities are trimmed before comparison.
    const Json vision = parsed(
        R"({"name": "v", "model_type": "chat", "provider_config": {"modalities": {"input": ["text", " image "]}}})");
    QTest::newRow("same type, any model") << vision << parsed(R"({"model_type": "text"})") << true;
    QTest::newRow("other type") << vision << parsed(R"({"model_type": "image"})") << false;
    QTest::newRow("allowed") << vision << parsed(R"({"allowed_models": ["v"]})") << true;
    QTest::newRow("not allowed") << vision << parsed(R"({"allowed_models": ["w"]})") << false;
    QTest::newRow("vision with image") << vision << parsed(R"({"capability": "vision"})") << true;
    // With no model_type on either side both default to "chat", so the missing image is what fails
    // this row. The padded " vision " must be trimmed, or it would pass as an unchecked capability
    // like "tools".
    QTest::newRow("vision without image")
        << parsed(R"({"name": "t", "provider_config": {"modalities": {"input": ["text"]}}})")
        << parsed(R"({"capability": " vision "})") << false;
    QTest::newRow("modalities not an object")
        << parsed(R"({"name": "t", "provider_config": {"modalities": ["image"]}})")
        << parsed(R"({"capability": "vision"})") << false;
    QTest::newRow("other capability")
        << parsed(R"({"name": "t"})") << parsed(R"({"capability": "tools"})") << true;
}

void TestMarketplaceRecords::supports()
{
    QFETCH(Json, model);
    QFETCH(Json, slot);
    QFETCH(bool, expected);
    QCOMPARE(
        MarketplaceRuntimeModel::fromJson(model).supports(MarketplaceModelSlot::fromJson(slot)),
        expected);
}

// An empty expected text means that the call has to throw. launch_url is used when it is a
// non-empty text, otherwise url takes its place.
void TestMarketplaceRecords::launchUri_data()
{
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("launch url")
        << parsed(R"({"launch_url": "https://a.example/x", "url": "https://b.example"})")
        << u"https://a.example/x"_s;
    QTest::newRow("empty launch url")
        << parsed(R"({"launch_url": "", "url": "https://b.example/y"})")
        << u"https://b.example/y"_s;
    QTest::newRow("launch url not a text")
        << parsed(R"({"launch_url": 4, "url": "https://b.example"})") << u"https://b.example"_s;
    // The choice between the two members comes before validation: a plain http launch_url is
    // rejected outright, even though url holds an acceptable https address.
    QTest::newRow("plain http launch url")
        << parsed(R"({"launch_url": "http://a.example", "url": "https://b.example"})") << QString();
    QTest::newRow("no host") << parsed(R"({"url": "https:///path"})") << QString();
    QTest::newRow("not a url") << parsed(R"({"url": "https://exa mple.com:x"})") << QString();
    QTest::newRow("url not a text") << parsed(R"({"url": ["https://b.example"]})") << QString();
    QTest::newRow("no body") << Json() << QString();
}

void TestMarketplaceRecords::launchUri()
{
    QFETCH(Json, body);
    QFETCH(QString, expected);
    // Failing bodies all have to give the same message with neither status code nor body attached.
    // QFAIL is reached only if the call returns normally, and a different exception type is not
    // caught here.
    if (expected.isEmpty()) {
        try {
            MarketplaceService::launchUri(body);
            QFAIL("no failure");
        } catch (const ApiRequestException &error) {
            QCOMPARE(error.message(), u"App launch URL was not returned"_s);
            QCOMPARE(error.statusCode(), std::nullopt);
            QCOMPARE(error.body(), std::nullopt);
        }
        // Without this return the call below would run again for a failing body and throw outside
        // the try block.
        return;
    }
    QCOMPARE(MarketplaceService::launchUri(body), QUrl(expected));
}

// Priority is cut to a whole number, held within 0 to 100 and split into bands of twenty, with at
// least one star. So 20 gives 1, 21 gives 2, and 80.9 becomes 80 and gives 4, where rounding up to
// 81 would give 5. Zero stars in a row stands for no rating at all.
void TestMarketplaceRecords::stars_data()
{
    QTest::addColumn<Json>("promotion");
    QTest::addColumn<int>("stars");
    QTest::addColumn<QString>("label");
    QTest::newRow("0") << parsed(R"({"featured": true, "priority": 0})") << 1 << QString();
    QTest::newRow("20") << parsed(R"({"featured": true, "priority": 20})") << 1 << QString();
    QTest::newRow("21") << parsed(R"({"enabled": true, "priority": 21})") << 2 << QString();
    QTest::newRow("41") << parsed(R"({"featured": true, "priority": 41})") << 3 << QString();
    QTest::newRow("80.9") << parsed(R"({"featured": true, "priority": 80.9})") << 4 << QString();
    QTest::newRow("100") << parsed(R"({"featured": true, "priority": 100})") << 5 << QString();
    QTest::newRow("-5") << parsed(R"({"featured": true, "priority": -5})") << 1 << QString();
    QTest::newRow("250") << parsed(R"({"featured": true, "priority": 250})") << 5 << QString();
    // A priority sent as text is not converted, unlike the amounts in numericTexts_data(), so "90"
    // earns the minimum of one star. The label is trimmed.
    QTest::newRow("text priority")
        << parsed(R"({"featured": true, "priority": "90", "label": " Editor's pick "})") << 1
        << u"Editor's pick"_s;
    // Either featured or enabled has to be the literal true; the text "true" and the number 1 do
    // not qualify.
    QTest::newRow("not featured") << parsed(R"({"featured": "true", "enabled": 1, "priority": 90})")
                                  << 0 << QString();
    QTest::newRow("not an object") << Json("featured") << 0 << QString();
}

void TestMarketplaceRecords::stars()
{
    QFETCH(Json, promotion);
    QFETCH(int, stars);
    QFETCH(QString, label);
    const auto rating =
        MarketplaceApp::fromJson({{"metadata", {{"promotion", promotion}}}}).promotionRating();
    if (stars == 0) {
        QCOMPARE(rating, std::nullopt);
        return;
    }
    QVERIFY(rating.has_value());
    QCOMPARE(rating->stars, stars);
    // Rows without a label expect an empty string, so an absent label is mapped to one before
    // comparing.
    QCOMPARE(rating->label.value_or(QString()), label);
}

// Localised metadata wins over known copy, which in turn wins over the server's own text. Setting
// catalog_copy_managed to true takes known copy out of that order.
void TestMarketplaceRecords::localisation_data()
{
    QTest::addColumn<Json>("entry");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected"); // name, summary, category, hero

    const Json known = parsed(R"({"slug": "ap-writer", "display_name": "Server name",
        "summary": "Server summary", "category": "Writing",
        "metadata": {"hero": " Server hero "}})");
    QTest::newRow("known copy, English")
        << known << u"en"_s
        << QStringList{u"Known Writer"_s, u"Known summary"_s, u"Writing"_s, u"Known hero"_s};
    QTest::newRow("known copy, Chinese")
        << known << u"zh"_s
        << QStringList{u"ZH-name"_s, u"ZH-summary"_s, u"Writing"_s, u"ZH-hero"_s};

    Json managed = known;
    managed["metadata"]["catalog_copy_managed"] = true;
    QTest::newRow("managed, English")
        << managed << u"en"_s
        << QStringList{u"Server name"_s, u"Server summary"_s, u"Writing"_s, u"Server hero"_s};
    // Managed entries show the server text even in Chinese when they carry no localised metadata,
    // although the table has a Chinese version.
    QTest::newRow("managed, Chinese")
        << managed << u"zh"_s
        << QStringList{u"Server name"_s, u"Server summary"_s, u"Writing"_s, u"Server hero"_s};
    Json managedText = known;
    managedText["metadata"]["catalog_copy_managed"] = "true";
    QTest::newRow("managed as a text is not managed")
        << managedText << u"en"_s
        << QStringList{u"Known Writer"_s, u"Known summary"_s, u"Writing"_s, u"Known hero"_s};

    const Json localized = parsed(R"({"slug": "writer", "display_name": "Server name",
        "summary": "Server summary", "category": "Writing",
        "metadata": {"display_name_i18n": {"zh": " ZH-local ", "en": "  "},
                     "summary_i18n": {"zh": "ZH-local summary"},
                     "category_i18n": {"zh": "ZH-cat", "en": 3}}})");
    // The hero here is the localised summary, not the table's "ZH-hero": without a localised or
    // server hero, a summary localised in the metadata goes ahead of the known hero.
    QTest::newRow("localised metadata, Chinese")
        << localized << u"zh"_s
        << QStringList{u"ZH-local"_s, u"ZH-local summary"_s, u"ZH-cat"_s, u"ZH-local summary"_s};
    // A blank localised name counts as absent, so the search moves on to known copy. The category
    // has no known copy, so its non-text English entry leads straight back to the server's
    // "Writing".
    QTest::newRow("blank localised name, English")
        << localized << u"en"_s
        << QStringList{u"Known Writer"_s, u"Known summary"_s, u"Writing"_s, u"Known hero"_s};

    // Removing one "ap-" leaves "ap-writer", which is not in the table; removing the prefix
    // repeatedly would wrongly find "writer". The numeric hero is ignored and the summary fills in
    // for it.
    const Json unknown = parsed(R"({"slug": "ap-ap-writer", "display_name": "Server name",
        "summary": "Server summary", "category": "", "metadata": {"hero": 5}})");
    QTest::newRow("one ap- removed only")
        << unknown << u"en"_s
        << QStringList{u"Server name"_s, u"Server summary"_s, QString(), u"Server summary"_s};
    const Json heroed = parsed(R"({"slug": "other", "summary": "S",
        "metadata": {"hero": " Hero ", "hero_i18n": {"zh": "ZH-hero-local"}}})");
    // The metadata has a Chinese hero only, so English falls back to the plain hero, trimmed.
    QTest::newRow("server hero") << heroed << u"en"_s
                                 << QStringList{QString(), u"S"_s, QString(), u"Hero"_s};
    QTest::newRow("localised hero")
        << heroed << u"zh"_s << QStringList{QString(), u"S"_s, QString(), u"ZH-hero-local"_s};
}

void TestMarketplaceRecords::localisation()
{
    QFETCH(Json, entry);
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    const MarketplaceApp app = MarketplaceApp::fromJson(entry);
    QCOMPARE(app.localizedDisplayName(language, kKnownTable), expected.at(0));
    QCOMPARE(app.localizedSummary(language, kKnownTable), expected.at(1));
    QCOMPARE(app.localizedCategory(language), expected.at(2));
    QCOMPARE(app.localizedHero(language, kKnownTable), expected.at(3));
}

// A language without its own copy, such as "fr", gets the English texts. The slug is case
// sensitive, and "ap-" is dropped only at the very start, so "xap-writer" finds nothing.
void TestMarketplaceRecords::knownCopyLookup()
{
    QVERIFY(MarketplaceKnownCopy::lookup(kKnownTable, u"writer"_s, u"fr"_s).has_value());
    QCOMPARE(MarketplaceKnownCopy::lookup(kKnownTable, u"writer"_s, u"fr"_s)->displayName,
             u"Known Writer"_s);
    QCOMPARE(MarketplaceKnownCopy::lookup(kKnownTable, u"Writer"_s, u"en"_s), std::nullopt);
    QCOMPARE(MarketplaceKnownCopy::lookup(kKnownTable, u"xap-writer"_s, u"en"_s), std::nullopt);
    QCOMPARE(MarketplaceKnownCopy::lookup({}, u"writer"_s, u"en"_s), std::nullopt);

    // The default language is QLocale()'s.
    const QLocale previous;
    // The default locale is shared by the whole process, which is why it was captured in previous
    // and is put back on the last line.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCOMPARE(MarketplaceApp::currentLanguageCode(), u"zh"_s);
    const MarketplaceApp app = MarketplaceApp::fromJson(
        parsed(R"({"display_name": "N", "metadata": {"display_name_i18n": {"zh": "Z"}}})"));
    QCOMPARE(app.localizedDisplayName(), u"Z"_s);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The same record now answers in English, so the language is looked up on each call and not
    // fixed when the JSON is read. With no English entry in the metadata, the plain display name
    // is used.
    QCOMPARE(app.localizedDisplayName(), u"N"_s);
    QLocale::setDefault(previous);
}

// An empty key must read as no key, so callers can rely on the optional alone; a real key loses
// its surrounding spaces.
void TestMarketplaceRecords::subscriptionWithEmptyKey()
{
    QCOMPARE(MarketplaceSubscriptionResult::fromJson(parsed(R"({"api_key": ""})")).apiKey,
             std::nullopt);
    QCOMPARE(MarketplaceSubscriptionResult::fromJson(parsed(R"({"api_key": " k "})")).apiKey,
             std::optional<QString>(u"k"_s));
}

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include after it
// is required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMarketplaceRecords)
#include "tst_marketplace_records.moc"
