/*
 * Runs the poster export in-process and checks its output by sampling pixels and decoding the QR
 * code. A typical test takes the default design, changes a few fields, passes it through render()
 * with a coroutine that stands in for asset loading, and reads the PNG back. Other tests call
 * asset loading, SVG detection, file name cleaning and the save dialog directly. The tests build
 * their own design and data, so they do not depend on each other's order. The pixel coordinates
 * are worked out from the default design's layout, so moving its elements means recalculating them
 * here.
 */
#include "referral_poster_image_tools.h"

#include "features/referral/poster/default_referral_poster_design.h"
#include "features/referral/poster/referral_poster_asset.h"
#include "features/referral/poster/referral_poster_assets.h"
#include "features/referral/poster/referral_poster_design.h"
#include "features/referral/poster/referral_poster_exception.h"
#include "features/referral/poster/referral_poster_export.h"
#include "features/referral/poster/referral_poster_export_data.h"
#include "features/referral/poster/referral_vector_poster_asset.h"

#include "features/referral/texts/referral_texts.h"

#include "core/strings/app_strings_scope.h"

#include "support/await_task.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace ReferralPosterImageTools;

// A poster rendered to PNG as the page saves it, read back pixel by pixel and by a QR reader.
class TestReferralPosterExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its rows by name alone: X_data runs first and fills the table,
    // then X runs once per row. Renaming one of a pair without the other leaves the test without
    // its rows.
    void defaultPosterIsAValidPngOfTheCanvasSize_data();
    void defaultPosterIsAValidPngOfTheCanvasSize();
    void backgroundGradientRunsFromTopRightToBottomLeft();
    void qrCardAndPlateAreWhite();
    void offerBadgeOnlyWithAnOfferValue();
    void qrDecodesToTheLink_data();
    void qrDecodesToTheLink();
    void linkBeyondVersionFortyFailsTheExport();
    void translucentRotatedElementFadesWithItsBox();
    void imageElementWithoutItsAssetKeepsShadowAndBox();
    void eachAssetUrlIsLoadedOnce();
    void assetsLoadAtOnce();
    void paintingLeavesTheEventLoopRunning();
    void failedAndUndecodableAssetsLeaveTheRest();
    void svgDetection_data();
    void svgDetection();
    void svgWithALateMarkerIsMissing();
    void svgDropsImagesFromOutside();
    void safeFilename_data();
    void safeFilename();
    void cancelledDialogWritesNothing();
    void chosenLocationReceivesThePng();
    void saveDialogOffersPngInTheWindowsLanguage();
    void backgroundImageIsDrawnAtItsOpacity();
};

namespace {

// 59 characters, all ASCII, so its length in characters is also its length in bytes. The capacity
// tests below pad it and rely on that.
const QString kLink = u"https://kestrin.example/invite?code=AB12x&utm_source=poster"_s;

// The same data serves every poster test. The link stays the same in both languages, so a decoded
// code can be compared with kLink whichever copy was painted.
ReferralPosterExportData exportData(bool offer, const QString &language = u"en"_s)
{
    ReferralPosterExportData data;
    data.referralUrl = kLink;
    data.fileName = u"referral-AB12x-poster.png"_s;
    data.language = language;
    ReferralPosterCopy &copy = data.copy;
    const bool zh = language == u"zh";
    copy.eyebrow =
        zh ? u"KESTRIN \u00b7 AI \u5de5\u4f5c\u7a7a\u95f4"_s : u"KESTRIN \u00b7 AI workspace"_s;
    copy.headline = zh ? u"\u8ba9\u597d\u521b\u610f\uff0c\u66f4\u5feb\u53d8\u6210\u6210\u679c"_s
                       : u"IDEAS INTO IMPACT, FASTER"_s;
    copy.offerLabel = zh ? u"\u65b0\u7528\u6237\u4f18\u60e0"_s : u"NEW MEMBER OFFER"_s;
    // Without an offer the value is two spaces and not an empty string, so the tests also require
    // that a blank value counts as no offer.
    copy.offerValue = offer ? u"20%"_s : u"  "_s;
    copy.description = zh ? u"\u626b\u7801\u6ce8\u518c\u540e\uff0c\u9996\u6b21\u5145\u503c\u4eab"
                            u"\u53d7\u4f18\u60e0\u3002"_s
                          : u"Sign up by scanning and your first top-up gets the offer."_s;
    copy.callToAction =
        zh ? u"\u626b\u7801\u5f00\u542f KESTRIN"_s : u"Scan to start with KESTRIN"_s;
    copy.scanHint = zh ? u"\u6253\u5f00\u624b\u673a\u76f8\u673a\uff0c\u626b\u63cf\u4e8c\u7ef4\u7801"
                         u"\u7acb\u5373\u4f53\u9a8c"_s
                       : u"Open your camera and scan the code"_s;
    return data;
}

// The brand mark from the application's resources, nothing else.
QCoro::Task<std::optional<QByteArray>> brandOnly(QString url)
{
    // Any other URL gets nullopt, the answer for an asset that could not be had. A test that needs
    // another picture wraps this function and forwards the rest to it.
    if (url != ReferralPosterAssets::kBrandIconUrl)
        co_return std::nullopt;
    QFile file(u":/assets/brand/logo.svg"_s);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return file.readAll();
}

// The buffer writes straight into the array, so the bytes are there once save returns. PNG is
// lossless, so colours painted in a test can be compared by value after the round trip.
QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The default size of 40 × 40 is relied on by failedAndUndecodableAssetsLeaveTheRest, which
// compares it with the size of the decoded asset.
QByteArray solidPng(QColor colour, QSize size = QSize(40, 40))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return pngOf(image);
}

