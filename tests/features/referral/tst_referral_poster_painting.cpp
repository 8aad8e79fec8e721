/*
 * Pins down poster layout and painting by comparing them with numbers worked out by hand. Many
 * tests come as a pair: one slot fills a table of rows, and its partner fetches the columns by
 * name and checks a single row. Geometry and text layout are compared directly, within small
 * tolerances, while the QR module, gradient text and shadow tests paint into a QImage and read
 * pixels back. Elements come either from the default design, copied before a test changes them, or
 * from a plain fallback element. Expected text positions follow from font size times line height,
 * so they hold whichever font is installed.
 */
#include "features/referral/poster/default_referral_poster_design.h"
#include "features/referral/poster/referral_poster_drawing.h"
#include "features/referral/poster/referral_poster_element.h"
#include "features/referral/poster/referral_poster_geometry.h"
#include "features/referral/poster/referral_poster_qr_painter.h"
#include "features/referral/poster/referral_poster_shadow.h"
#include "features/referral/poster/referral_poster_text.h"
#include "features/referral/poster/referral_poster_text_style.h"

#include "platform/qr/qr_code.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

using namespace Qt::StringLiterals;
using namespace ReferralPosterGeometry;

// The numbers behind a painted poster element: colours, gradients, weights, the offer badge's
// and the QR code's geometry, and how text is broken into lines.
class TestReferralPosterPainting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots through the meta-object and pairs a table with its test by the
    // _data suffix. Renaming one without the other leaves the test with no rows to fetch from.
    void posterColor_data();
    void posterColor();
    void fontWeight_data();
    void fontWeight();
    void linearGradient_data();
    void linearGradient();
    void roundedRectRadiusIsClamped();
    void fit_data();
    void fit();
    void defaultOfferGeometry();
    void offerAccentPositions_data();
    void offerAccentPositions();
    void spaceBetweenIgnoresVerticalAlign();
    void horizontalOffer_data();
    void horizontalOffer();
    void qrGeometry_data();
    void qrGeometry();
    void squareModulesJoinWithoutSeams();
    void eyeStyles_data();
    void eyeStyles();
    void textLineLimit_data();
    void textLineLimit();
    void textLinesStepByTheLineHeight();
    void textAlignment_data();
    void textAlignment();
    void singleLineIsCutToItsWidth();
    void fontFamiliesByName_data();
    void fontFamiliesByName();
    void serifChineseUsesACjkSerif();
    void gradientTextChangesColourAcrossTheBox();
    void shadowIsSoftAndTinted();
};

namespace {

// Looks an element up by id in the default design. The reference points into one design shared by
// the whole run, so tests that change an element take a copy first. An unknown id yields a
// default-built element, which then shows up as wrong numbers rather than as a dangling reference.
const ReferralPosterElement &defaultElement(const QString &id)
{
    // Static, because the returned reference has to outlive the call.
    static const ReferralPosterDesign design = defaultReferralPosterDesign();
    for (const ReferralPosterElement &element : design.elements) {
        if (element.id == id)
            return element;
    }
    static const ReferralPosterElement none;
    return none;
}

// Compares two rectangles edge by edge with an absolute tolerance. Products such as 0.65 × 252 are
// not exact in floating point, and a relative comparison is no use for edges that lie at or near
// 0.
bool fuzzy(const QRectF &actual, const QRectF &expected)
{
    const double e = 1e-6;
    return std::abs(actual.left() - expected.left()) < e &&
           std::abs(actual.top() - expected.top()) < e &&
           std::abs(actual.width() - expected.width()) < e &&
           std::abs(actual.height() - expected.height()) < e;
}

// Formats a rectangle for failure messages, so that a failed fuzzy() check shows the actual
// numbers.
QString text(const QRectF &rect)
{
    return u"(%1, %2, %3 x %4)"_s.arg(rect.left())
        .arg(rect.top())
        .arg(rect.width())
        .arg(rect.height());
}

// Builds a style from the fallback element with only the size and line height set. Its callers
// check layout and not paint, so an empty rectangle goes where the gradient test passes its text
// box.
ReferralPosterTextStyle plainStyle(double size, double lineHeight)
{
    ReferralPosterElement element = ReferralPosterElement::fallback(0);
    element.fontSize = size;
    element.lineHeight = lineHeight;
    return ReferralPosterTextStyle::of(element, QRectF());
}

} // namespace

