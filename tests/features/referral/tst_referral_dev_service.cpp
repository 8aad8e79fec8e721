/*
 * Loads the development service's fixtures into a fake service and runs the app's own poster and
 * referral code against them: the design is fetched, laid out, rendered to PNG and scanned, while
 * summaries and redemptions go through the API client. Qt Test calls init before each test and
 * data row, which rebuilds the fixture and reloads the design. The organization set on the session
 * picks the workspace the service answers for, so it has to be set before a call is started.
 */
#include "referral_poster_image_tools.h"
#include "referral_poster_service_fixture.h"

#include "features/referral/poster/referral_poster_copy.h"
#include "features/referral/poster/referral_poster_export.h"
#include "features/referral/poster/referral_poster_export_data.h"
#include "features/referral/poster/referral_poster_geometry.h"
#include "features/referral/poster/referral_poster_text.h"
#include "features/referral/poster/referral_poster_text_style.h"

#include "features/referral/referral_service.h"
#include "features/referral/texts/referral_texts.h"

#include "core/strings/app_strings.h"

#include "support/api_failure_of.h"
#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

#include <QSet>

#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

// The development service's published poster design, read and resolved as the app would.
class TestReferralDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void pitchColumnClosesUpWithoutAnOffer();
    void customTextAndDataUriImage();
    void backgroundImageIsServed();
    void publishedPosterRendersWithItsAssets_data();
    void publishedPosterRendersWithItsAssets();
    void publishedTextsFitTheirBoxes_data();
    void publishedTextsFitTheirBoxes();
    void personalWorkspaceShowsEveryState();
    void redemptionReplaysItsKeyThenHasNothingLeft();
    void otherWorkspaces_data();
    void otherWorkspaces();

private:
    QPointF positionOf(const QList<ReferralPosterElement> &elements, const QString &id) const;

    std::unique_ptr<ReferralPosterServiceFixture> m_fixture;
    ReferralPosterDesign m_design;
};

// The replies must be in place before the design is requested, since m_design comes over the fake
// service like any other response.
void TestReferralDevService::init()
{
    m_fixture = std::make_unique<ReferralPosterServiceFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
    m_design = awaitTask(m_fixture->posters->loadPublishedDesign());
}

// Gives (-1, -1) for an id that is not in the list, so a missing element fails the position
// comparison.
QPointF TestReferralDevService::positionOf(const QList<ReferralPosterElement> &elements,
                                           const QString &id) const
{
    for (const ReferralPosterElement &element : elements) {
        if (element.id == id)
            return {element.x, element.y};
    }
    return {-1, -1};
}

// An offer value of a single blank counts as no offer, and the items below move up into its place.
// With an offer the headline is at y 356, 140 below the column's first place at 216; without one
// it takes 216 itself. The description stays 152 below the headline in both cases: 508 - 356 and
// 368 - 216.
void TestReferralDevService::pitchColumnClosesUpWithoutAnOffer()
{
    QCOMPARE(m_design.layoutGroups.size(), 1);
    const ReferralPosterLayoutGroup &pitch = m_design.layoutGroups[0];
    QCOMPARE(pitch.direction, u"column"_s);
    QCOMPARE(pitch.children.size(), 3);

    ReferralPosterCopy copy;
    copy.offerValue = u"20%"_s;
    const QList<ReferralPosterElement> withOffer = m_design.resolvedElements(copy);
    QCOMPARE(positionOf(withOffer, u"offer"_s), QPointF(96, 216));
    QCOMPARE(positionOf(withOffer, u"headline"_s), QPointF(96, 356));
    QCOMPARE(positionOf(withOffer, u"description"_s), QPointF(96, 508));

    copy.offerValue = u" "_s;
    const QList<ReferralPosterElement> withoutOffer = m_design.resolvedElements(copy);
    QCOMPARE(positionOf(withoutOffer, u"headline"_s), QPointF(96, 216));
    QCOMPARE(positionOf(withoutOffer, u"description"_s), QPointF(96, 368));
}