// Turns the asynchronous export into a plain call. An exception from the task comes out of
// awaitTask here, which linkBeyondVersionFortyFailsTheExport needs, and timers keep firing during
// the wait, which paintingLeavesTheEventLoopRunning counts on.
QByteArray render(const ReferralPosterExportData &data,
                  const ReferralPosterDesign &design,
                  ReferralPosterAssetLoader loader = brandOnly)
{
    return awaitTask(generateReferralPosterPng(data, std::move(loader), design));
}

// Returns the first element with this id, or null if there is none. The pointer leads into
// design.elements, so edits through it change the design, and it goes stale once the list is
// replaced or appended to. Callers that keep an element past such a change copy it first.
ReferralPosterElement *find(ReferralPosterDesign &design, const QString &id)
{
    for (ReferralPosterElement &element : design.elements) {
        if (element.id == id)
            return &element;
    }
    return nullptr;
}

// Compares channel by channel and leaves alpha out, so an expected colour can be written as plain
// 0xrrggbb. With a tolerance of 3, an expected red of 0x0f accepts 12 to 18.
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// QColor drops the alpha of a QRgb and name() gives lower case "#rrggbb", so the literals compared
// with it must be in lower case.
QString hex(QRgb colour)
{
    return QColor(colour).name();
}

} // namespace

void TestReferralPosterExport::defaultPosterIsAValidPngOfTheCanvasSize_data()
{
    QTest::addColumn<bool>("offer");
    QTest::addColumn<QString>("language");
    QTest::newRow("offer, English") << true << u"en"_s;
    QTest::newRow("offer, Chinese") << true << u"zh"_s;
    QTest::newRow("no offer, English") << false << u"en"_s;
    QTest::newRow("no offer, Chinese") << false << u"zh"_s;
}

void TestReferralPosterExport::defaultPosterIsAValidPngOfTheCanvasSize()
{
    QFETCH(bool, offer);
    QFETCH(QString, language);
    const QByteArray png = render(exportData(offer, language), defaultReferralPosterDesign());
    // Called ahead of the checks because a failing QVERIFY or QCOMPARE returns from the method at
    // once, and nothing after it would run.
    writeShot(png, u"default-%1-%2"_s.arg(offer ? u"offer"_s : u"no-offer"_s, language));
    QString report;
    QVERIFY2(pngcheckAccepts(png, &report), qPrintable(report));
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.size(), QSize(1080, 1440));
    QCOMPARE(decodeQr(png), kLink);
}

void TestReferralPosterExport::backgroundGradientRunsFromTopRightToBottomLeft()
{
    ReferralPosterDesign design = defaultReferralPosterDesign();
    // The glows would tint the sampled pixels, so the bare gradient is measured first.
    design.background.glow = false;
    const QImage image = QImage::fromData(render(exportData(true), design), "PNG");
    const QRgb topRight = image.pixel(image.width() - 1, 0);
    const QRgb bottomLeft = image.pixel(0, image.height() - 1);
    QVERIFY2(near(topRight, 0x0f172a, 3), qPrintable(hex(topRight)));
    QVERIFY2(near(bottomLeft, 0x701a75, 3), qPrintable(hex(bottomLeft)));
    // On the line through the centre across the gradient, the two colours mix half and half.
    const QRgb middle = image.pixel(1000, 1180);
    // (1000, 1180) is 460 right of and 460 below the centre (540, 720), so it lies on the diagonal
    // where a gradient running at 45 degrees is half way. It is also clear of the QR card, which
    // ends at x 860. The averages come to 63, 24 and 79, or #3f184f.
    QVERIFY2(near(middle, qRgb((0x0f + 0x70) / 2, (0x17 + 0x1a) / 2, (0x2a + 0x75) / 2), 6),
             qPrintable(hex(middle)));

    // With the glows, the top right is lit by the fuchsia one.
    const QImage glowing =
        QImage::fromData(render(exportData(true), defaultReferralPosterDesign()), "PNG");
    // The plain gradient is only about a tenth of the way along here, which gives a red near 25
    // and a blue near 50. The limits of 80 and 112 can therefore be passed only with light added
    // on top.
    const QRgb lit = glowing.pixel(930, 115);
    QVERIFY2(qRed(lit) > 0x50 && qBlue(lit) > 0x70, qPrintable(hex(lit)));
}

