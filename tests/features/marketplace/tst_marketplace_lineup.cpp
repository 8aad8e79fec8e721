#include "core/images/test_images.h"

#include "features/marketplace/lineup/marketplace_lineup_artwork.h"
#include "features/marketplace/lineup/marketplace_lineup_card.h"
#include "features/marketplace/lineup/marketplace_lineup_cover.h"
#include "features/marketplace/lineup/marketplace_lineup_grid.h"
#include "features/marketplace/lineup/marketplace_lineup_header.h"
#include "features/marketplace/lineup/marketplace_lineup_look.h"
#include "features/marketplace/lineup/marketplace_lineup_pagination.h"
#include "features/marketplace/lineup/marketplace_lineup_rating.h"
#include "features/marketplace/lineup/marketplace_lineup_status.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/images/image_file_cache.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/reduced_motion.h"

#include "support/fake_service.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A card stand-in of a fixed height that counts how often the grid measures and places it.
class Probe : public QWidget
{
public:
    // The height is the same for any width, so row heights in these tests depend only on the
    // numbers passed in, not on fonts or style.
    explicit Probe(int height) : m_height(height) {}

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override
    {
        // heightForWidth is const, so the counter has to be mutable to record the call.
        ++measured;
        return m_height;
    }
    QSize sizeHint() const override { return {100, m_height}; }

    mutable int measured = 0;
    int placed = 0;

protected:
    // Counts changes of size. A card that only moves to another spot goes to the empty moveEvent
    // below and leaves the count alone.
    void resizeEvent(QResizeEvent *) override { ++placed; }
    void moveEvent(QMoveEvent *) override {}

private:
    int m_height;
};

// Bundles a shown grid with typed pointers to its cards, so a test can resize the grid and then
// read each probe's geometry and counters directly.
struct Grid
{
    explicit Grid(const QList<int> &heights)
    {
        for (int height : heights) {
            auto *probe = new Probe(height);
            probes.append(probe);
        }
        // A list of Probe pointers does not convert to a list of QWidget pointers, so it is copied
        // element by element into the type setCards takes.
        QList<QWidget *> cards(probes.begin(), probes.end());
        grid.setCards(cards);
        // Qt holds back resize events for hidden widgets until they are shown, so without this the
        // placed counters would not follow a resize.
        grid.show();
    }

    // Call this after construction and before the step under test, so that measuring done by
    // setCards or show is not counted.
    void resetCounts()
    {
        for (Probe *probe : probes) {
            probe->measured = 0;
            probe->placed = 0;
        }
    }

    MarketplaceLineupGrid grid;
    QList<Probe *> probes;
};

// Stacks the widgets without margins. Adding them to a layout installed on content makes content
// their parent, so they are deleted with it; content itself has no parent until the caller passes
// it on.
QWidget *column(QList<QWidget *> children)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *child : children)
        layout->addWidget(child);
    return content;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here. A slot ending in _data fills
// the table for the test of the same name, which then runs once per row.
class TestMarketplaceLineup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void columns_data();
    void columns();
    void fractionalCells();
    void pixelGutters_data();
    void pixelGutters();
    void rowsAndMirroring();
    void noCards();
    void tallestCardSetsEveryHeight();
    void measuresOncePerPass();
    void badgeNumbers_data();
    void badgeNumbers();
    void luminanceBoundary();
    void headerOutsideACard();
    void hoverAndFocus();
    void reducedMotion();
    void pagination_data();
    void pagination();
    void paginationAnnouncesAndTurns();
    void ratingIsOneLabel();
    void logoSwitchDropsLateAccent();
    void imagesAndTheirFallbacks();
    void piecesOutsideACard();
    void starColourFollowsTheme();
};

// Qt Test calls this after every test function, and after every data row, even when a check
// failed. Without it a forced motion setting would carry over into the tests that follow.
void TestMarketplaceLineup::cleanup()
{
    ReducedMotion::instance().setOverride(std::nullopt);
}