void TestReferralPosterPainting::posterColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("colour");
    // The digits after the first hash are read as one hexadecimal number, of which the low 24 bits
    // become the colour; alpha is forced to ff.
    QTest::newRow("lower case") << u"#0f172a"_s << QRgb(0xff0f172a);
    QTest::newRow("upper case") << u"#FDE047"_s << QRgb(0xfffde047);
    // Not the CSS shorthand for white: fff is the number 0x000fff, a strong blue.
    QTest::newRow("short number") << u"#fff"_s << QRgb(0xff000fff);
    // 0x80ff0000 loses its top byte, so the leading 80 does not act as an alpha value and the
    // result is opaque red.
    QTest::newRow("longer number keeps the low 24 bits") << u"#80ff0000"_s << QRgb(0xffff0000);
    QTest::newRow("after the first hash") << u"colour #00ff00"_s << QRgb(0xff00ff00);
    // Text that gives no number, whether for lack of digits or of a hash, falls back to opaque
    // white.
    QTest::newRow("no hexadecimal digits") << u"#zzz"_s << QRgb(0xffffffff);
    QTest::newRow("hash alone") << u"#"_s << QRgb(0xffffffff);
    QTest::newRow("empty") << QString() << QRgb(0xffffffff);
    QTest::newRow("name") << u"red"_s << QRgb(0xffffffff);
}

void TestReferralPosterPainting::posterColor()
{
    // This local hides the text() helper for the rest of the function.
    QFETCH(QString, text);
    QFETCH(QRgb, colour);
    QCOMPARE(ReferralPosterDrawing::color(text).rgba(), colour);
}

void TestReferralPosterPainting::fontWeight_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<int>("expected");
    // Weights go to the nearest hundred with halves rounded up, then into 100 to 900. The 250 row
    // matters because rounding halves to even would give 200. 20 rounds to 0 and is raised to 100;
    // 1260 rounds to 1300 and is lowered to 900.
    QTest::newRow("150") << 150.0 << 200;
    QTest::newRow("250") << 250.0 << 300;
    QTest::newRow("849") << 849.0 << 800;
    QTest::newRow("700") << 700.0 << 700;
    QTest::newRow("below the range") << 20.0 << 100;
    QTest::newRow("above the range") << 1260.0 << 900;
}

void TestReferralPosterPainting::fontWeight()
{
    QFETCH(double, weight);
    QFETCH(int, expected);
    QCOMPARE(ReferralPosterDrawing::fontWeight(weight), expected);
    // The font has to carry the same rounded weight, so that fontFor() cannot drift from the
    // drawing helper.
    const QFont font = ReferralPosterTextStyle::fontFor(u"sans"_s, 20, weight, 0);
    QCOMPARE(int(font.weight()), expected);
}

void TestReferralPosterPainting::linearGradient_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    // Angles turn clockwise from rightwards, because y grows downwards. The line runs through the
    // centre of the box and reaches (width × |cos| + height × |sin|) / 2 each way: 100 for this
    // row and 50 for the next.
    QTest::newRow("0: left to right")
        << QRectF(0, 0, 200, 100) << 0.0 << QPointF(0, 50) << QPointF(200, 50);
    QTest::newRow("90: top to bottom")
        << QRectF(0, 0, 200, 100) << 90.0 << QPointF(100, 0) << QPointF(100, 100);
    // half = (1080 + 1440) × √½ / 2 ≈ 890.95, along (−√½, √½) from the centre (540, 720).
    QTest::newRow("135: top right to bottom left")
        << QRectF(0, 0, 1080, 1440) << 135.0 << QPointF(1170, 90) << QPointF(-90, 1350);
}

void TestReferralPosterPainting::linearGradient()
{
    QFETCH(QRectF, rect);
    QFETCH(double, angle);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    const QLinearGradient gradient =
        ReferralPosterDrawing::linearGradient(rect, Qt::red, Qt::blue, angle);
    // The end points come from sines and cosines, which do not give exact zeros at 90 degrees, so
    // they are compared by distance.
    QVERIFY2((gradient.start() - start).manhattanLength() < 1e-6,
             qPrintable(u"%1, %2"_s.arg(gradient.start().x()).arg(gradient.start().y())));
    QVERIFY((gradient.finalStop() - end).manhattanLength() < 1e-6);
    QCOMPARE(gradient.stops().first().second, QColor(Qt::red));
    QCOMPARE(gradient.stops().last().second, QColor(Qt::blue));
    QCOMPARE(gradient.spread(), QGradient::PadSpread);
}