// The card spans x 220 to 860 and y 610 to 1250. Its top left corner curves around (268, 658) with
// radius 48, and (221, 611) is about 66 away from that point, so it lies outside the card though
// inside its bounding box.
void TestReferralPosterExport::qrCardAndPlateAreWhite()
{
    const QImage image =
        QImage::fromData(render(exportData(true), defaultReferralPosterDesign()), "PNG");
    // The card (220, 610, 640 × 640, radius 48): inside near its edge, and in the quiet margin.
    QCOMPARE(hex(image.pixel(230, 930)), u"#ffffff"_s);
    QCOMPARE(hex(image.pixel(275, 930)), u"#ffffff"_s);
    QCOMPARE(hex(image.pixel(540, 1240)), u"#ffffff"_s);
    // Its rounded corner lets the background through.
    QVERIFY(hex(image.pixel(221, 611)) != u"#ffffff"_s);
    // Below the card, its shadow darkens the background.
    ReferralPosterDesign flat = defaultReferralPosterDesign();
    // Only the shadow differs between the two renders. The background is a gradient with glows, so
    // there is no fixed colour to compare the shadowed pixel with.
    find(flat, u"qr-code"_s)->qr.shadow = false;
    const QImage unshadowed = QImage::fromData(render(exportData(true), flat), "PNG");
    // y 1262 is 12 pixels below the card's lower edge at 1250. A lower grey value is darker, and
    // the margin of 4 keeps rounding from passing as a shadow.
    QVERIFY(qGray(image.pixel(540, 1262)) < qGray(unshadowed.pixel(540, 1262)) - 4);
}

// The badge starts at (72, 236) and is 300 wide, so the bar is sampled at (100, 362) and the top
// border at (222, 236), half way along. Both points are read from a poster with the offer and one
// without.
void TestReferralPosterExport::offerBadgeOnlyWithAnOfferValue()
{
    // The accent bar: local x -126 to -118 of the 300 wide element at 72, centred on y 362.
    const QPoint bar(72 + 150 - 122, 236 + 126);
    const QImage withOffer =
        QImage::fromData(render(exportData(true), defaultReferralPosterDesign()), "PNG");
    QVERIFY2(near(withOffer.pixel(bar), 0xfde047, 2), qPrintable(hex(withOffer.pixel(bar))));
    const QImage withoutOffer =
        QImage::fromData(render(exportData(false), defaultReferralPosterDesign()), "PNG");
    // The tolerance is wide here because the check is negated: even a faded bar within 60 of the
    // yellow fails the test.
    QVERIFY(!near(withoutOffer.pixel(bar), 0xfde047, 60));
    // Nothing of the badge is left: its box's border at the top edge either.
    QVERIFY2(qGray(withOffer.pixel(222, 236)) > qGray(withoutOffer.pixel(222, 236)) + 40,
             qPrintable(hex(withOffer.pixel(222, 236)) + u' ' + hex(withoutOffer.pixel(222, 236))));
}

void TestReferralPosterExport::qrDecodesToTheLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("moduleStyle");
    QTest::addColumn<QString>("eyeStyle");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("customIcon");
    // A square canvas of that side with a large code; 0 the default, -1 the default without icon.
    QTest::addColumn<int>("canvas");

    // The three loops vary one part of the code at a time: module shape, eye shape, then error
    // correction. Level H is missing from the last loop because the rows before it use it.
    for (const QString &style : {u"square"_s, u"rounded"_s, u"dots"_s})
        QTest::addRow("modules %s", qPrintable(style))
            << kLink << style << u"square"_s << u"H"_s << false << 0;
    for (const QString &style : {u"rounded"_s, u"circle"_s})
        QTest::addRow("eyes %s", qPrintable(style))
            << kLink << u"square"_s << style << u"H"_s << false << 0;
    for (const QString &level : {u"M"_s, u"Q"_s})
        QTest::addRow("level %s", qPrintable(level))
            << kLink << u"dots"_s << u"circle"_s << level << false << 0;
    // The icon and its plate hide more modules than level L can restore, so it goes.
    QTest::newRow("level L without icon")
        << kLink << u"dots"_s << u"circle"_s << u"L"_s << false << -1;
    QTest::newRow("custom icon") << kLink << u"rounded"_s << u"circle"_s << u"H"_s << true << 0;
    // The link has Chinese characters in both path and query, and the decoded text must equal it
    // character for character, not in percent-encoded form.
    QTest::newRow("non-ASCII link") << u"https://kestrin.example/\u9080\u8bf7?\u7801=\u4e2d\u6587"_s
                                    << u"square"_s << u"square"_s << u"H"_s << false << 0;
    // Version 40 at "H" holds 1,273 bytes; this link needs version 39 or 40.
    QString nearCapacity = kLink + u"&pad="_s;
    // Starts at 64 characters, kLink's 59 and 5 for "&pad=", and grows by 4 a turn, so it stops at
    // exactly 1200. That leaves 73 bytes below the limit of 1,273.
    while (nearCapacity.size() < 1200)
        nearCapacity += u"x7Kq"_s;
    // A version 40 code is 177 modules wide. On the default 640 pixel card a module would get less
    // than 4 pixels; the 2200 pixel card of this canvas allows up to about 12.
    QTest::newRow("near capacity")
        << nearCapacity << u"square"_s << u"square"_s << u"H"_s << false << 2400;
}

