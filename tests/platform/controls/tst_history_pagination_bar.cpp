/*
 * Checks the enabled state, icons, texts and signals of HistoryPaginationBar's two buttons. Icons
 * are compared as rendered images, taken before, during and after loading, to see where the
 * loading indicator appears. The text test places the bar in an AppStringsScope and switches the
 * language while it is shown. The last test clicks the buttons and counts the requests with signal
 * spies.
 */
#include "core/strings/app_strings_scope.h"
#include "platform/controls/history_pagination_bar.h"

#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rendering gives pixels that can be compared. The ratio of 1.0 keeps the size independent of the
// screen, and the pixmap is drawn in the normal mode by default, so disabling a button does not by
// itself change the image.
QImage iconImage(const QPushButton *button)
{
    return button->icon().pixmap(button->iconSize(), 1.0).toImage();
}

QImage forwardIcon(const HistoryPaginationBar &bar)
{
    return iconImage(bar.forwardButton());
}

QImage backIcon(const HistoryPaginationBar &bar)
{
    return iconImage(bar.backButton());
}

} // namespace

class TestHistoryPaginationBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enablesButtons_data();
    void enablesButtons();
    void texts_data();
    void texts();
    void buttonsCarryKeysAndRunActions();
};

// Loading overrides both flags: with both directions possible, the two buttons are still disabled
// until it ends.
void TestHistoryPaginationBar::enablesButtons_data()
{
    QTest::addColumn<bool>("canGoBack");
    QTest::addColumn<bool>("canGoForward");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("backEnabled");
    QTest::addColumn<bool>("forwardEnabled");

    QTest::newRow("neither way") << false << false << false << false << false;
    QTest::newRow("back only") << true << false << false << true << false;
    QTest::newRow("forward only") << false << true << false << false << true;
    QTest::newRow("both ways") << true << true << false << true << true;
    QTest::newRow("loading, both ways") << true << true << true << false << false;
    QTest::newRow("loading, neither way") << false << false << true << false << false;
}

void TestHistoryPaginationBar::enablesButtons()
{
    QFETCH(bool, canGoBack);
    QFETCH(bool, canGoForward);
    QFETCH(bool, loading);
    QFETCH(bool, backEnabled);
    QFETCH(bool, forwardEnabled);

    HistoryPaginationBar bar;
    bar.setCanGoBack(canGoBack);
    bar.setCanGoForward(canGoForward);
    bar.show();
    // Both reference images must be taken before setLoading, while the forward button still shows
    // its chevron.
    const QImage chevron = forwardIcon(bar);
    const QImage backChevron = backIcon(bar);
    bar.setLoading(loading);

    QCOMPARE(bar.backButton()->isEnabled(), backEnabled);
    QCOMPARE(bar.forwardButton()->isEnabled(), forwardEnabled);
    // The indicator takes the chevron's place in the forward button only.
    QCOMPARE(forwardIcon(bar) != chevron, loading);
    QCOMPARE(backIcon(bar), backChevron);

    // Loading ends: the chevron comes back and the flags decide again.
    bar.setLoading(false);
    QCOMPARE(forwardIcon(bar), chevron);
    // Compared with the original flags, not the expected columns: in the "loading, both ways" row
    // both buttons were disabled and must now be enabled, without the flags being set again.
    QCOMPARE(bar.backButton()->isEnabled(), canGoBack);
    QCOMPARE(bar.forwardButton()->isEnabled(), canGoForward);
}

void TestHistoryPaginationBar::texts_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("forward");

    QTest::newRow("English") << false << 3 << u"Page 3"_s << u"Previous"_s << u"Next"_s;
    QTest::newRow("Chinese") << true << 12 << u"第 12 页"_s << u"上一页"_s << u"下一页"_s;
}

void TestHistoryPaginationBar::texts()
{
    QFETCH(bool, chinese);
    QFETCH(int, page);
    QFETCH(QString, pageText);
    QFETCH(QString, back);
    QFETCH(QString, forward);

    AppStringsScope scope(chinese ? AppStrings::chinese() : AppStrings::english());
    auto *bar = new HistoryPaginationBar;
    // The bar has to be inside the scope to take its language from there; the page is set
    // afterwards and must show in that language.
    scope.setChild(bar);
    bar->setPage(page);
    scope.show();

    QCOMPARE(bar->pageText(), pageText);
    QCOMPARE(bar->backButton()->text(), back);
    QCOMPARE(bar->forwardButton()->text(), forward);

    // A language switch applies at once.
    scope.setStrings(chinese ? AppStrings::english() : AppStrings::chinese());
    QCOMPARE(bar->backButton()->text(), chinese ? u"Previous"_s : u"上一页"_s);
    // The page number has to survive the switch: "Page 3" becomes "第 3 页", and "第 12 页" becomes
    // "Page 12".
    QCOMPARE(bar->pageText(), chinese ? u"Page %1"_s.arg(page) : u"第 %1 页"_s.arg(page));
}

// Both directions are allowed at the start, because a disabled button ignores clicks and would
// emit nothing.
void TestHistoryPaginationBar::buttonsCarryKeysAndRunActions()
{
    HistoryPaginationBar bar;
    bar.setBackKey(u"video-history-previous"_s);
    bar.setForwardKey(u"video-history-next"_s);
    bar.setCanGoBack(true);
    bar.setCanGoForward(true);
    bar.show();
    QSignalSpy back(&bar, &HistoryPaginationBar::backRequested);
    QSignalSpy forward(&bar, &HistoryPaginationBar::forwardRequested);

    // The keys serve as the buttons' object names, which is what findChild searches by.
    auto *previous = bar.findChild<QPushButton *>(u"video-history-previous"_s);
    auto *next = bar.findChild<QPushButton *>(u"video-history-next"_s);
    QVERIFY(previous && next);
    QTest::mouseClick(previous, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    // The uneven clicks, one back and two forward, would reveal signals wired to the wrong button.
    QCOMPARE(back.count(), 1);
    QCOMPARE(forward.count(), 2);

    // Both buttons are disabled while loading, so the two further clicks must leave the counts at
    // 1 and 2.
    bar.setLoading(true);
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(back.count(), 1);
    QCOMPARE(forward.count(), 2);
}

QTEST_MAIN(TestHistoryPaginationBar)
#include "tst_history_pagination_bar.moc"