void TestReferralPosterPainting::roundedRectRadiusIsClamped()
{
    const QRectF rect(0, 0, 100, 40);
    const QPainterPath pill = ReferralPosterDrawing::roundedRectPath(rect, 500);
    // Clamped to 20: the ends are half circles, the corner is outside.
    QVERIFY(!pill.contains(QPointF(1, 1)));
    // The top edge at x = 20 is where the two corner arcs meet the straight side, so a point just
    // below it is inside.
    QVERIFY(pill.contains(QPointF(20, 1.5)));
    // (4, 4) is about 22.6 from the arc centre (20, 20), outside a radius of 20. A radius below
    // about 13.6 would take it in, so this rules out a clamp that cuts too far.
    QVERIFY(!pill.contains(QPointF(4, 4)));
    // A negative radius counts as 0 and leaves sharp corners, so even (0.5, 0.5) is inside.
    const QPainterPath square = ReferralPosterDrawing::roundedRectPath(rect, -5);
    QVERIFY(square.contains(QPointF(0.5, 0.5)));
    QCOMPARE(square.boundingRect(), rect);
}

void TestReferralPosterPainting::fit_data()
{
    QTest::addColumn<QSizeF>("source");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QRectF>("sourcePart");
    QTest::addColumn<QRectF>("destinationPart");
    const QRectF box(10, 20, 200, 100);
    // Contain takes the smaller scale, min(200/50, 100/100) = 1, and centres the result: x = 10 +
    // (200 - 50) / 2 = 85.
    QTest::newRow("contain, tall")
        << QSizeF(50, 100) << u"contain"_s << QRectF(0, 0, 50, 100) << QRectF(85, 20, 50, 100);
    // Cover takes the larger scale, 4, and crops the source instead: only 100 / 4 = 25 of its 100
    // rows fit, starting at (100 - 25) / 2 = 37.5.
    QTest::newRow("cover, tall") << QSizeF(50, 100) << u"cover"_s << QRectF(0, 37.5, 50, 25) << box;
    QTest::newRow("other text contains")
        << QSizeF(400, 100) << u"fill"_s << QRectF(0, 0, 400, 100) << QRectF(10, 45, 200, 50);
}

void TestReferralPosterPainting::fit()
{
    QFETCH(QSizeF, source);
    QFETCH(QString, mode);
    QFETCH(QRectF, sourcePart);
    QFETCH(QRectF, destinationPart);
    // The box has to stay the same as the one in fit_data(), from which the expected destinations
    // are worked out.
    const auto rects = ReferralPosterDrawing::fit(source, QRectF(10, 20, 200, 100), mode);
    QVERIFY2(fuzzy(rects.source, sourcePart), qPrintable(text(rects.source)));
    QVERIFY2(fuzzy(rects.destination, destinationPart), qPrintable(text(rects.destination)));
}

void TestReferralPosterPainting::defaultOfferGeometry()
{
    const ReferralPosterElement &offer = defaultElement(u"offer"_s);
    QCOMPARE(offer.width, 300.0);
    // The offer is 300 × 252 around the origin. The bar sits 24 in from the left edge, at -150 +
    // 24 = -126, with a length of 0.65 × 252 = 163.8 centred on 0; its radius is half its
    // thickness of 8. Its right edge at -118 leaves 20 before the content box, which therefore
    // stays where the padding puts it.
    const OfferAccent accent = offerAccent(offer);
    QVERIFY2(fuzzy(accent.bar, QRectF(-126, -81.9, 8, 163.8)), qPrintable(text(accent.bar)));
    QCOMPARE(accent.radius, 4.0);
    QVERIFY2(fuzzy(accent.content, QRectF(-98, -74, 196, 148)), qPrintable(text(accent.content)));
    // The label is 22 × 1.15 = 25.3 high and the value 76, with 32 between them, 133.3 in all. The
    // 14.7 left over from 148 is split evenly, so the label starts at -74 + 7.35 = -66.65.
    const OfferLines lines = verticalOffer(offer, accent.content);
    QVERIFY2(fuzzy(lines.label, QRectF(-98, -66.65, 196, 25.3)), qPrintable(text(lines.label)));
    QVERIFY2(fuzzy(lines.value, QRectF(-98, -9.35, 196, 76)), qPrintable(text(lines.value)));
}

void TestReferralPosterPainting::offerAccentPositions_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QRectF>("bar");
    QTest::addColumn<QRectF>("content");
    // 300 × 252, padding 52: content (-98, -74, 196 × 148) before the bar moves it.
    QTest::newRow("right") << u"right"_s << QRectF(118, -81.9, 8, 163.8)
                           << QRectF(-98, -74, 196, 148);
    // Length 0.65 of the width: 195; top edge -126 + 24.
    QTest::newRow("top") << u"top"_s << QRectF(-97.5, -102, 195, 8) << QRectF(-98, -74, 196, 148);
    // Mirrors the top row: 126 - 24 - 8 = 94.
    QTest::newRow("bottom") << u"bottom"_s << QRectF(-97.5, 94, 195, 8)
                            << QRectF(-98, -74, 196, 148);
}