// The rows come in pairs on either side of each step: 575 and 576 for one to two columns, 831 and
// 832 for two to three, 1055 and 1056 for three to four. The row at 2000 shows that four is the
// limit.
void TestMarketplaceLineup::columns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("575") << 575 << 1;
    QTest::newRow("576") << 576 << 2;
    QTest::newRow("831") << 831 << 2;
    QTest::newRow("832") << 832 << 3;
    QTest::newRow("1055") << 1055 << 3;
    QTest::newRow("1056") << 1056 << 4;
    QTest::newRow("2000") << 2000 << 4;
}

void TestMarketplaceLineup::columns()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(MarketplaceLineupGrid::columnsFor(width), columns);
    Grid g({50, 50, 50, 50, 50});
    g.grid.resize(width, 400);
    // Checks the real layout against the static answer: a card sits lower than the one before it
    // exactly when its index is a multiple of the column count. At 832, with three columns, only
    // card 3 starts a new row. Five cards make even four columns wrap once.
    const QList<QRectF> &cells = g.grid.cells();
    for (int i = 1; i < cells.size(); ++i)
        QCOMPARE(cells.at(i).top() > cells.at(i - 1).top(), i % columns == 0);
}

void TestMarketplaceLineup::fractionalCells()
{
    Grid g({40, 40, 40});
    g.grid.resize(1000, 200);
    const QList<QRectF> &cells = g.grid.cells();
    QCOMPARE(cells.size(), 3);
    // Three columns at 1000 leave 998 after two gutters of 1, so a cell is 332.6667 wide. The next
    // cells start at 332.6667 + 1 = 333.6667 and 2 * 333.6667 = 667.3333. The cells keep these
    // fractions; rounding shows only in the cards' geometry.
    QVERIFY(std::abs(cells.at(0).width() - 332.6667) < 0.001);
    QCOMPARE(cells.at(0).left(), 0.0);
    QVERIFY(std::abs(cells.at(1).left() - 333.6667) < 0.001);
    QVERIFY(std::abs(cells.at(2).left() - 667.3333) < 0.001);
}

void TestMarketplaceLineup::pixelGutters_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("rightToLeft");
    // The widths cover two, three and four columns, and most do not divide evenly: 1000 leaves 998
    // for three cells, 1057 leaves 1054 for four. Both directions run, because rounding could
    // differ once the cells are mirrored.
    for (int width : {577, 833, 1000, 1057, 1234}) {
        QTest::addRow("%d", width) << width << false;
        QTest::addRow("%d rtl", width) << width << true;
    }
}

void TestMarketplaceLineup::pixelGutters()
{
    QFETCH(int, width);
    QFETCH(bool, rightToLeft);
    Grid g({30, 30, 30, 30, 30, 30, 30, 30});
    g.grid.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    g.grid.resize(width, 300);
    const int columns = MarketplaceLineupGrid::columnsFor(width);
    int narrowest = width;
    int widest = 0;
    for (int row = 0; row * columns < g.probes.size(); ++row) {
        QList<QRect> line;
        // The last row may be short, so the end index is capped at the number of probes. Eight
        // cards in three columns give rows of 3, 3 and 2.
        for (int i = row * columns; i < std::min<int>((row + 1) * columns, g.probes.size()); ++i)
            line.append(g.probes.at(i)->geometry());
        // Right to left, the first card is the rightmost one. Sorting by left edge lets the same
        // edge and gutter checks serve both directions.
        std::sort(line.begin(), line.end(), [](const QRect &a, const QRect &b) {
            return a.left() < b.left();
        });
        // Only a full row reaches both edges of the grid; a short last row ends early on one side.
        if (line.size() == columns) {
            QCOMPARE(line.first().left(), 0);
            QCOMPARE(line.last().left() + line.last().width(), width);
        }
        // Adds left and width instead of using QRect::right(), which is one less than the real
        // edge. The gap must be exactly one pixel however the fractions were rounded.
        for (int i = 1; i < line.size(); ++i)
            QCOMPARE(line.at(i).left() - (line.at(i - 1).left() + line.at(i - 1).width()), 1);
        for (const QRect &cell : line) {
            narrowest = std::min(narrowest, cell.width());
            widest = std::max(widest, cell.width());
        }
    }
    // Rounding may make some cells one pixel wider than others, as with 332 and 333 at width 1000,
    // but no more than that.
    QVERIFY(widest - narrowest <= 1);
    // Rows are one pixel apart too.
    if (g.probes.size() > columns)
        QCOMPARE(g.probes.at(columns)->geometry().top(), g.probes.at(0)->geometry().bottom() + 2);
}