void TestReferralPosterExport::qrDecodesToTheLink()
{
    QFETCH(QString, link);
    QFETCH(QString, moduleStyle);
    QFETCH(QString, eyeStyle);
    QFETCH(QString, level);
    QFETCH(bool, customIcon);
    QFETCH(int, canvas);

    ReferralPosterDesign design = defaultReferralPosterDesign();
    ReferralPosterElement *qr = find(design, u"qr-code"_s);
    if (canvas < 0)
        qr->qr.iconEnabled = false;
    if (canvas > 0) {
        // A code this dense needs room: a square canvas with the card filling most of it.
        design.width = canvas;
        design.height = canvas;
        // Leaves a margin of 100 on all four sides. The other elements keep their places; only the
        // code has to be readable in this row.
        qr->x = 100;
        qr->y = 100;
        qr->width = canvas - 200;
        qr->height = canvas - 200;
    }
    qr->qr.moduleStyle = moduleStyle;
    qr->qr.eyeStyle = eyeStyle;
    qr->qr.errorCorrectionLevel = level;
    QStringList loaded;
    if (customIcon) {
        qr->qr.iconSource = u"custom"_s;
        qr->qr.iconUrl = u"/files/custom-icon.png"_s;
        qr->qr.iconSize = 0.28;
    }
    ReferralPosterExportData data = exportData(true);
    data.referralUrl = link;
    const QByteArray red = solidPng(QColor(0xdc, 0x26, 0x26));
    // A lambda coroutine keeps its captures in the closure and not in its own frame, so the loader
    // has to outlive the loads it started. Capturing loaded by reference works because render
    // returns only after the task has ended.
    const QByteArray png =
        render(data, design, [&loaded, red](QString url) -> QCoro::Task<std::optional<QByteArray>> {
            loaded.append(url);
            if (url == u"/files/custom-icon.png")
                co_return red;
            co_return co_await brandOnly(url);
        });
    // The row's name becomes part of the picture's name, with spaces turned into hyphens: "modules
    // dots" gives "qr-modules-dots".
    writeShot(png, u"qr-%1"_s.arg(QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-')));
    QCOMPARE(decodeQr(png), link);
    if (customIcon) {
        QVERIFY(loaded.contains(u"/files/custom-icon.png"_s));
        // The red icon sits in the middle of the code.
        const QImage image = QImage::fromData(png, "PNG");
        // (540, 930) is the centre of the default card: 220 + 320 and 610 + 320. It holds because
        // the custom icon row leaves the canvas at 0; on a resized canvas the centre would be
        // elsewhere.
        QVERIFY(near(image.pixel(540, 930), 0xdc2626, 4));
    }
}

void TestReferralPosterExport::linkBeyondVersionFortyFailsTheExport()
{
    ReferralPosterExportData data = exportData(true);
    // 59 + 5 + 1300 makes 1,364 bytes, above the 1,273 that the largest code holds at level H.
    data.referralUrl = kLink + u"&pad="_s + QString(1300, u'x');
    bool failed = false;
    // Only the export's own exception type counts as the expected failure. Any other type is not
    // caught here and does not set the flag.
    try {
        render(data, defaultReferralPosterDesign());
    } catch (const ReferralPosterException &) {
        failed = true;
    }
    QVERIFY(failed);
}

void TestReferralPosterExport::translucentRotatedElementFadesWithItsBox()
{
    ReferralPosterDesign design = defaultReferralPosterDesign();
    // On plain black, the red channel of a pixel shows directly how opaque the red box is over it:
    // half of 255 gives 128.
    design.background.mode = u"solid"_s;
    design.background.color = u"#000000"_s;
    design.background.glow = false;
    ReferralPosterElement box = ReferralPosterElement::fallback(20);
    // Blank content in both languages leaves only the fill and the border to be painted, so no
    // text can cover the sampled pixels.
    box.content = {u""_s, u""_s};
    box.x = 100;
    box.y = 100;
    box.width = 300;
    box.height = 100;
    box.rotation = 90;
    box.opacity = 0.5;
    box.backgroundColor = u"#ff0000"_s;
    box.backgroundOpacity = 1;
    box.borderColor = u"#ff0000"_s;
    box.borderWidth = 4;
    // The right side is built first, so the QR element is copied out of the old list before the
    // assignment replaces it. The code stays in the design while the other default elements go.
    design.elements = {box, *find(design, u"qr-code"_s)};
    // The id is looked up again because the assignment above replaced the elements.
    find(design, u"qr-code"_s)->y = 700;
    const QImage image = QImage::fromData(render(exportData(true), design), "PNG");
    // Centre (250, 150); turned upright it covers x 200..300 and y 0..300.
    const QRgb inside = image.pixel(250, 20);
    QVERIFY2(std::abs(qRed(inside) - 128) <= 3 && qGreen(inside) == 0, qPrintable(hex(inside)));
    // The border fades as much as the fill: one layer, not two translucent coats.
    const QRgb border = image.pixel(201, 150);
    // x 201 is within the 4 pixel border that starts at x 200. Two separate coats at half opacity
    // would add up to three quarters, a red of about 191, well outside the tolerance.
    QVERIFY2(std::abs(qRed(border) - 128) <= 3, qPrintable(hex(border)));
    // Both points lie inside the box as it was before turning, x 100 to 400 and y 100 to 200, so
    // black here shows that the rotation was applied.
    QCOMPARE(hex(image.pixel(120, 150)), u"#000000"_s);
    QCOMPARE(hex(image.pixel(380, 150)), u"#000000"_s);
}

void TestReferralPosterExport::imageElementWithoutItsAssetKeepsShadowAndBox()
{
    ReferralPosterDesign design = defaultReferralPosterDesign();
    design.background.mode = u"solid"_s;
    design.background.color = u"#808080"_s;
    design.background.glow = false;
    ReferralPosterElement *logo = find(design, u"logo"_s);
    logo->assetUrl = u"/files/gone.png"_s;
    logo->backgroundColor = u"#00ff00"_s;
    logo->backgroundOpacity = 1;
    const QImage image =
        QImage::fromData(render(exportData(true),
                                design,
                                [](QString) -> QCoro::Task<std::optional<QByteArray>> {
                                    // The co_return after the throw is not reached, but its
                                    // presence makes the lambda a coroutine. The exception is then
                                    // stored in the task and appears when the task is awaited, not
                                    // at the moment the loader is called.
                                    throw std::runtime_error("404");
                                    co_return std::nullopt;
                                }),
                         "PNG");
    // The box (66, 58, 112 × 112) is filled; the shadow shows below it.
    QCOMPARE(hex(image.pixel(122, 114)), u"#00ff00"_s);
    // The box ends at y 170, so this point is 4 pixels below it. The background is 0x80, or 128,
    // and the shadow has to bring it under 120.
    QVERIFY(qGray(image.pixel(122, 174)) < 0x80 - 8);
    // And the QR code, whose brand icon failed too, still reads.
    QCOMPARE(decodeQr(pngOf(image)), kLink);
}

void TestReferralPosterExport::eachAssetUrlIsLoadedOnce()
{
    ReferralPosterDesign design = defaultReferralPosterDesign();
    design.background.imageUrl = u"/files/bg.png"_s;
    design.background.imageOpacity = 0;
    // Copied by value, so appending it does not depend on a pointer into the list that is about to
    // grow.
    ReferralPosterElement second = *find(design, u"logo"_s);
    second.id = u"logo-2"_s;
    second.role = u"custom"_s;
    second.visible = false;
    // The same URL as the background. With the logo and the QR icon sharing the brand mark, four
    // uses come down to two URLs.
    second.assetUrl = u"/files/bg.png"_s;
    design.elements.append(second);
    QStringList loaded;
    const QByteArray png = render(
        exportData(true), design, [&loaded](QString url) -> QCoro::Task<std::optional<QByteArray>> {
            loaded.append(url);
            if (url == u"/files/bg.png")
                co_return solidPng(Qt::red, QSize(1080, 1440));
            co_return co_await brandOnly(url);
        });
    // Sorted because the test does not fix the order in which loads start. The list from urls()
    // further down is compared unsorted, so there the order counts: the background comes first.
    loaded.sort();
    // The logo's brand mark is also the QR icon; the invisible element's asset still loads.
    QCOMPARE(loaded, (QStringList{u"/brand/icon.svg"_s, u"/files/bg.png"_s}));
    // An image at opacity 0 is loaded and not drawn.
    const QImage image = QImage::fromData(png, "PNG");
    // The background picture is solid red at the full canvas size, so it would show at this point
    // near the left edge if it were painted at all.
    QVERIFY(!near(image.pixel(10, 700), 0xff0000, 80));
    QCOMPARE(ReferralPosterAssets::urls(design.elements, design.background.imageUrl),
             (QStringList{u"/files/bg.png"_s, u"/brand/icon.svg"_s}));
}

void TestReferralPosterExport::assetsLoadAtOnce()
{
    ReferralPosterDesign design = defaultReferralPosterDesign();
    design.background.imageUrl = u"/files/a.png"_s;
    ReferralPosterElement image = *find(design, u"logo"_s);
    image.id = u"second"_s;
    image.role = u"custom"_s;
    image.assetUrl = u"/files/b.png"_s;
    design.elements.append(image);
    int inFlight = 0;
    int mostInFlight = 0;
    const ReferralPosterAssets::Bytes bytes = awaitTask(ReferralPosterAssets::load(
        design, [&inFlight, &mostInFlight](QString url) -> QCoro::Task<std::optional<QByteArray>> {
            // Counted before the first suspension. If the loads were awaited one after another,
            // each would leave before the next came in and the highest count would be 1.
            mostInFlight = std::max(mostInFlight, ++inFlight);
            // The timer is a local of the coroutine, so it lives in the frame and survives the
            // suspension. Its 20 ms hold the load open while the others start.
            QTimer answer;
            answer.setSingleShot(true);
            answer.start(20);
            co_await answer;
            --inFlight;
            if (url.startsWith(u"/files/"))
                co_return solidPng(Qt::green);
            co_return co_await brandOnly(url);
        }));
    // The three are the background, the second image and the brand mark, which the logo and the QR
    // icon share.
    QCOMPARE(mostInFlight, 3);
    QCOMPARE(qsizetype(bytes.size()), 3);
    for (const auto &[url, data] : bytes)
        QVERIFY2(data.has_value(), qPrintable(url));
}

void TestReferralPosterExport::paintingLeavesTheEventLoopRunning()
{
    ReferralPosterDesign design = defaultReferralPosterDesign();
    design.width = 4096;
    design.height = 4096;
    int ticks = 0;
    QTimer ticker;
    // Ten ticks at 5 ms need at least about 50 ms of running event loop. A QTimer does not make up
    // for timeouts missed while its thread is blocked, so a blocking export could not reach the
    // count afterwards.
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start();
    const QByteArray png = render(exportData(true), design);
    ticker.stop();
    QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(4096, 4096));
    // Painting and encoding 16 megapixels take far longer than a few ticks, which only run
    // because the work is on another thread.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
}

void TestReferralPosterExport::failedAndUndecodableAssetsLeaveTheRest()
{
    ReferralPosterDesign design = defaultReferralPosterDesign();
    ReferralPosterElement image = *find(design, u"logo"_s);
    image.role = u"custom"_s;
    const QStringList urls = {u"/files/throws.png"_s,
                              u"/files/empty.png"_s,
                              u"/files/garbage.png"_s,
                              u"/files/good.png"_s};
    // One element is reused as a template: append stores a copy, so changing id and URL in the
    // next turn leaves the earlier ones as they were.
    for (qsizetype i = 0; i < urls.size(); ++i) {
        image.id = u"image-%1"_s.arg(i);
        image.assetUrl = urls[i];
        design.elements.append(image);
    }
    const QByteArray good = solidPng(Qt::blue);
    const ReferralPosterAssets::Bytes bytes = awaitTask(ReferralPosterAssets::load(
        design, [good](QString url) -> QCoro::Task<std::optional<QByteArray>> {
            if (url == u"/files/throws.png")
                throw std::runtime_error("connection refused");
            if (url == u"/files/empty.png")
                co_return QByteArray();
            if (url == u"/files/garbage.png")
                co_return QByteArray("not an image at all");
            if (url == u"/files/good.png")
                co_return good;
            co_return co_await brandOnly(url);
        }));
    // Four test URLs and the brand mark. A failed load still keeps its entry, which is why at()
    // below finds the key and the value is what is empty.
    QCOMPARE(qsizetype(bytes.size()), 5);
    QVERIFY(!bytes.at(u"/files/throws.png"_s).has_value());
    // An answer of zero bytes is treated like a load that threw: both end up without a value.
    QVERIFY(!bytes.at(u"/files/empty.png"_s).has_value());
    const ReferralPosterAssets assets = ReferralPosterAssets::decode(bytes);
    QCOMPARE(assets.size(), 5);
    // contains() tells that the URL was asked for, find() whether there is a picture to draw. The
    // garbage bytes loaded well and failed only in decoding, so they pass the first and give null
    // for the second.
    QVERIFY(assets.contains(u"/files/garbage.png"_s));
    QVERIFY(assets.find(u"/files/garbage.png"_s) == nullptr);
    QVERIFY(assets.find(u"/files/throws.png"_s) == nullptr);
    QVERIFY(assets.find(u"/files/good.png"_s) != nullptr);
    QCOMPARE(assets.find(u"/files/good.png"_s)->size(), QSizeF(40, 40));
    QVERIFY(assets.find(u"/brand/icon.svg"_s) != nullptr);
}

void TestReferralPosterExport::svgDetection_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("svg");
    const QByteArray plain = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    // The content is a lone "x" here and in the next row, so the URL alone has to decide, whatever
    // the case of its letters.
    QTest::newRow("extension") << u"/files/Mark.SVG"_s << QByteArray("x") << true;
    QTest::newRow("data URI type")
        << u"data:IMAGE/SVG+XML;base64,AAAA"_s << QByteArray("x") << true;
    QTest::newRow("marker in the first bytes") << u"/files/mark"_s << plain << true;
    // Unlike the extension and the data URI type, the marker in the bytes is matched in lower case
    // only.
    QTest::newRow("marker in capitals") << u"/files/mark"_s << QByteArray("<SVG>") << false;
    // The declaration takes 21 bytes, the comment opener 4, the spaces 200 and the closer 3, so
    // "<svg" starts at offset 228, past the part that is searched.
    QByteArray late = "<?xml version=\"1.0\"?><!--" + QByteArray(200, ' ') + "--><svg/>";
    QTest::newRow("marker after byte 200") << u"/files/mark"_s << late << false;
    // 196 spaces and 4 bytes of marker make exactly 200, the last position that still counts.
    // Together with the row above, this pins the limit.
    QByteArray edge = QByteArray(196, ' ') + "<svg";
    QTest::newRow("marker ending at byte 200") << u"/files/mark"_s << edge << true;
    QTest::newRow("png") << u"/files/photo.png"_s << solidPng(Qt::red) << false;
}

