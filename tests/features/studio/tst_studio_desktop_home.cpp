/*
 * Checks the studio home's layout by building real widgets at chosen widths and comparing their
 * geometry with exact pixel gaps. The Home fixture puts a complete page into a ThemeScope, shows
 * it and waits for layout; tests then read rectangles through inHome, so that widgets with
 * different parents share one coordinate system. The card grid is tested without showing a window,
 * by calling its geometry methods directly, and the featured picture's placement is plain
 * arithmetic on rectangles. The data functions supply widths on both sides of each breakpoint.
 */
#include "features/studio/desktop/studio_desktop_action_hint.h"
#include "features/studio/desktop/studio_desktop_card_grid.h"
#include "features/studio/desktop/studio_desktop_featured.h"
#include "features/studio/desktop/studio_desktop_home.h"
#include "features/studio/desktop/studio_desktop_mode_card.h"
#include "features/studio/desktop/studio_desktop_recent.h"

#include "core/theme/theme_scope.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The card comes back without a parent, so the caller has to place it in a page or a ThemeScope.
// longActionLabelWraps reads the key back as the card's object name.
StudioDesktopModeCard *modeCard(const QString &key, const QString &action = u"New story"_s)
{
    return new StudioDesktopModeCard({.icon = 0xe0cc,
                                      .accent = QColor(0x76, 0x62, 0xCA),
                                      .title = u"Story video creation"_s,
                                      .description = u"Develop materials into a story."_s,
                                      .actionLabel = action,
                                      .tapKey = key});
}

// A card of a fixed height, as the grid's children are sized by it.
QWidget *fixedCard(int height)
{
    auto *card = new QWidget;
    card->setFixedHeight(height);
    return card;
}

// Builds and shows a page of a given width. All waiting happens in the constructor, so tests can
// measure as soon as it returns.
struct Home
{
    explicit Home(int width, bool withError = false)
    {
        theme = std::make_unique<ThemeScope>();
        // Null leaves the error out; wideFromSevenHundredTwenty then expects the cards 24 pixels
        // below the featured card, with no space kept for a message.
        auto *error = withError ? new QLabel(u"Failed"_s) : nullptr;
        home = new StudioDesktopHome(
            {.featured = new StudioDesktopFeatured({.title = u"Short drama"_s,
                                                    .description = u"From script to film."_s,
                                                    .actionLabel = u"Open short drama"_s,
                                                    .tapKey = u"studio-open-tavvi"_s}),
             .storyCard = modeCard(u"studio-create-story"_s),
             .canvasCard = modeCard(u"studio-create-canvas"_s),
             .error = error,
             .recent = new QLabel(u"recent"_s)});
        theme->setChild(home);
        // The viewport is the home's width: no frame, and no scroll bar at this height.
        theme->resize(width, 3000);
        // Sizes can still change until the window is exposed and the posted layout events have
        // run, hence the wait and the processEvents call before anything is measured.
        theme->show();
        QVERIFY(QTest::qWaitForWindowExposed(theme.get()));
        QCoreApplication::processEvents();
    }

    // mapTo needs home->widget() to be an ancestor of the given widget, which holds for the page's
    // parts and its column.
    QRect inHome(QWidget *widget) const
    {
        return QRect(widget->mapTo(home->widget(), QPoint(0, 0)), widget->size());
    }

    // Owns the window. The pointer below is never deleted by the fixture and must not be used once
    // theme is gone.
    std::unique_ptr<ThemeScope> theme;
    StudioDesktopHome *home = nullptr;
};

} // namespace

// The studio home's layout in the window: the wide and narrow forms, the centred column, the
// card grid's columns and the cards' contents.
class TstStudioDesktopHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wideFromSevenHundredTwenty_data();
    void wideFromSevenHundredTwenty();
    void columnStaysCentred();
    void errorSitsAboveTheCards();
    void gridColumns_data();
    void gridColumns();
    void shortLastRowStartsAtTheStart();
    void emptyRecentShowsTheEmptyState();
    void longActionLabelWraps();
    void featuredPictureCoversFromTheRight();
};

void TstStudioDesktopHome::wideFromSevenHundredTwenty_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("padding");
    // Neighbouring widths pin the switch to exactly 720: one pixel less gives the narrow form and
    // halves the padding.
    QTest::newRow("719") << 719 << false << 16;
    QTest::newRow("720") << 720 << true << 32;
}