void TestMarketplaceLineup::rowsAndMirroring()
{
    Grid g({60, 60, 60, 60, 60});
    g.grid.resize(1200, 10);
    // Five cards in four columns make two rows, so the height is 60 + 1 + 60 = 121. The answer
    // does not depend on the height of 10 the grid was given.
    QCOMPARE(g.grid.heightForWidth(1200), 2 * 60 + 1);
    QCOMPARE(g.probes.at(4)->geometry().left(), g.probes.at(0)->geometry().left());
    QCOMPARE(g.probes.at(4)->geometry().top(), 61);
    QCOMPARE(g.probes.at(0)->geometry().left(), 0);

    g.grid.setLayoutDirection(Qt::RightToLeft);
    // QRect::right() is the last pixel inside, so 1199 is the right edge of a grid 1200 wide. The
    // lone card of the second row must move to that side too.
    QCOMPARE(g.probes.at(0)->geometry().right(), 1199);
    QCOMPARE(g.probes.at(4)->geometry().right(), 1199);
    QVERIFY(g.probes.at(1)->geometry().right() < g.probes.at(0)->geometry().left());
}

void TestMarketplaceLineup::noCards()
{
    MarketplaceLineupGrid grid;
    grid.resize(900, 100);
    QCOMPARE(grid.heightForWidth(900), 0);
    QVERIFY(grid.cells().isEmpty());
}

void TestMarketplaceLineup::tallestCardSetsEveryHeight()
{
    // The tall card is at index 5, in the second of two rows at this width. The first row must
    // still grow to 180, which shows that the height is shared by the whole grid and not set row
    // by row.
    Grid g({40, 40, 40, 40, 40, 180});
    g.grid.resize(1100, 10);
    QCOMPARE(g.grid.rowHeight(), 180.0);
    for (Probe *probe : g.probes)
        QCOMPARE(probe->height(), 180);
    QCOMPARE(g.grid.heightForWidth(1100), 2 * 180 + 1);
}

void TestMarketplaceLineup::measuresOncePerPass()
{
    Grid g({40, 90, 40, 90, 40});
    g.resetCounts();
    // At 900 there are three columns. Resizing and then asking for the height at the same width
    // must share one round of measuring, so no card is asked twice.
    g.grid.resize(900, 10);
    (void)g.grid.heightForWidth(900);
    for (Probe *probe : g.probes) {
        QVERIFY(probe->measured <= 1);
        QVERIFY(probe->measured + probe->placed <= 2);
    }
    // A new width is a new pass.
    g.resetCounts();
    // At 1300 there are four columns and a cell goes from about 299 to 324 wide, so heights from
    // the old width no longer hold. Each card must be measured again, exactly once.
    g.grid.resize(1300, 10);
    for (Probe *probe : g.probes) {
        QCOMPARE(probe->measured, 1);
        QVERIFY(probe->placed <= 1);
    }
}

// The badge is the zero-based index plus one, padded to two digits. Index 8 gives 09 and index 9
// gives 10, while index 99 shows that three digits are kept whole.
void TestMarketplaceLineup::badgeNumbers_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("badge");
    QTest::newRow("first") << 0 << u"01"_s;
    QTest::newRow("ninth") << 8 << u"09"_s;
    QTest::newRow("tenth") << 9 << u"10"_s;
    QTest::newRow("hundredth") << 99 << u"100"_s;
}

void TestMarketplaceLineup::badgeNumbers()
{
    QFETCH(int, index);
    QFETCH(QString, badge);
    QCOMPARE(MarketplaceLineupHeader::badgeText(index), badge);
}