void TestReferralPosterPainting::offerAccentPositions()
{
    QFETCH(QString, position);
    QFETCH(QRectF, bar);
    QFETCH(QRectF, content);
    // A copy, since the changes below must not reach the shared default design that other tests
    // read.
    ReferralPosterElement offer = defaultElement(u"offer"_s);
    offer.offer.accentPosition = position;
    const OfferAccent accent = offerAccent(offer);
    QVERIFY2(fuzzy(accent.bar, bar), qPrintable(text(accent.bar)));
    QVERIFY2(fuzzy(accent.content, content), qPrintable(text(accent.content)));

    // With a larger gap the bar pushes the content box away.
    offer.offer.accentGap = 60;
    // The content edge facing the bar is whichever lies further in: the padding edge, or the bar's
    // inner edge plus the gap. For "right", 118 - 60 = 58 wins over the padding edge at 98.
    const OfferAccent pushed = offerAccent(offer);
    if (position == u"right")
        QCOMPARE(pushed.content.right(), 118.0 - 60);
    else if (position == u"top")
        QCOMPARE(pushed.content.top(), -94.0 + 60);
    else
        QCOMPARE(pushed.content.bottom(), 94.0 - 60);

    // A hidden accent is reported as an empty bar rectangle.
    offer.offer.accentVisible = false;
    QVERIFY(offerAccent(offer).bar.isEmpty());
}

void TestReferralPosterPainting::spaceBetweenIgnoresVerticalAlign()
{
    ReferralPosterElement offer = defaultElement(u"offer"_s);
    // Space between pins the label to the top of the content box and the value to its bottom,
    // which leaves no free space for verticalAlign to move.
    offer.offer.distribution = u"spaceBetween"_s;
    offer.offer.verticalAlign = u"end"_s;
    const QRectF content(-98, -74, 196, 148);
    const OfferLines lines = verticalOffer(offer, content);
    QCOMPARE(lines.label.top(), -74.0);
    QCOMPARE(lines.value.bottom(), 74.0);

    // Packed keeps the label, gap and value together as one block 133.3 high, and "end" now pushes
    // that block down until the value touches 74.
    offer.offer.distribution = u"packed"_s;
    const OfferLines packed = verticalOffer(offer, content);
    QCOMPARE(packed.value.bottom(), 74.0);
    QVERIFY(std::abs(packed.label.top() - (74 - 133.3)) < 1e-9);
}

// Both slots take the height of the taller text, 40, so their tops are at (100 - 40) / 2 = 30 in
// every row. Packed texts of 50 and 60 with the gap make 130, and the alignment places the
// remaining 70 after, around or before them.
void TestReferralPosterPainting::horizontalOffer_data()
{
    QTest::addColumn<QString>("align");
    QTest::addColumn<QString>("distribution");
    QTest::addColumn<QSizeF>("label");
    QTest::addColumn<QSizeF>("value");
    QTest::addColumn<QRectF>("labelRect");
    QTest::addColumn<QRectF>("valueRect");
    // Content (0, 0, 200 × 100), gap 20, centred vertically.
    QTest::newRow("packed left") << u"left"_s << u"packed"_s << QSizeF(50, 30) << QSizeF(60, 40)
                                 << QRectF(0, 30, 50, 40) << QRectF(70, 30, 60, 40);
    QTest::newRow("packed centre") << u"center"_s << u"packed"_s << QSizeF(50, 30) << QSizeF(60, 40)
                                   << QRectF(35, 30, 50, 40) << QRectF(105, 30, 60, 40);
    QTest::newRow("packed right") << u"right"_s << u"packed"_s << QSizeF(50, 30) << QSizeF(60, 40)
                                  << QRectF(70, 30, 50, 40) << QRectF(140, 30, 60, 40);
    // 100 + 20 + 200 > 200: 180 shared one to two.
    QTest::newRow("shrunk in proportion")
        << u"center"_s << u"packed"_s << QSizeF(100, 30) << QSizeF(200, 40) << QRectF(0, 30, 60, 40)
        << QRectF(80, 30, 120, 40);
    // The slots fill the whole width of 200 and meet at 90 instead of hugging the texts, which are
    // only 10 wide.
    QTest::newRow("space between")
        << u"center"_s << u"spaceBetween"_s << QSizeF(10, 30) << QSizeF(10, 40)
        << QRectF(0, 30, 90, 40) << QRectF(90, 30, 110, 40);
}