void TestReferralPosterExport::svgDetection()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, svg);
    QCOMPARE(ReferralPosterAsset::isSvg(url, bytes), svg);
}

void TestReferralPosterExport::svgWithALateMarkerIsMissing()
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                           "<rect width=\"10\" height=\"10\"/></svg>";
    const auto early = ReferralPosterAsset::decode(u"/files/mark"_s, svg);
    QVERIFY(early != nullptr);
    QCOMPARE(early->size(), QSizeF(10, 10));
    // The marker now starts at offset 248. The same bytes are refused under a name without an
    // extension and accepted as "mark.svg", so only the detection differs, not the drawing itself.
    const QByteArray late = "<?xml version=\"1.0\"?><!--" + QByteArray(220, ' ') + "-->" + svg;
    QVERIFY(ReferralPosterAsset::decode(u"/files/mark"_s, late) == nullptr);
    QVERIFY(ReferralPosterAsset::decode(u"/files/mark.svg"_s, late) != nullptr);
}

void TestReferralPosterExport::svgDropsImagesFromOutside()
{
    const QByteArray svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"10\" height=\"10\"><image xlink:href=\"/etc/hostname\" width=\"10\" "
        "height=\"10\"/>"
        "<image href=\"data:image/png;base64,AAAA\" width=\"1\" height=\"1\"/>"
        "<rect width=\"4\" height=\"4\"/></svg>";
    // The image that refers to a path is removed, while the one carrying its data inline and the
    // rectangle stay. Both ways of writing the reference appear: xlink:href for the first, plain
    // href for the second.
    const QByteArray cleaned = ReferralVectorPosterAsset::withoutOutsideImages(svg);
    QVERIFY(!cleaned.contains("/etc/hostname"));
    QVERIFY(cleaned.contains("data:image/png;base64,AAAA"));
    QVERIFY2(cleaned.contains("rect"), cleaned.constData());
    QVERIFY(ReferralVectorPosterAsset::decode(svg) != nullptr);
}