void TestMarketplaceLineup::luminanceBoundary()
{
    QCOMPARE(MarketplaceLineupLook::onAccentFor(Qt::white), QColor(Qt::black));
    QCOMPARE(MarketplaceLineupLook::onAccentFor(Qt::black), QColor(Qt::white));
    // The boundary value itself still gets white; black starts strictly above it. Changing the
    // comparison to include 0.179 would flip this case.
    QCOMPARE(MarketplaceLineupLook::onAccentForLuminance(0.179), QColor(Qt::white));
    QCOMPARE(MarketplaceLineupLook::onAccentForLuminance(0.1791), QColor(Qt::black));
    // sRGB 117 is just below the boundary, 118 just above it.
    QVERIFY(MarketplaceLineupLook::relativeLuminance(QColor(117, 117, 117)) < 0.179);
    // By the sRGB formula grey 117 has a luminance of about 0.178 and grey 118 about 0.181, so
    // these two neighbouring greys get opposite text colours.
    QCOMPARE(MarketplaceLineupLook::onAccentFor(QColor(117, 117, 117)), QColor(Qt::white));
    QCOMPARE(MarketplaceLineupLook::onAccentFor(QColor(118, 118, 118)), QColor(Qt::black));
}

void TestMarketplaceLineup::headerOutsideACard()
{
    MarketplaceLineupHeader header(0, u"Writing"_s);
    // A piece with no card around it must still get a usable look, marked as not being in a card.
    // The tooltip below carries the category in upper case, whatever case was passed in.
    QVERIFY(!MarketplaceLineupLook::of(&header).inCard);
    QCOMPARE(header.findChild<QLabel *>(u"marketplace-lineup-category"_s)->toolTip(), u"WRITING"_s);
}