void TestReferralDevService::customTextAndDataUriImage()
{
    const auto find = [this](const QString &id) {
        for (const ReferralPosterElement &element : m_design.elements) {
            if (element.id == id)
                return element;
        }
        return ReferralPosterElement();
    };
    const ReferralPosterElement note = find(u"demo-note"_s);
    QCOMPARE(note.role, u"custom"_s);
    QCOMPARE(note.content.en, u"A demo poster of the development service"_s);
    // Chinese content that merely repeated the English would hide a missing translation, so the
    // two must differ.
    QVERIFY(!note.content.zh.isEmpty() && note.content.zh != note.content.en);
    QCOMPARE(note.color, u"#fde68a"_s);

    const ReferralPosterElement badge = find(u"launch-badge"_s);
    QCOMPARE(badge.type, u"image"_s);
    QVERIFY(badge.assetUrl.startsWith(u"data:image/svg+xml;base64,"));
    // The badge carries its image in the URL itself, and the same loader that fetches files has to
    // decode it. Reading the result as SVG needs Qt's SVG image plugin at run time.
    const std::optional<QByteArray> svg =
        awaitTask(m_fixture->posters->loadAssetBytes(badge.assetUrl));
    QVERIFY(svg.has_value());
    QVERIFY(QImage::fromData(*svg, "SVG").size() == QSize(96, 96));
}

// The design names the image by a path alone, so the loader has to resolve it against the
// service's base address. At 540 by 720 the image is half the exported poster's 1080 by 1440 each
// way, which keeps the same shape.
void TestReferralDevService::backgroundImageIsServed()
{
    QCOMPARE(m_design.background.imageUrl, u"/files/referral/poster-background.png"_s);
    const std::optional<QByteArray> png =
        awaitTask(m_fixture->posters->loadAssetBytes(m_design.background.imageUrl));
    QVERIFY(png.has_value());
    const QImage image = QImage::fromData(*png, "PNG");
    QCOMPARE(image.size(), QSize(540, 720));
}

void TestReferralDevService::publishedPosterRendersWithItsAssets_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("offer");
    // The two rows cover both languages and both offer states; the crossed pairs are not run.
    QTest::newRow("English with an offer") << u"en"_s << true;
    QTest::newRow("Chinese without an offer") << u"zh"_s << false;
}

void TestReferralDevService::publishedPosterRendersWithItsAssets()
{
    QFETCH(QString, language);
    QFETCH(bool, offer);
    ReferralPosterExportData data;
    data.referralUrl = u"http://127.0.0.1:8787/r/DEMO-42"_s;
    data.language = language;
    data.copy.eyebrow = u"KESTRIN \u00b7 AI workspace"_s;
    data.copy.headline = u"IDEAS INTO IMPACT, FASTER"_s;
    data.copy.offerLabel = u"NEW MEMBERS"_s;
    data.copy.offerValue = offer ? u"20%"_s : QString();
    data.copy.description = u"Sign up by scanning; the offer applies to your first top-up."_s;
    data.copy.callToAction = u"Scan to start with KESTRIN"_s;
    data.copy.scanHint = u"Open your camera and scan the code"_s;
    ReferralPosterService &posters = *m_fixture->posters;
    // The lambda holds a reference to the service, which lives in the fixture. The task is awaited
    // within this same statement, so the reference stays valid for the whole export.
    const QByteArray png = awaitTask(generateReferralPosterPng(
        data, [&posters](QString url) { return posters.loadAssetBytes(url); }, m_design));
    ReferralPosterImageTools::writeShot(png, u"dev-service-"_s + language);
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.size(), QSize(1080, 1440));
    // The scan reads the finished picture and returns every symbol found, so equality shows both
    // that the code is legible and that no other is picked up. zbarimg has to be installed, or the
    // text comes back empty.
    QCOMPARE(ReferralPosterImageTools::decodeQr(png), data.referralUrl);
    // The background image was fetched from the service.
    bool fetched = false;
    // A poster without its background could still have the right size and a readable code, so the
    // recorded requests are searched for the image's path.
    for (const RecordedRequest &request : m_fixture->service.requests())
        fetched = fetched || request.path == u"/files/referral/poster-background.png";
    QVERIFY(fetched);
}

// Sets up a Qt application object, which font metrics and the fixture's queued clock calls need.
QTEST_MAIN(TestReferralDevService)
void TestReferralDevService::publishedTextsFitTheirBoxes_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("English") << false;
    QTest::newRow("Chinese") << true;
}