void TestReferralPosterPainting::horizontalOffer()
{
    QFETCH(QString, align);
    QFETCH(QString, distribution);
    QFETCH(QSizeF, label);
    QFETCH(QSizeF, value);
    QFETCH(QRectF, labelRect);
    QFETCH(QRectF, valueRect);
    ReferralPosterOfferSettings offer;
    offer.gap = 20;
    offer.distribution = distribution;
    // The qualifier is needed: inside this class the plain name finds the test slot, which hides
    // the function brought in by the using directive.
    const OfferLines lines =
        ReferralPosterGeometry::horizontalOffer(QRectF(0, 0, 200, 100), align, offer, label, value);
    QVERIFY2(fuzzy(lines.label, labelRect), qPrintable(text(lines.label)));
    QVERIFY2(fuzzy(lines.value, valueRect), qPrintable(text(lines.value)));
}

void TestReferralPosterPainting::qrGeometry_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("padding");
    QTest::addColumn<double>("inset");
    QTest::addColumn<double>("side");
    QTest::newRow("default") << 640.0 << 640.0 << 40.0 << 40.0 << 560.0;
    // A padding of 40 on both sides would use up more than the height of 50. The inset comes out
    // at 0.3 of the shorter side instead, 15, and leaves 50 - 30 = 20. The next row gives 6 and 20
    // - 12 = 8 in the same way.
    QTest::newRow("100 x 50, padding 40") << 100.0 << 50.0 << 40.0 << 15.0 << 20.0;
    QTest::newRow("at least 8") << 20.0 << 20.0 << 40.0 << 6.0 << 8.0;
}

void TestReferralPosterPainting::qrGeometry()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, padding);
    QFETCH(double, inset);
    QFETCH(double, side);
    ReferralPosterElement qr = defaultElement(u"qr-code"_s);
    qr.width = width;
    qr.height = height;
    qr.padding = padding;
    const QrLayout layout = qrLayout(qr);
    QCOMPARE(layout.inset, inset);
    QCOMPARE(layout.side, side);
    QVERIFY(fuzzy(layout.square, QRectF(-side / 2, -side / 2, side, side)));
    // Only the default row has hand-worked inner sizes. The icon is 0.2 × 560 = 112 wide and its
    // plate adds 10 on each side, 132; both radii are 0.22 of their own width, 24.64 and 29.04.
    if (side == 560) {
        QVERIFY(std::abs(layout.margin - 3.0 / 45 * 560) < 1e-9);
        QVERIFY(std::abs(layout.code.width() - (560 - 2 * 3.0 / 45 * 560)) < 1e-9);
        QVERIFY(fuzzy(layout.icon, QRectF(-56, -56, 112, 112)));
        QVERIFY(fuzzy(layout.plate, QRectF(-66, -66, 132, 132)));
        QVERIFY(std::abs(layout.iconRadius - 24.64) < 1e-9);
        QVERIFY(std::abs(layout.plateRadius - 29.04) < 1e-9);
    }
    // The quiet margin stays within 0.2 of the side.
    qr.qr.margin = 45;
    // In the default row the limit is 112, three times the 37.33 that the design's own margin
    // gives.
    QCOMPARE(qrLayout(qr).margin, 0.2 * side);
}

// Modules of fractional size have edges inside pixels. If each were antialiased on its own, two
// half-covered neighbours would blend to a grey hairline instead of black, so this test looks at
// the pixels where modules meet.
void TestReferralPosterPainting::squareModulesJoinWithoutSeams()
{
    const QrCode code = QrCode::encode(u"https://kestrin.example/invite?code=AB12x"_s,
                                       QrCode::ErrorCorrection::High);
    // Checked before the size is used as a divisor below.
    QVERIFY(!code.isNull());
    // A fractional module size: 333 / n pixels.
    const QRectF rect(10.3, 10.3, 333, 333);
    QImage image(360, 360, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReferralPosterQrPainter::Style style;
    ReferralPosterQrPainter::paint(painter, code, rect, style);
    painter.end();
    const double side = rect.width() / code.size();
    int checked = 0;
    // Starting at row 7 and column 8 keeps clear of the three finder patterns, which are 7 modules
    // wide. Stopping one short of the last row and column keeps x + 1 and y + 1 inside the code.
    for (int y = 7; y < code.size() - 1; ++y) {
        for (int x = 8; x < code.size() - 1; ++x) {
            if (!code.isDark(x, y) || !code.isDark(x + 1, y) || !code.isDark(x, y + 1) ||
                !code.isDark(x + 1, y + 1) || code.isFinderPattern(x + 1, y + 1)) {
                continue;
            }
            // Where four dark modules meet, the pixel on the shared corner is fully dark.
            const QPoint corner(int(rect.left() + (x + 1) * side),
                                int(rect.top() + (y + 1) * side));
            QCOMPARE(qGray(image.pixel(corner)), 0);
            ++checked;
        }
    }
    // Guards against an empty pass: if no group of four dark modules were found, the loop would
    // have compared nothing.
    QVERIFY(checked > 10);
    // Light modules stay unpainted.
    const QRgb quiet = image.pixel(int(rect.left() + 7.5 * side), int(rect.top() + 7.5 * side));
    // Module (7, 7) belongs to the separator, the light band around the top-left finder pattern,
    // so it is light whatever the code says.
    QCOMPARE(quiet, qRgb(255, 255, 255));
}

void TestReferralPosterPainting::eyeStyles_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("round");
    QTest::newRow("square") << u"square"_s << false;
    // Rounding applies to the data modules only; the eyes keep their square shape.
    QTest::newRow("rounded is square") << u"rounded"_s << false;
    QTest::newRow("circle") << u"circle"_s << true;
}