void TestMarketplaceLineup::hoverAndFocus()
{
    // Forces motion on, so that the check for a half-filled bar does not depend on the machine's
    // own setting.
    ReducedMotion::instance().setOverride(false);
    auto *field = new QLineEdit;
    auto *header = new MarketplaceLineupHeader(2, u"tools"_s);
    QWidget window;
    auto *outside = new QLineEdit(&window);
    auto *card = new MarketplaceLineupCard(
        std::nullopt, column({header, field}), new QLabel(u"go"_s), &window);
    card->setGeometry(0, 40, 300, 300);
    window.resize(320, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(MarketplaceLineupLook::of(header).inCard);
    QCOMPARE(MarketplaceLineupLook::of(header).accent, MarketplaceLineupLook::of(card).accent);

    QSignalSpy looks(card, &MarketplaceLineupCard::lookChanged);
    // The events are sent straight to the card, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card, &enter);
    QVERIFY(card->isActive());
    // Read right after the event, the bar must not be full yet, which shows that it animates. The
    // QTRY checks then run the event loop until it reaches its end value.
    QVERIFY(card->barProgress() < 1.0);
    QTRY_COMPARE(card->barProgress(), 1.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    QVERIFY(!card->isActive());
    QTRY_COMPARE(card->barProgress(), 0.0);

    // A widget only gets keyboard focus while its window is active, and activation may arrive
    // late, hence the waiting check below.
    window.activateWindow();
    field->setFocus();
    QTRY_VERIFY(card->hasFocusWithin());
    QVERIFY(card->isActive());
    outside->setFocus();
    QTRY_VERIFY(!card->hasFocusWithin());
    // Enter, leave, focus in and focus out are four changes, so at least four signals are due. The
    // card itself takes no focus; it reacts to the field inside it.
    QVERIFY(looks.count() >= 4);
    QCOMPARE(card->focusPolicy(), Qt::NoFocus);
}

void TestMarketplaceLineup::reducedMotion()
{
    ReducedMotion::instance().setOverride(true);
    auto *cover = new MarketplaceLineupCover(
        new MarketplaceLineupArtwork(Qt::red, std::nullopt, u"generated-1"_s), {});
    QWidget window;
    auto *card = new MarketplaceLineupCard(std::nullopt, column({cover}), nullptr, &window);
    card->resize(320, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card, &enter);
    // With reduced motion the bar jumps to full within the same event and the cover does not lift
    // at all. The artwork has no image to load, so its generated key is the one shown.
    QCOMPARE(card->barProgress(), 1.0);
    QCOMPARE(cover->raise(), 0.0);
    QVERIFY(!cover->isRaised());
    QCOMPARE(cover->artwork()->shownGeneratedKey(), u"generated-1"_s);

    ReducedMotion::instance().setOverride(false);
    // The card is still hovered from the first enter, so a leave goes first to make the second
    // enter a real change under the new motion setting.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    QApplication::sendEvent(card, &enter);
    QVERIFY(cover->isRaised());
    QTRY_COMPARE(cover->raise(), 1.0);
}

// Pages count from zero, so page 2 of 3 is the last one. A single page disables both buttons.
void TestMarketplaceLineup::pagination_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("first of 3") << 0 << 3 << false << true;
    QTest::newRow("middle of 3") << 1 << 3 << true << true;
    QTest::newRow("last of 3") << 2 << 3 << true << false;
    QTest::newRow("only page") << 0 << 1 << false << false;
}

void TestMarketplaceLineup::pagination()
{
    QFETCH(int, page);
    QFETCH(int, pages);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    for (const AppStrings *table : {&AppStrings::english(), &AppStrings::chinese()}) {
        // The bar is built under a scope holding the table of this round, so its texts must come
        // from that table and not from a fixed language.
        AppStringsScope scope(*table);
        auto *bar = new MarketplaceLineupPagination(page, pages, {}, &scope);
        QCOMPARE(bar->findChild<QPushButton *>(u"marketplace-previous-page"_s)->isEnabled(),
                 previous);
        QCOMPARE(bar->findChild<QPushButton *>(u"marketplace-next-page"_s)->isEnabled(), next);
        // The indicator counts from one, so page 0 of 3 is labelled as page 1.
        QCOMPARE(bar->findChild<QLabel *>(u"marketplace-page-indicator"_s)->text(),
                 table->marketplacePageLabel(page + 1, pages));
        const MarketplaceTexts texts(*table);
        QCOMPARE(bar->findChild<QPushButton *>(u"marketplace-next-page"_s)->text(),
                 texts.lineupNextPage());
        QCOMPARE(bar->findChild<QPushButton *>(u"marketplace-previous-page"_s)->text(),
                 texts.lineupPreviousPage());
        // Guards the comparisons above: if both tables gave the same text, they would pass even
        // when the bar ignored its scope.
        QCOMPARE(texts.lineupNextPage() == u"Next"_s, table == &AppStrings::english());
    }
}

void TestMarketplaceLineup::paginationAnnouncesAndTurns()
{
    QList<int> asked;
    MarketplaceLineupPagination bar(1, 3, [&asked](int page) { asked.append(page); });
    bar.resize(500, 80);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseClick(bar.findChild<QPushButton *>(u"marketplace-next-page"_s), Qt::LeftButton);
    QTest::mouseClick(bar.findChild<QPushButton *>(u"marketplace-previous-page"_s), Qt::LeftButton);
    // The bar only asks for a page and does not turn by itself. Both answers are counted from page
    // 1: had the first click moved it to 2, the second would have asked for 1 instead of 0. The
    // owner has to call setPage.
    QCOMPARE(asked, QList<int>({2, 0}));
    bar.setPage(2, 3);
    QVERIFY(!bar.findChild<QPushButton *>(u"marketplace-next-page"_s)->isEnabled());
    QCOMPARE(bar.findChild<QLabel *>(u"marketplace-page-indicator"_s)->accessibleName(),
             AppStrings::english().marketplacePageLabel(3, 3));

    // Narrow, the three items wrap onto lines of their own, still centred.
    const int wide = bar.heightForWidth(600);
    const int narrow = bar.heightForWidth(120);
    QVERIFY(narrow > 2 * wide - 16);
    bar.resize(120, narrow);
    const QRect next = bar.findChild<QPushButton *>(u"marketplace-next-page"_s)->geometry();
    const QRect previous = bar.findChild<QPushButton *>(u"marketplace-previous-page"_s)->geometry();
    QVERIFY(next.top() > previous.bottom());
    // Half of 120 is 60. QRect::center() works in whole pixels, so the middle may be off by one.
    QVERIFY(std::abs(next.center().x() - 60) <= 1);
}

void TestMarketplaceLineup::ratingIsOneLabel()
{
    MarketplaceLineupRating rating(3, std::nullopt);
    QCOMPARE(rating.stars(), 3);
    QCOMPARE(rating.accessibleName(), AppStrings::english().marketplacePromotionRating(3));
    // Five stars of 14 and four gaps of 2 make 78 by 14. The size covers all five stars even
    // though the rating is 3.
    QCOMPARE(rating.sizeHint(), QSize(5 * 14 + 4 * 2, 14));
    // With no child widgets, a screen reader meets the rating as a single text and not as five
    // separate stars.
    QVERIFY(rating.findChildren<QWidget *>().isEmpty());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&rating);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    QCOMPARE(accessible->text(QAccessible::Name),
             AppStrings::english().marketplacePromotionRating(3));

    MarketplaceLineupStatus status(u"Running"_s, {}, Qt::green);
    QAccessibleInterface *pill = QAccessible::queryAccessibleInterface(&status);
    QCOMPARE(pill->role(), QAccessible::StaticText);
    QCOMPARE(pill->text(QAccessible::Name), u"Running"_s);
}