// The page's own poster texts fit the published design's boxes whole, in the fonts found here.
void TestReferralDevService::publishedTextsFitTheirBoxes()
{
    QFETCH(bool, chinese);
    const ReferralTexts texts(chinese ? AppStrings::chinese() : AppStrings::english());
    const QString language = chinese ? u"zh"_s : u"en"_s;
    ReferralPosterCopy copy;
    copy.eyebrow = texts.posterEyebrow();
    copy.headline = texts.posterHeadline();
    copy.offerLabel = texts.posterOfferLabel();
    copy.offerValue = u"12.5%"_s;
    copy.description = texts.posterDescription();
    copy.callToAction = texts.posterCallToAction();
    copy.scanHint = texts.posterScanHint();
    const QString url = u"http://127.0.0.1:48731/r/DEMO-42"_s;
    using namespace ReferralPosterGeometry;
    int checked = 0;
    for (const ReferralPosterElement &element : m_design.resolvedElements(copy)) {
        if (!element.isDisplayed(copy))
            continue;
        const QString content = element.resolvedContent(copy, language, url);
        QStringList lines;
        if (element.type == u"text") {
            const QRectF box = contentBox(element);
            const ReferralPosterTextStyle style = ReferralPosterTextStyle::of(element, box);
            for (const ReferralPosterText::Line &line : ReferralPosterText::layoutBlock(
                     content, style, box, element.textAlign, textMaxLines(element)))
                lines.append(line.text);
        } else if (element.type == u"offer") {
            // Just the horizontal arrangement is measured below; another layout stops the test
            // here rather than being checked with the wrong boxes.
            QVERIFY(element.offer.layout == u"horizontal");
            // The offer's content is one string, with the label before the line break and the
            // value after it.
            const QStringList parts = content.split(u'\n');
            ReferralPosterTextStyle label;
            label.font = ReferralPosterTextStyle::fontFor(element.fontFamily,
                                                          element.offer.labelFontSize,
                                                          element.offer.labelFontWeight,
                                                          element.offer.labelLetterSpacing);
            // The label's line is 1.15 times its font size, so a size of 20 gives 23, while the
            // value's line is as tall as its font size.
            label.lineHeight = element.offer.labelFontSize * 1.15;
            const QRectF box = offerAccent(element).content;
            ReferralPosterTextStyle value = ReferralPosterTextStyle::of(element, box);
            value.lineHeight = element.fontSize;
            // Placement takes both measured sizes, so measuring comes first. The alignment is
            // handed over here, and the parts are then set from the left within the boxes it
            // returns.
            const OfferLines placed =
                horizontalOffer(box,
                                element.textAlign,
                                element.offer,
                                ReferralPosterText::singleLineSize(parts.first(), label),
                                ReferralPosterText::singleLineSize(parts.last(), value));
            lines
                << ReferralPosterText::singleLine(parts.first(), label, placed.label, u"left").text
                << ReferralPosterText::singleLine(parts.last(), value, placed.value, u"left").text;
        }
        // Shortened text ends in an ellipsis, so one at the end of a line means the box was too
        // small. A source text that itself ended that way would fail too.
        for (const QString &line : lines) {
            QVERIFY2(!line.endsWith(u'\u2026'), qPrintable(element.id + u": "_s + line));
            ++checked;
        }
    }
    // Guards against passing with little or nothing checked, as an empty design would allow. The
    // offer alone adds two lines.
    QVERIFY(checked >= 8);
}

// Reads all three pages of 45 invites, 20 to a page, so the last holds 45 - 40 = 5. The program,
// points and cap checks repeat on each page because every reply is a full summary and not just a
// list of invites.
void TestReferralDevService::personalWorkspaceShowsEveryState()
{
    m_fixture->session.currentOrg = u"personal-u1"_s;
    ReferralService referrals(*m_fixture->client, m_fixture->clock);
    QSet<QString> statuses;
    QList<qsizetype> sizes;
    for (int page = 1; page <= 3; ++page) {
        const ReferralSummary summary = awaitTask(referrals.loadSummary(page));
        QCOMPARE(summary.referralUrl, u"https://kestrin.invalid/invite/DEMO-2026"_s);
        QCOMPARE(summary.program.referredOffer.value, 12.5);
        QCOMPARE(summary.program.referrerReward.value, 7.25);
        QVERIFY(summary.points.available > 0);
        QCOMPARE(summary.cap.usedCredits(), 1250);
        QCOMPARE(summary.cap.limitCredits(), std::optional<qint64>(5000));
        QVERIFY(!summary.cap.isReached);
        QCOMPARE(summary.invitesPagination->total, 45);
        QCOMPARE(summary.invitesPagination->totalPages, 3);
        sizes.append(summary.invites.size());
        // A pending reward worth less than one point is counted here as processing, so the set
        // tells the two cases of reward_pending apart.
        for (const ReferralInviteSummary &invite : summary.invites)
            statuses.insert(invite.totalPoints() < 1 && invite.status == u"reward_pending"
                                ? u"processing"_s
                                : invite.status);
    }
    QCOMPARE(sizes, (QList<qsizetype>{20, 20, 5}));
    // Comparing sets fails both for a listed state that no invite has and for an invite whose
    // state is not listed.
    QCOMPARE(statuses,
             (QSet<QString>{u"signed_up"_s,
                            u"checkout_started"_s,
                            u"reward_pending"_s,
                            u"processing"_s,
                            u"rewarded"_s,
                            u"refunded"_s,
                            u"rejected"_s,
                            u"under_review"_s}));
}