void TestReferralPosterPainting::eyeStyles()
{
    QFETCH(QString, style);
    QFETCH(bool, round);
    const QrCode code = QrCode::encode(u"x"_s, QrCode::ErrorCorrection::Low);
    // With 10 units to a module, a coordinate divided by 10 names the module: the eye covers 0 to
    // 70 and its centre is (35, 35). The point (1, 1) is about 48 from that centre, outside a
    // circle of radius 35 but inside the square.
    const double side = 10;
    const QRectF rect(0, 0, code.size() * side, code.size() * side);
    const QPainterPath eyes = ReferralPosterQrPainter::eyes(code, rect, style);
    // The corner of the top-left eye, its ring, its hole and its pupil.
    QCOMPARE(eyes.contains(QPointF(1, 1)), !round);
    QVERIFY(eyes.contains(QPointF(35, 5)));
    QVERIFY(!eyes.contains(QPointF(15, 35)));
    QVERIFY(eyes.contains(QPointF(35, 35)));
    // Data modules: square for "square", dots inside their cells for "rounded" and "dots".
    for (const QString &modules : {u"square"_s, u"rounded"_s, u"dots"_s}) {
        const QPainterPath data = ReferralPosterQrPainter::dataModules(code, rect, modules);
        QVERIFY(!data.isEmpty());
        for (int y = 0; y < code.size(); ++y) {
            for (int x = 0; x < code.size(); ++x) {
                // Finder modules are drawn by eyes(), so dataModules() is not expected to cover
                // them.
                if (!code.isDark(x, y) || code.isFinderPattern(x, y))
                    continue;
                // A point 0.6 in from the cell's corner is about 6.2 from its centre. A full
                // square covers it, while a dot, whose radius cannot exceed 5 within its cell,
                // does not.
                QCOMPARE(data.contains(QPointF(x * side + 0.6, y * side + 0.6)),
                         modules == u"square");
                QVERIFY(data.contains(QPointF((x + 0.5) * side, (y + 0.5) * side)));
            }
        }
    }
}

void TestReferralPosterPainting::textLineLimit_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("ellipsis");
    const QString longText =
        u"Every word of this sentence takes room, and the box holds only so much of it."_s;
    // A line is 40 × 1.2 = 48 high, so 100 holds two whole lines. A height of 20 holds none, yet
    // the limit never drops below one, as the short-box rows expect.
    QTest::newRow("two lines of a long text") << 100.0 << longText << 2 << 2 << true;
    QTest::newRow("short text") << 100.0 << u"Short"_s << 2 << 1 << false;
    // Line feeds force breaks and count against the limit even when the text is narrow; the
    // ellipsis marks that a line was dropped.
    QTest::newRow("line feeds past the limit") << 100.0 << u"one\ntwo\nthree"_s << 2 << 2 << true;
    QTest::newRow("line feeds within the limit") << 100.0 << u"one\ntwo"_s << 2 << 2 << false;
    QTest::newRow("box shorter than a line") << 20.0 << longText << 1 << 1 << true;
    QTest::newRow("one short line in a short box") << 20.0 << u"Short"_s << 1 << 1 << false;
}