void TstStudioDesktopHome::wideFromSevenHundredTwenty()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    QFETCH(int, padding);
    Home fixture(width);
    StudioDesktopHome *home = fixture.home;
    QCOMPARE(home->availableWidth(), width);
    QCOMPARE(home->isWide(), wide);
    QCOMPARE(home->padding(), padding);
    const QRect featured = fixture.inHome(home->parts().featured);
    QCOMPARE(featured.left(), padding);
    QCOMPARE(featured.top(), padding);
    // Padding comes off both sides: 720 - 2 * 32 = 656 in the wide form, 719 - 2 * 16 = 687 in the
    // narrow one.
    QCOMPARE(featured.width(), width - 2 * padding);
    const QRect story = fixture.inHome(home->parts().storyCard);
    const QRect canvas = fixture.inHome(home->parts().canvasCard);
    // QRect::bottom() is the last row inside the rectangle, so the + 1 steps to the first row
    // below it and 24 is the real gap. The same + 1 recurs with right() and bottom() further down.
    QCOMPARE(story.top(), featured.bottom() + 1 + 24);
    if (wide) {
        QCOMPARE(canvas.top(), story.top());
        QCOMPARE(canvas.left(), story.right() + 1 + 16);
        QCOMPARE(canvas.height(), story.height());
        // At 720 the cards share 656 - 16 = 640 pixels, 320 each; the tolerance allows for an odd
        // remainder that cannot be split evenly.
        QVERIFY(qAbs(story.width() - canvas.width()) <= 1);
    } else {
        QCOMPARE(canvas.left(), story.left());
        QCOMPARE(canvas.top(), story.bottom() + 1 + 16);
        QCOMPARE(canvas.width(), story.width());
    }
    const QRect recent = fixture.inHome(home->parts().recent);
    // The lower of the two cards sets the start: in the wide form they end level, in the narrow
    // form the canvas card ends last.
    QCOMPARE(recent.top(), std::max(story.bottom(), canvas.bottom()) + 1 + 32);
}

void TstStudioDesktopHome::columnStaysCentred()
{
    Home fixture(1800);
    const QRect column = fixture.inHome(fixture.home->column());
    // With 1800 pixels, even 1800 - 2 * 32 = 1736 exceeds the limit, so the column stops at 1480
    // and (1800 - 1480) / 2 = 160 remain on the left. Changing the constant means changing the
    // literals here too.
    QCOMPARE(column.width(), StudioDesktopHome::kMaxColumnWidth);
    QCOMPARE(column.left(), (1800 - 1480) / 2);
    QCOMPARE(fixture.inHome(fixture.home->parts().featured).width(), 1480);
}

void TstStudioDesktopHome::errorSitsAboveTheCards()
{
    Home fixture(900, true);
    const QRect featured = fixture.inHome(fixture.home->parts().featured);
    const QRect error = fixture.inHome(fixture.home->parts().error);
    const QRect story = fixture.inHome(fixture.home->parts().storyCard);
    // With an error present, the 24 pixel gap lies above the message and a smaller one of 16
    // separates it from the cards.
    QCOMPARE(error.top(), featured.bottom() + 1 + 24);
    QCOMPARE(story.top(), error.bottom() + 1 + 16);
}

void TstStudioDesktopHome::gridColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    // Each pair of rows straddles a breakpoint: two columns begin at 620 and three at 1000.
    QTest::newRow("619") << 619 << 1;
    QTest::newRow("620") << 620 << 2;
    QTest::newRow("999") << 999 << 2;
    QTest::newRow("1000") << 1000 << 3;
}

void TstStudioDesktopHome::gridColumns()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(StudioDesktopCardGrid::columnCount(width), columns);
    // Gaps are taken off before dividing: 620 gives (620 - 16) / 2 = 302, and 1000 gives (1000 -
    // 32) / 3, about 322.67.
    QCOMPARE(StudioDesktopCardGrid::itemWidth(width), qreal(width - (columns - 1) * 16) / columns);
    QWidget host;
    auto *grid = new StudioDesktopCardGrid(&host);
    QList<QWidget *> cards;
    for (int i = 0; i < 3; ++i) {
        cards.append(fixedCard(50));
        grid->addWidget(cards.last());
    }
    // The host is never shown, so no layout pass would come by itself; setting the geometry places
    // the cards at once.
    grid->setGeometry(QRect(0, 0, width, grid->heightForWidth(width)));
    // Widths are cut down while positions are rounded: at 999 the item width is 491.5, so a card
    // is 491 wide and the second starts at qRound(507.5) = 508.
    const int itemWidth = int(StudioDesktopCardGrid::itemWidth(width));
    QCOMPARE(cards[0]->width(), itemWidth);
    if (columns >= 2)
        QCOMPARE(cards[1]->geometry().topLeft(),
                 QPoint(qRound(StudioDesktopCardGrid::itemWidth(width) + 16), 0));
    else
        QCOMPARE(cards[1]->y(), 50 + 12);
    // Rows are 12 apart, unlike the 16 between columns: one row is 50, two are 50 + 12 + 50 = 112,
    // three are 3 * 50 + 2 * 12 = 174.
    QCOMPARE(grid->heightForWidth(width), columns == 3 ? 50 : columns == 2 ? 112 : 174);
}

