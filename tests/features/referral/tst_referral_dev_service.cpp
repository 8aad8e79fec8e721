#include "referral_poster_image_tools.h"
#include "referral_poster_service_fixture.h"

#include "features/referral/poster/referral_poster_copy.h"
#include "features/referral/poster/referral_poster_export.h"
#include "features/referral/poster/referral_poster_export_data.h"

#include "support/dev_service_fixtures.h"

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

private:
    QPointF positionOf(const QList<ReferralPosterElement> &elements, const QString &id) const;

    std::unique_ptr<ReferralPosterServiceFixture> m_fixture;
    ReferralPosterDesign m_design;
};

void TestReferralDevService::init()
{
    m_fixture = std::make_unique<ReferralPosterServiceFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(QStringLiteral(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
    m_design = awaitTask(m_fixture->posters->loadPublishedDesign());
}

QPointF TestReferralDevService::positionOf(const QList<ReferralPosterElement> &elements,
                                           const QString &id) const
{
    for (const ReferralPosterElement &element : elements) {
        if (element.id == id)
            return {element.x, element.y};
    }
    return {-1, -1};
}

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
    QVERIFY(!note.content.zh.isEmpty() && note.content.zh != note.content.en);
    QCOMPARE(note.color, u"#fde68a"_s);

    const ReferralPosterElement badge = find(u"launch-badge"_s);
    QCOMPARE(badge.type, u"image"_s);
    QVERIFY(badge.assetUrl.startsWith(u"data:image/svg+xml;base64,"));
    const std::optional<QByteArray> svg =
        awaitTask(m_fixture->posters->loadAssetBytes(badge.assetUrl));
    QVERIFY(svg.has_value());
    QVERIFY(QImage::fromData(*svg, "SVG").size() == QSize(96, 96));
}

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
    const QByteArray png = awaitTask(generateReferralPosterPng(
        data, [&posters](QString url) { return posters.loadAssetBytes(url); }, m_design));
    ReferralPosterImageTools::writeShot(png, u"dev-service-"_s + language);
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.size(), QSize(1080, 1440));
    QCOMPARE(ReferralPosterImageTools::decodeQr(png), data.referralUrl);
    // The background image was fetched from the service.
    bool fetched = false;
    for (const RecordedRequest &request : m_fixture->service.requests())
        fetched = fetched || request.path == u"/files/referral/poster-background.png";
    QVERIFY(fetched);
}

QTEST_MAIN(TestReferralDevService)
#include "tst_referral_dev_service.moc"