void TestReferralPosterPainting::textLineLimit()
{
    QFETCH(double, height);
    QFETCH(QString, content);
    QFETCH(int, maxLines);
    QFETCH(int, lines);
    QFETCH(bool, ellipsis);
    ReferralPosterElement element = ReferralPosterElement::fallback(0);
    element.width = 420;
    element.height = height;
    element.padding = 0;
    element.fontSize = 40;
    element.lineHeight = 1.2;
    QCOMPARE(textMaxLines(element), maxLines);
    const ReferralPosterTextStyle style = ReferralPosterTextStyle::of(element, QRectF());
    const QRectF box = contentBox(element);
    const QList<ReferralPosterText::Line> laid =
        ReferralPosterText::layoutBlock(content, style, box, u"left", textMaxLines(element));
    // A mismatch ends the test here, so last() below is never called on an empty list.
    QCOMPARE(laid.size(), lines);
    QCOMPARE(laid.last().text.endsWith(u'\u2026'), ellipsis);
    for (const ReferralPosterText::Line &line : laid)
        QVERIFY2(line.width <= box.width() + 0.5, qPrintable(line.text));
    // The second line has to keep its own text when the third is cut, with the ellipsis added to
    // it.
    if (content.startsWith(u"one"))
        QVERIFY(laid.last().text.startsWith(u"two"));
}

void TestReferralPosterPainting::textLinesStepByTheLineHeight()
{
    const ReferralPosterTextStyle style = plainStyle(30, 1.45);
    const QRectF box(-290, -46, 580, 300);
    // Each line is 30 × 1.45 = 43.5 high whatever the font's own metrics, so the tops are -46,
    // -2.5 and 41. The limit of 9 is well above the three lines and cuts nothing.
    const auto lines = ReferralPosterText::layoutBlock(u"a\nb\nc"_s, style, box, u"left", 9);
    QCOMPARE(lines.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY(std::abs(lines[i].topLeft.y() - (-46 + i * 43.5)) < 1e-9);
}

void TestReferralPosterPainting::textAlignment_data()
{
    QTest::addColumn<QString>("align");
    QTest::newRow("left") << u"left"_s;
    QTest::newRow("center") << u"center"_s;
    QTest::newRow("right") << u"right"_s;
    QTest::newRow("anything else is left") << u"justify"_s;
}

void TestReferralPosterPainting::textAlignment()
{
    QFETCH(QString, align);
    const ReferralPosterTextStyle style = plainStyle(42, 1.15);
    const QRectF box(-460, -29, 920, 58);
    const auto lines = ReferralPosterText::layoutBlock(u"Scan to start"_s, style, box, align, 1);
    QCOMPARE(lines.size(), 1);
    const ReferralPosterText::Line &line = lines.first();
    // The text has to be clearly narrower than the box, or the three alignments would give the
    // same position and the checks below could not tell them apart.
    QVERIFY(line.width > 100 && line.width < 920);
    if (align == u"center")
        QVERIFY(std::abs(line.topLeft.x() + line.width / 2) < 1e-9);
    else if (align == u"right")
        QVERIFY(std::abs(line.topLeft.x() + line.width - 460) < 1e-9);
    else
        QCOMPARE(line.topLeft.x(), -460.0);
    // The first line starts at the top of the box. It is 42 × 1.15 = 48.3 high in a box of 58, and
    // the spare height is not shared out above it.
    QCOMPARE(line.topLeft.y(), -29.0);
}

void TestReferralPosterPainting::singleLineIsCutToItsWidth()
{
    const ReferralPosterTextStyle style = plainStyle(22, 1.15);
    const QString label = u"A LABEL FAR TOO LONG FOR ITS SLOT"_s;
    const QSizeF natural = ReferralPosterText::singleLineSize(label, style);
    // Makes sure the label really overflows the slot of 120 used below, whichever font is
    // installed.
    QVERIFY(natural.width() > 200);
    QCOMPARE(natural.height(), 22 * 1.15);
    const auto line = ReferralPosterText::singleLine(label, style, QRectF(0, 0, 120, 30), u"left");
    QVERIFY(line.text.endsWith(u'\u2026'));
    QVERIFY(line.width <= 120);
    // A line in exactly its own measured width keeps every glyph.
    const QString value = u"20%"_s;
    // Measuring and fitting have to agree to the last fraction. Otherwise a slot sized from
    // singleLineSize() would cut the very text it was measured for.
    const double exact = ReferralPosterText::singleLineSize(value, style).width();
    QCOMPARE(ReferralPosterText::singleLine(value, style, QRectF(0, 0, exact, 30), u"left").text,
             value);
    // A width of 0 still lays out in 1.
    const auto thin = ReferralPosterText::singleLine(label, style, QRectF(5, 0, 0, 30), u"right");
    QVERIFY(thin.width <= 1.5);
}

void TestReferralPosterPainting::fontFamiliesByName_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("asked");
    QTest::newRow("display") << u"display"_s << u"Impact"_s;
    QTest::newRow("serif") << u"serif"_s << u"Noto Serif SC"_s;
    QTest::newRow("mono") << u"mono"_s << u"monospace"_s;
}