void TstStudioDesktopHome::shortLastRowStartsAtTheStart()
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget host;
        host.setLayoutDirection(direction);
        auto *grid = new StudioDesktopCardGrid(&host);
        QList<QWidget *> cards;
        for (int i = 0; i < 5; ++i) {
            cards.append(fixedCard(40));
            grid->addWidget(cards.last());
        }
        grid->setGeometry(QRect(0, 0, 1000, grid->heightForWidth(1000)));
        // Five cards in three columns leave two for the last row. They keep the normal item width,
        // int(968 / 3.0) = 322, and are not stretched to fill it.
        const int item = int((1000 - 32) / 3.0);
        QCOMPARE(cards[3]->y(), 40 + 12);
        QCOMPARE(cards[4]->y(), 40 + 12);
        QCOMPARE(cards[3]->width(), item);
        if (direction == Qt::LeftToRight) {
            QCOMPARE(cards[3]->x(), 0);
            QCOMPARE(cards[4]->x(), cards[1]->x());
        } else {
            // Right to left, the row starts at the right edge, whose last pixel in a 1000 wide
            // grid is 999. The fifth card still lines up under the second.
            QCOMPARE(cards[3]->geometry().right(), 999);
            QCOMPARE(cards[4]->x(), cards[1]->x());
        }
    }
}

void TstStudioDesktopHome::emptyRecentShowsTheEmptyState()
{
    ThemeScope theme;
    auto *empty = new QLabel(u"No creations yet"_s);
    auto *recent = new StudioDesktopRecent({.cards = {},
                                            .onCreate = {},
                                            .emptyState = empty,
                                            .error = nullptr,
                                            .pagination = nullptr});
    theme.setChild(recent);
    // No grid is made for an empty card list; the given label is placed inside a card of its own,
    // recognised by its object name.
    QVERIFY(!recent->grid());
    QCOMPARE(empty->parentWidget()->objectName(), u"studio-recent-empty-card"_s);
}

void TstStudioDesktopHome::longActionLabelWraps()
{
    ThemeScope theme;
    auto *card = modeCard(u"studio-create-story"_s,
                          u"A very long call to action that cannot fit on one line of a narrow "
                          "card and has to wrap"_s);
    theme.setChild(card);
    theme.resize(260, 600);
    theme.show();
    QVERIFY(QTest::qWaitForWindowExposed(&theme));
    StudioDesktopActionHint *hint = card->actionHint();
    QLabel *label = hint->label();
    // For whole pixels this means at least two line heights: with a line height of 16, a single
    // line fails and 32 passes.
    QVERIFY(label->height() > 2 * label->fontMetrics().height() - 1);
    const QRect hintInCard(hint->mapTo(card, QPoint(0, 0)), hint->size());
    // Wrapping must also keep the hint inside the card, clear of its right edge by the 20 pixel
    // inset.
    QVERIFY(hintInCard.right() <= card->width() - 20);
    QCOMPARE(card->objectName(), u"studio-create-story"_s);
}

void TstStudioDesktopHome::featuredPictureCoversFromTheRight()
{
    // Wider than the picture's shape: the width decides, the middle of the right edges meet.
    const QRectF wide =
        StudioDesktopFeatured::pictureRect(QSizeF(960, 540), QRectF(0, 0, 1200, 200));
    // The larger scale wins: 1200 / 960 = 1.25 against 200 / 540, giving 1200 by 675. Centred on y
    // = 100, it runs 237.5 past the top and the bottom.
    QCOMPARE(wide.width(), 1200.0);
    QCOMPARE(wide.right(), 1200.0);
    QCOMPARE(wide.center().y(), 100.0);
    // Taller: the height decides and the picture runs past the start edge.
    const QRectF tall =
        StudioDesktopFeatured::pictureRect(QSizeF(960, 540), QRectF(0, 0, 400, 540));
    // Here the scale is 540 / 540 = 1 against 400 / 960, so the picture stays 960 wide and, with
    // its right edge at 400, starts at -560.
    QCOMPARE(tall.height(), 540.0);
    QCOMPARE(tall.right(), 400.0);
    QVERIFY(tall.left() < 0);
}

// These tests create widgets, so they need the full application object this macro sets up.
QTEST_MAIN(TstStudioDesktopHome)
#include "tst_studio_desktop_home.moc"