void TestMarketplaceLineup::logoSwitchDropsLateAccent()
{
    QTemporaryDir root;
    FakeService service;
    // The red logo answers 400 ms late and the blue one at once, so the older request finishes
    // after the newer one.
    service.route(
        "GET",
        "/red.png",
        FakeResponse::bytes(TestImages::pngBytes({40, 40}, QColor(200, 30, 30)), "image/png")
            .withDelay(400));
    service.route(
        "GET",
        "/blue.png",
        FakeResponse::bytes(TestImages::pngBytes({40, 40}, QColor(20, 40, 180)), "image/png"));
    ImageFileCache cache(root.path());
    const CachedNetworkImageProvider red(cache, service.url(u"/red.png").toString());
    const CachedNetworkImageProvider blue(cache, service.url(u"/blue.png").toString());

    MarketplaceLineupCard card(red, new QLabel(u"c"_s), nullptr);
    QList<QColor> shown;
    // Records the accent at each look change, so that even a brief flash of red would be caught,
    // not just a wrong final colour.
    connect(&card, &MarketplaceLineupCard::lookChanged, this, [&card, &shown]() {
        if (card.logoAccent())
            shown.append(*card.logoAccent());
    });
    // Waits until the red request has reached the service. Switching earlier might mean that no
    // late answer exists to be dropped.
    QTRY_VERIFY(service.requestCount() >= 1);
    card.setLogo(blue);
    QTRY_VERIFY(card.logoAccent().has_value());
    QCOMPARE(card.logoAccent()->rgb(), qRgb(20, 40, 180));
    // Let the red answer arrive; it must not be used.
    QTest::qWait(600);
    QCOMPARE(card.logoAccent()->rgb(), qRgb(20, 40, 180));
    for (const QColor &colour : shown)
        QCOMPARE(colour.rgb(), qRgb(20, 40, 180));

    // An equal provider is the same image load: nothing is analysed again.
    const int before = int(shown.size());
    // This is a new provider object with the same cache and address. The accent must still be
    // there right after the call, with no further look change recorded.
    card.setLogo(CachedNetworkImageProvider(cache, service.url(u"/blue.png").toString()));
    QCOMPARE(card.logoAccent()->rgb(), qRgb(20, 40, 180));
    QCOMPARE(shown.size(), before);
}

