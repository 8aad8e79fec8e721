/*
 * Checks both ways of picking an image: through a selector passed by the caller, and through the
 * file dialog that opens when none is given. Each test holds the task that selectGalleryImage
 * returns and runs it to its end with awaitTask. The dialog tests answer or remove the dialog
 * between these two steps, while the task is still pending.
 */
#include "platform/controls/select_gallery_image.h"
#include "support/await_task.h"
#include "support/test_paths.h"

#include <QFileDialog>
#include <QPointer>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Takes the file by value, so the coroutine frame keeps its own copy for as long as the task
// lives.
QCoro::Task<std::optional<QString>> answer(std::optional<QString> file)
{
    co_return file;
}

} // namespace

class TestSelectGalleryImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void asksTheSelector_data();
    void asksTheSelector();
    void dialogPicksOverTheWindow_data();
    void dialogPicksOverTheWindow();
    void dialogEndsWithItsParent();
};

void TestSelectGalleryImage::initTestCase()
{
    // Qt's own dialog, which the tests can find and answer.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestSelectGalleryImage::asksTheSelector_data()
{
    QTest::addColumn<std::optional<QString>>("picked");

    QTest::newRow("picked") << std::optional<QString>(u"/photos/cat.png"_s);
    QTest::newRow("cancelled") << std::optional<QString>();
}

void TestSelectGalleryImage::asksTheSelector()
{
    QFETCH(std::optional<QString>, picked);

    QWidget window;
    // Shared, because the selector may be copied as a std::function is, and each copy must record
    // into the same list.
    auto sources = std::make_shared<std::vector<ImageSource>>();
    const ImageSelector selector = [sources, picked](ImageSource source) {
        sources->push_back(source);
        return answer(picked);
    };

    QCOMPARE(awaitTask(selectGalleryImage(&window, selector)), picked);
    QCOMPARE(*sources, std::vector<ImageSource>{ImageSource::gallery});
    // No dialog of its own when a selector answers.
    QVERIFY(window.findChild<QFileDialog *>() == nullptr);
}

void TestSelectGalleryImage::dialogPicksOverTheWindow_data()
{
    QTest::addColumn<bool>("accept");

    QTest::newRow("picked") << true;
    QTest::newRow("cancelled") << false;
}

void TestSelectGalleryImage::dialogPicksOverTheWindow()
{
    QFETCH(bool, accept);

    QWidget window;
    window.resize(900, 700);
    // The call gets this child, yet the dialog must be parented to the window around it, which is
    // checked below.
    auto *button = new QWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCoro::Task<std::optional<QString>> picking = selectGalleryImage(button);
    // Found without running the event loop, so the dialog must be open by the time the call
    // returns its task.
    QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), u"select-gallery-image-dialog"_s);
    QCOMPARE(dialog->parentWidget(), &window);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QVERIFY(dialog->nameFilters().constFirst().contains(u"*.png"_s));

    // Has to be a file that exists, because a dialog in ExistingFile mode does not accept a
    // missing one.
    const QString file = TestPaths::source("tests/platform/controls/tst_select_gallery_image.cpp");
    if (accept) {
        dialog->selectFile(file);
        // QFileDialog narrows accept to protected, so the call goes through QDialog; it is virtual
        // and still runs the file dialog's own version.
        static_cast<QDialog *>(dialog.data())->accept();
    } else {
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    const std::optional<QString> picked = awaitTask(std::move(picking));
    QCOMPARE(picked, accept ? std::optional<QString>(file) : std::nullopt);
    QTRY_VERIFY(dialog.isNull());
}

void TestSelectGalleryImage::dialogEndsWithItsParent()
{
    QWidget window;
    window.resize(900, 700);
    auto *page = new QWidget(&window);
    window.show();

    QCoro::Task<std::optional<QString>> picking = selectGalleryImage(page);
    QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>();
    QVERIFY(dialog);
    // Only the page goes and the window stays, so the dialog has to end with the widget it was
    // asked from.
    delete page;

    QCOMPARE(awaitTask(std::move(picking), 2000), std::nullopt);
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(TestSelectGalleryImage)
#include "tst_select_gallery_image.moc"