void TestReferralPosterPainting::fontFamiliesByName()
{
    QFETCH(QString, family);
    QFETCH(QString, asked);
    const QFont font = ReferralPosterTextStyle::fontFor(family, 25.5, 600, 3);
    // families() returns the names asked for, not the face that was found, so this holds on
    // machines without these fonts.
    QCOMPARE(font.families().first(), asked);
    // The size is set in points, which may be fractional; QFont takes pixel sizes only as whole
    // numbers.
    QCOMPARE(font.pointSizeF(), 25.5);
    QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
    QCOMPARE(font.letterSpacing(), 3.0);
    // "sans" is the platform default family.
    QCOMPARE(ReferralPosterTextStyle::fontFor(u"sans"_s, 10, 400, 0).families(),
             QFont().families());
}

void TestReferralPosterPainting::serifChineseUsesACjkSerif()
{
    // fonts-noto-cjk names its serif "Noto Serif CJK SC"; asked for "Noto Serif SC", the
    // glyphs must still come from a serif face rather than the sans fallback.
    const QFont font = ReferralPosterTextStyle::fontFor(u"serif"_s, 40, 700, 0);
    QTextLayout layout(QString::fromUtf16(u"\u6d77\u62a5"), font);
    // QTextLayout has no glyph runs until a line has been created between beginLayout() and
    // endLayout().
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    // rawFont() is the face actually chosen for the glyphs, unlike the families on the QFont. The
    // result therefore depends on a Chinese serif font being installed.
    QVERIFY2(runs.first().rawFont().familyName().contains(u"Serif"),
             qPrintable(runs.first().rawFont().familyName()));
}

void TestReferralPosterPainting::gradientTextChangesColourAcrossTheBox()
{
    ReferralPosterElement element = ReferralPosterElement::fallback(0);
    element.fontSize = 80;
    element.lineHeight = 1;
    element.fontWeight = 900;
    element.textFillMode = u"gradient"_s;
    element.textGradientFrom = u"#ff0000"_s;
    element.textGradientTo = u"#0000ff"_s;
    const QRectF box(0, 0, 600, 80);
    // The gradient spans the box given here and not the glyphs, so the colour at a pixel depends
    // on its place in the box.
    const ReferralPosterTextStyle style = ReferralPosterTextStyle::of(element, box);
    QImage image(600, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ReferralPosterText::paintBlock(
        painter, style, ReferralPosterText::layoutBlock(u"MMMMMMMMMMMM"_s, style, box, u"left", 1));
    painter.end();
    int redLeft = 0;
    int blueRight = 0;
    // Samples the outer tenth on each side, where a left-to-right blend is still at least 90
    // percent one colour. Only fully opaque pixels count, which leaves out the antialiased glyph
    // edges, and each comparison adds 0 or 1.
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 60; ++x) {
            const QRgb left = image.pixel(x, y);
            const QRgb right = image.pixel(540 + x, y);
            redLeft += qAlpha(left) == 255 && qRed(left) > 200 && qBlue(left) < 60;
            blueRight += qAlpha(right) == 255 && qBlue(right) > 180 && qRed(right) < 80;
        }
    }
    QVERIFY(redLeft > 50);
    QVERIFY(blueRight > 50);
}

void TestReferralPosterPainting::shadowIsSoftAndTinted()
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainterPath shape;
    shape.addRect(QRectF(60, 60, 80, 80));
    // blurSigma() halves the blur, so 25 gives a sigma of 12.5 and a reach of about 37.5. The
    // centre is 40 from every edge and keeps the full colour, while x = 15 is 45 outside the shape
    // and stays white.
    ReferralPosterShadow::paint(painter, shape, QColor(0, 0, 0, 0x99), 25);
    painter.end();
    // Darkest in the middle, at the colour's own alpha; fading over about 3 sigma outside.
    QCOMPARE(qGray(image.pixel(100, 100)), 255 - 0x99);
    const int edge = qGray(image.pixel(60, 100));
    // On the outline about half the shadow remains, near 255 - 0x99 / 2 = 178. The bounds are wide
    // but rule out both a hard edge and no shadow at all.
    QVERIFY(edge > 255 - 0x99 + 20 && edge < 240);
    QVERIFY(qGray(image.pixel(40, 100)) > edge);
    QCOMPARE(qGray(image.pixel(15, 100)), 255);
    QCOMPARE(ReferralPosterShadow::blurSigma(12), 6.0);
}

// Creates the application object that fonts and text layout need, then runs the slots. The moc
// include below is required because a class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestReferralPosterPainting)
#include "tst_referral_poster_painting.moc"