void TestMarketplaceLineup::imagesAndTheirFallbacks()
{
    QTemporaryDir root;
    FakeService service;
    // The delay keeps the logo away long enough for the checks on the empty tile to run before it
    // arrives.
    service.route("GET",
                  "/logo.png",
                  FakeResponse::bytes(TestImages::pngBytes({30, 30}, Qt::darkGreen), "image/png")
                      .withDelay(200));
    service.route("GET",
                  "/art.png",
                  FakeResponse::bytes(TestImages::pngBytes({160, 100}, Qt::blue), "image/png"));
    service.route("GET", "/broken.png", FakeResponse::error(404, u"x"_s, u"y"_s));
    ImageFileCache cache(root.path());
    const auto at = [&cache, &service](const char *path) {
        return CachedNetworkImageProvider(cache, service.url(QString::fromLatin1(path)).toString());
    };

    auto *artwork = new MarketplaceLineupArtwork(Qt::red, at("/art.png"), u"key-1"_s);
    auto *broken = new MarketplaceLineupArtwork(Qt::red, at("/broken.png"), u"key-2"_s);
    auto *cover = new MarketplaceLineupCover(artwork, {});
    MarketplaceLineupCard card(at("/logo.png"), column({cover, broken}), nullptr);
    MarketplaceLineupLogoTile *tile = cover->logoTile();
    // The plate until the logo's first frame.
    QVERIFY(!tile->showsLogo());
    QCOMPARE(QRectF(tile->tileRect()).size(), QSizeF(56, 56));
    QTRY_VERIFY(tile->showsLogo());
    QTRY_VERIFY(artwork->showsImage());
    // An empty key means the generated picture has given way to the loaded one. The broken artwork
    // never gets an image, so it keeps key-2.
    QCOMPARE(artwork->shownGeneratedKey(), QString());
    // Gives the 404 answer time to arrive, so the check covers a failed load and not merely a
    // pending one.
    QTest::qWait(200);
    QVERIFY(!broken->showsImage());
    QCOMPARE(broken->shownGeneratedKey(), u"key-2"_s);

    // A logo that fails keeps the plate and the fallback accent.
    card.setLogo(at("/broken.png"));
    QVERIFY(!tile->showsLogo());
    QTest::qWait(200);
    QVERIFY(!tile->showsLogo());
    QCOMPARE(card.logoAccent(), std::nullopt);
    // With no accent taken from a logo, the card falls back to a colour of the theme around it.
    QCOMPARE(card.look().accent, ThemeScope::of(&card).scheme.onSurfaceVariant);
}

void TestMarketplaceLineup::piecesOutsideACard()
{
    ReducedMotion::instance().setOverride(false);
    MarketplaceLineupCover cover(new MarketplaceLineupArtwork(Qt::red, std::nullopt, u"k"_s), {});
    cover.resize(320, 228);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QVERIFY(!cover.isRaised());
    QCOMPARE(cover.heightForWidth(320), 200 + 28);
    // The tile sits 16 in from the start, its bottom at the cover's bottom.
    const QRect tile = cover.logoTile()->geometry();
    // The tile widget begins kGrowth to the left of the visible tile, so that amount is added back
    // to get the inset of 16. QRect::bottom() is the last pixel inside, hence height - 1.
    QCOMPARE(tile.left() + MarketplaceLineupLogoTile::kGrowth, 16);
    QCOMPARE(tile.bottom(), cover.height() - 1);
}

void TestMarketplaceLineup::starColourFollowsTheme()
{
    for (const VantleBrightness brightness : {VantleBrightness::Light, VantleBrightness::Dark}) {
        ThemeScope scope(VantleAppTheme::standard(brightness));
        // The rating is created without a parent and joins the scope afterwards, so a colour fixed
        // in the constructor could not follow the theme of each round.
        auto *rating = new MarketplaceLineupRating(2, u"Pick"_s);
        scope.setChild(rating);
        QCOMPARE(rating->starColor(),
                 brightness == VantleBrightness::Dark ? QColor(0xFF, 0xD5, 0x4F)
                                                      : QColor(0xFF, 0x8F, 0x00));
        QCOMPARE(rating->accessibleName(),
                 AppStrings::english().marketplacePromotionRating(2, u"Pick"_s));
    }
}

// QTEST_MAIN creates the application object that widgets need before any test runs. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMarketplaceLineup)
#include "tst_marketplace_lineup.moc"