void TestReferralPosterExport::safeFilename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("slashes and spaces")
        << u"referral-AB 12/x-poster.png"_s << u"referral-AB-12-x-poster.png"_s;
    // The literal holds two backslashes and then a run of seven reserved characters. Each run
    // becomes a single hyphen, and the missing extension is added at the end.
    QTest::newRow("reserved runs") << u"a\\\\b:*?\"<>|c"_s << u"a-b-c.png"_s;
    QTest::newRow("white space runs") << u"my \t\n poster"_s << u"my-poster.png"_s;
    // Hyphens are trimmed at the ends of the whole name, so the two before ".png" shrink to one
    // and that one stays.
    QTest::newRow("hyphen runs and ends") << u"--a---b--.png"_s << u"a-b-.png"_s;
    // Everything turns into hyphens and is then trimmed away, which leaves an empty name, so the
    // default name is used as in the next row.
    QTest::newRow("only reserved characters") << u" / : * "_s << u"referral-poster.png"_s;
    QTest::newRow("empty") << QString() << u"referral-poster.png"_s;
    QTest::newRow("capital extension kept") << u"Poster.PNG"_s << u"Poster.PNG"_s;
    QTest::newRow("no extension") << u"referral-code-poster"_s << u"referral-code-poster.png"_s;
    // A different extension is kept as part of the name and ".png" follows it, so the file does
    // not claim to be a JPEG.
    QTest::newRow("other extension") << u"poster.jpg"_s << u"poster.jpg.png"_s;
}

