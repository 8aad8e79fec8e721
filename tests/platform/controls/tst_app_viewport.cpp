/*
 * Checks how a viewport keeps its child clear of the left and right safe-area insets, and how a
 * widget finds the size it should measure against. Insets narrow the child, the remaining size
 * becomes the media size, and descendants look it up through their nearest viewport.
 */
#include "platform/controls/app_viewport.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestAppViewport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsClearOfTheSides_data();
    void keepsClearOfTheSides();
    void viewsMeasureAgainstTheNearestViewport();
};

void TestAppViewport::keepsClearOfTheSides_data()
{
    QTest::addColumn<QMargins>("insets");
    QTest::addColumn<QRect>("childGeometry");

    QTest::newRow("no insets") << QMargins() << QRect(0, 0, 400, 300);
    // The child starts at 20 and loses both sides in width: 400 - 20 - 10 = 370.
    QTest::newRow("left and right") << QMargins(20, 0, 10, 0) << QRect(20, 0, 370, 300);
    QTest::newRow("top and bottom ignored") << QMargins(0, 30, 0, 40) << QRect(0, 0, 400, 300);
    // Only the sides count: the width is 400 - 8 - 16 = 376, while top 30 and bottom 40 leave the
    // height at 300.
    QTest::newRow("all sides") << QMargins(8, 30, 16, 40) << QRect(8, 0, 376, 300);
}

void TestAppViewport::keepsClearOfTheSides()
{
    QFETCH(QMargins, insets);
    QFETCH(QRect, childGeometry);

    auto *child = new QWidget;
    AppViewport viewport(child);
    viewport.resize(400, 300);
    viewport.show();
    // Attached after the resize and show, so only a change caused by the insets is counted.
    QSignalSpy changed(&viewport, &AppViewport::mediaSizeChanged);
    viewport.setSafeAreaInsets(insets);
    QApplication::processEvents();

    QCOMPARE(child->geometry(), childGeometry);
    QCOMPARE(viewport.mediaSize(), childGeometry.size());
    // Top and bottom insets alone leave the media size as it was, so they must not signal.
    QCOMPARE(changed.count(), insets.left() + insets.right() > 0 ? 1 : 0);
}

void TestAppViewport::viewsMeasureAgainstTheNearestViewport()
{
    QWidget window;
    window.resize(1000, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(200, 0, 0, 0);
    auto *inner = new QWidget;
    auto *viewport = new AppViewport(inner);
    viewport->setSafeAreaInsets(QMargins(10, 0, 10, 0));
    layout->addWidget(viewport);
    auto *deep = new QWidget(inner);
    window.show();
    // The layout has to run first, since the sizes below depend on it.
    QApplication::processEvents();

    QCOMPARE(AppViewport::of(deep), viewport);
    // The layout margin takes 200 of the 1000, leaving the viewport 800 wide, and its insets take
    // another 20, which gives 780.
    QCOMPARE(AppViewport::mediaSizeOf(deep), QSize(780, 800));
    // The window has no viewport above it, so its own size is used.
    QCOMPARE(AppViewport::mediaSizeOf(&window), QSize(1000, 800));
}

QTEST_MAIN(TestAppViewport)
#include "tst_app_viewport.moc"