// The first key redeems 1500 points, and sending it again gets the same redemption back marked
// idempotent. A new key then finds nothing to take and gets 409. The closing summary confirms a
// single deduction: lifetime redeemed is 4200 + 1500 = 5700, where a double one would give 7200.
void TestReferralDevService::redemptionReplaysItsKeyThenHasNothingLeft()
{
    // A workspace of its own: the service keeps its ledgers for the life of the process.
    m_fixture->session.currentOrg = u"org-redeem-check"_s;
    // Posts straight through the client, so the test picks the key itself and can read the raw
    // idempotent flag.
    const auto redeem = [this](qint64 points, const QString &key) {
        ApiCallOptions options;
        options.data = Json{{"points", points}};
        options.headers = HttpHeaders{{u"idempotency-key"_s, key}};
        return m_fixture->client->post(u"/api/referral/redeem"_s, std::move(options));
    };
    const HttpResponse first = awaitTask(redeem(1500, u"key-1"_s));
    QCOMPARE(first.json()["redemption"]["points"].get<qint64>(), 1500);
    QCOMPARE(first.json()["redemption"]["idempotent"].get<bool>(), false);
    const HttpResponse again = awaitTask(redeem(1500, u"key-1"_s));
    QCOMPARE(again.json()["redemption"]["points"].get<qint64>(), 1500);
    QCOMPARE(again.json()["redemption"]["idempotent"].get<bool>(), true);
    const ApiRequestException empty = apiFailureOf(redeem(1500, u"key-2"_s));
    QCOMPARE(empty.statusCode(), std::optional(409));
    QCOMPARE(ReferralService::payloadErrorCode(empty.body()),
             std::optional(u"referral_redeem_no_available_points"_s));
    ReferralService referrals(*m_fixture->client, m_fixture->clock);
    const ReferralSummary summary = awaitTask(referrals.loadSummary());
    QCOMPARE(summary.points.available, 0);
    QCOMPARE(summary.points.lifetimeRedeemed, 4200 + 1500);
}

// A member can read the summary but not redeem, while the team workspace has no referral program,
// so both calls answer 404.
void TestReferralDevService::otherWorkspaces_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<int>("summaryStatus");
    QTest::addColumn<int>("redeemStatus");
    QTest::addColumn<QString>("code");
    QTest::newRow("member") << u"org-harbor-studio"_s << 200 << 403
                            << u"referral_redeem_admin_required"_s;
    QTest::newRow("team") << u"org-kestrel-team"_s << 404 << 404
                          << u"referral_program_unavailable"_s;
}

void TestReferralDevService::otherWorkspaces()
{
    QFETCH(QString, org);
    QFETCH(int, summaryStatus);
    QFETCH(int, redeemStatus);
    QFETCH(QString, code);
    m_fixture->session.currentOrg = org;
    ReferralService referrals(*m_fixture->client, m_fixture->clock);
    if (summaryStatus == 200) {
        const ReferralSummary summary = awaitTask(referrals.loadSummary());
        // Points are available here, so the refusal that follows comes from the role and not from
        // an empty balance.
        QVERIFY(summary.points.available > 0);
        QVERIFY(!summary.invites.isEmpty());
    } else {
        const ApiRequestException error = apiFailureOf(referrals.loadSummary());
        QCOMPARE(error.statusCode(), std::optional(summaryStatus));
    }
    const ApiRequestException error = apiFailureOf(referrals.redeemAvailablePoints(10, u"c"_s));
    QCOMPARE(error.statusCode(), std::optional(redeemStatus));
    QCOMPARE(ReferralService::payloadErrorCode(error.body()), std::optional(code));
}

#include "tst_referral_dev_service.moc"