void TestReferralPosterExport::safeFilename()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(safeReferralPosterFilename(name), safe);
}

void TestReferralPosterExport::cancelledDialogWritesNothing()
{
    QTemporaryDir dir;
    QStringList asked;
    int loads = 0;
    // An ordinary function that passes on brandOnly's task, so a load is counted when it is asked
    // for. The default design needs one URL, shared by the logo and the QR icon, so a finished
    // render leaves the count at 1.
    const ReferralPosterAssetLoader counting = [&loads](QString url) {
        ++loads;
        return brandOnly(url);
    };
    ReferralPosterExportData data = exportData(true);
    data.fileName = u"referral-AB 12/x-poster.png"_s;
    const std::optional<QString> path = awaitTask(
        saveReferralPosterPng(data,
                              counting,
                              defaultReferralPosterDesign(),
                              [&asked](QString suggested) -> QCoro::Task<std::optional<QString>> {
                                  asked.append(suggested);
                                  co_return std::nullopt;
                              }));
    QVERIFY(!path.has_value());
    // Comparing the whole list checks two things: the dialog was asked exactly once, and it was
    // given the cleaned name and not the raw one with its space and slash.
    QCOMPARE(asked, QStringList{u"referral-AB-12-x-poster.png"_s});
    // Rendered before the dialog opened.
    QCOMPARE(loads, 1);
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestReferralPosterExport::chosenLocationReceivesThePng()
{
    QTemporaryDir dir;
    // The folder "nested" does not exist yet, so saving has to create it.
    const QString target = dir.filePath(u"nested/poster.png"_s);
    const std::optional<QString> path = awaitTask(saveReferralPosterPng(
        exportData(false),
        brandOnly,
        defaultReferralPosterDesign(),
        [target](QString) -> QCoro::Task<std::optional<QString>> { co_return target; }));
    QCOMPARE(path, std::optional<QString>(target));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    // These are the eight bytes every PNG starts with. The escape \x89 ends before the P because P
    // is not a hexadecimal digit.
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(1080, 1440));
    // The poster must be the only file in the folder, so a temporary file left beside it would
    // fail the test.
    QCOMPARE(QDir(dir.filePath(u"nested"_s)).entryList(QDir::Files), QStringList{u"poster.png"_s});
}

void TestReferralPosterExport::saveDialogOffersPngInTheWindowsLanguage()
{
    // A home of its own, so the pictures folder is known: the dialog starts there.
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(u"Pictures"_s));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // On Linux the pictures folder can be redirected by a settings file under this directory, so
    // setting HOME alone would not be enough to fix where the dialog starts.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u".config"_s)));
    // Runs on every way out, including a failing check that returns early. It is declared after
    // home, so the variables are put back before the temporary folder is removed. qgetenv gives an
    // empty array for an unset variable, hence the choice between unsetting and restoring.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    AppStringsScope scope(AppStrings::chinese());
    auto *window = new QWidget;
    scope.setChild(window);
    scope.show();
    // Not awaited yet: the task runs as far as opening the dialog and then hands control back, so
    // the test can inspect the dialog while the choice is still pending.
    QCoro::Task<std::optional<QString>> picking =
        referralPosterSaveDialog(window, false)(u"referral-AB12x-poster.png"_s);
    // A QPointer turns null by itself if the dialog is deleted, and it is also null when the
    // search finds nothing.
    QPointer<QFileDialog> dialog = scope.findChild<QFileDialog *>(u"referral-poster-save-dialog"_s);
    QVERIFY(dialog);
    const QString chinese = ReferralTexts(AppStrings::chinese()).posterPngFileType();
    // If both languages had the same text, the next check could not tell which one the dialog had
    // used.
    QVERIFY(chinese != ReferralTexts(AppStrings::english()).posterPngFileType());
    QCOMPARE(dialog->nameFilters(), QStringList{chinese + u" (*.png)"_s});
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->defaultSuffix(), u"png"_s);
    QCOMPARE(dialog->directory().absolutePath(), QDir(home.filePath(u"Pictures"_s)).absolutePath());
    // This is the object name of the name field in Qt's own file dialog, so the lookup depends on
    // the dialog being made of Qt widgets and not being the platform's native one.
    auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
    QVERIFY(edit);
    QCOMPARE(edit->text(), u"referral-AB12x-poster.png"_s);
    // The dialog has to be closed before the task is awaited, or the wait would have nothing to
    // end it. Rejecting it makes the task answer with no path.
    static_cast<QDialog *>(dialog.data())->reject();
    QCOMPARE(awaitTask(std::move(picking)), std::optional<QString>());
}

void TestReferralPosterExport::backgroundImageIsDrawnAtItsOpacity()
{
    ReferralPosterDesign design = defaultReferralPosterDesign();
    design.background.mode = u"solid"_s;
    design.background.color = u"#000000"_s;
    design.background.glow = false;
    design.background.imageUrl = u"/files/bg.png"_s;
    design.background.imageOpacity = 0.5;
    design.background.imageFit = u"cover"_s;
    // A square image, half red and half blue: "cover" crops its sides to the tall canvas.
    QImage halves(100, 100, QImage::Format_RGB32);
    halves.fill(Qt::red);
    // The painter is a temporary, destroyed at the end of this statement, so painting has finished
    // before the image is encoded on the next line.
    QPainter(&halves).fillRect(50, 0, 50, 100, Qt::blue);
    const QByteArray bg = pngOf(halves);
    const QImage image =
        QImage::fromData(render(exportData(true),
                                design,
                                [bg](QString url) -> QCoro::Task<std::optional<QByteArray>> {
                                    if (url == u"/files/bg.png")
                                        co_return bg;
                                    co_return co_await brandOnly(url);
                                }),
                         "PNG");
    // Covering 1080 × 1440 scales the square by 14.4 to 1440 × 1440 and cuts 180 from each side,
    // so red and blue still meet at x 540. The two points are 5 pixels in from either edge, clear
    // of the QR card. Half of 255 over black gives 128.
    const QRgb left = image.pixel(5, 700);
    const QRgb right = image.pixel(1074, 700);
    QVERIFY2(std::abs(qRed(left) - 128) <= 2 && qBlue(left) == 0, qPrintable(hex(left)));
    QVERIFY2(std::abs(qBlue(right) - 128) <= 2 && qRed(right) == 0, qPrintable(hex(right)));
}

// With Qt Widgets linked, this main creates a QApplication, which the save dialog test needs for
// its widgets. The include after it brings in the code moc generates, needed here because the
// Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_MAIN(TestReferralPosterExport)
#include "tst_referral_poster_export.moc"
