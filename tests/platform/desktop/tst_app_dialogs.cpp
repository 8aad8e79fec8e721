/*
 * Checks the three ways of opening a dialog over an app window: what their tasks return, which
 * navigator they use, and how the modal sheet is sized. DialogWindow builds the window, and open
 * calls the chosen way with the shared content. awaitResult then collects the result in the
 * background, so the test can click while the task is pending. Opening pushes a route on a
 * navigator, the content's buttons pop it with a value, and that pop is what completes the task.
 */
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_modal_sheet.h"
#include "platform/navigation/app_navigator.h"
#include "support/await_task.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shared, so that a test failing before the task completes leaves it live memory to write.
using Outcome = std::shared_ptr<std::optional<std::optional<int>>>;

// The outer optional stays empty until the task completes, and the inner one is the dialog's own
// result. That keeps "still open" apart from "closed without a result".
Outcome awaitResult(QCoro::Task<std::optional<int>> task)
{
    auto outcome = std::make_shared<std::optional<std::optional<int>>>();
    // The lambda captures nothing and takes both as parameters, because parameters live in the
    // coroutine frame. Captures would go with the lambda object at the end of this statement,
    // while the coroutine is still waiting.
    [](QCoro::Task<std::optional<int>> task, Outcome outcome) -> QCoro::Task<> {
        *outcome = co_await std::move(task);
    }(std::move(task), outcome);
    return outcome;
}

// "OK" pops with 42, "Wrong" with a text that is no number, "Cancel" without a result.
QWidget *makeDialogContent(int height = 0)
{
    auto *content = new QWidget;
    content->setObjectName(u"dialog-content"_s);
    auto *layout = new QVBoxLayout(content);
    const auto addButton = [content, layout](const QString &name, std::optional<QVariant> value) {
        auto *button = new QPushButton(name, content);
        button->setObjectName(name);
        layout->addWidget(button);
        // Copies the button pointer and the value, since the parameters of addButton are gone by
        // the time of a click.
        QObject::connect(button, &QPushButton::clicked, button, [button, value] {
            // Looked up at click time: the content is built before it is in any navigator, and
            // must pop the one it was shown on.
            AppNavigator::of(button)->pop(value);
        });
    };
    addButton(u"OK"_s, QVariant(42));
    addButton(u"Wrong"_s, QVariant(u"forty-two"_s));
    addButton(u"Cancel"_s, std::nullopt);
    if (height > 0) {
        auto *filler = new QLabel(u"Tall content"_s, content);
        filler->setObjectName(u"filler"_s);
        filler->setMinimumHeight(height);
        layout->addWidget(filler);
    }
    return content;
}

// Strings, theme and a root navigator whose home page has the button that opens things; the
// home page may nest a second navigator.
struct DialogWindow
{
    // The widgets nest as window, theme, root navigator, home page, nested navigator, inner page
    // and opener. A dialog opened from the opener thus has both navigators above it, the nested
    // one nearer.
    AppStringsScope window;
    AppNavigator *root = new AppNavigator;
    AppNavigator *nested = new AppNavigator;
    QPushButton *opener = nullptr;

    explicit DialogWindow(const AppStrings &texts = AppStrings::english()) : window(texts)
    {
        auto *theme = new ThemeScope;
        window.setChild(theme);
        theme->setChild(root);
        auto *home = new QWidget;
        auto *layout = new QVBoxLayout(home);
        layout->addWidget(nested);
        auto *inner = new QWidget;
        // Needed before inner->layout() is used below, which would be null without it.
        new QVBoxLayout(inner);
        opener = new QPushButton(u"Open"_s, inner);
        inner->layout()->addWidget(opener);
        nested->push(AppRoute::page(inner, u"inner"_s));
        root->push(AppRoute::page(home, u"home"_s));
        window.resize(900, 1000);
        window.show();
        window.activateWindow();
        // Just warns, because a failed QVERIFY would return from this constructor and not from the
        // test. The Escape rows depend on an active window, as they send the key to the focused
        // widget.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the test window did not become active");
    }

    template <class T = QWidget> T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }

    void click(const QPoint &inWindow) const
    {
        // Goes through the window handle and not to a widget, so Qt finds what lies under the
        // point, as for a real click.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow);
    }
};

enum class Opener { dialog, desktopModal, appModal };

// The dialog reads dialogOptions alone, and the two modals read modalOptions alone. A
// barrierDismissible set on the dialog options does not reach the modals, so the rows that are not
// dismissible use the dialog.
QCoro::Task<std::optional<int>> open(Opener opener,
                                     QWidget *context,
                                     QWidget *content,
                                     AppDialogOptions dialogOptions = {},
                                     AppModalOptions modalOptions = {})
{
    switch (opener) {
    case Opener::dialog:
        return showAppDialog<int>(context, content, std::move(dialogOptions));
    case Opener::desktopModal: {
        // Takes over just the part of the modal options that DesktopModalOptions holds.
        DesktopModalOptions desktop = modalOptions;
        return showDesktopModal<int>(context, content, std::move(desktop));
    }
    case Opener::appModal:
        return showAppModal<int>(context, content, std::move(modalOptions));
    }
    // Reached only for a value outside the enum; it gives every path a return.
    return showAppDialog<int>(context, content);
}

} // namespace

// Makes the enum usable as a test data column.
Q_DECLARE_METATYPE(Opener)

class TestAppDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completesWithResult_data();
    void completesWithResult();
    void completesWithoutResultWhenWindowGoes_data();
    void completesWithoutResultWhenWindowGoes();
    void choosesNavigator_data();
    void choosesNavigator();
    void closeButton_data();
    void closeButton();
    void modalSize_data();
    void modalSize();
    void withoutNavigatorCompletesAtOnce();
};

void TestAppDialogs::completesWithResult_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<bool>("dismissible");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("expected");

    // An invalid QVariant means that no result is expected; the test turns it into nullopt.
    const QVariant none;
    // Three openers with five actions each give 15 rows, and the two rows below bring them to 17.
    for (const auto &[opener, name] : {std::pair(Opener::dialog, "dialog"),
                                       std::pair(Opener::desktopModal, "desktop modal"),
                                       std::pair(Opener::appModal, "app modal")}) {
        QTest::addRow("%s: OK", name) << opener << true << u"OK"_s << QVariant(42);
        QTest::addRow("%s: popped without a value", name) << opener << true << u"Cancel"_s << none;
        // The text cannot become the int that the task promises, so it has to end as no result and
        // not as 0.
        QTest::addRow("%s: popped with no number", name) << opener << true << u"Wrong"_s << none;
        QTest::addRow("%s: Escape", name) << opener << true << u"escape"_s << none;
        QTest::addRow("%s: click beside it", name) << opener << true << u"barrier"_s << none;
    }
    // Escape has to be ignored here; the 42 comes from the OK that the test presses afterwards.
    QTest::newRow("not dismissible: Escape, then OK")
        << Opener::dialog << false << u"escape"_s << QVariant(42);
    QTest::newRow("not dismissible: click beside it, then OK")
        << Opener::dialog << false << u"barrier"_s << QVariant(42);
}

void TestAppDialogs::completesWithResult()
{
    QFETCH(Opener, opener);
    QFETCH(bool, dismissible);
    QFETCH(QString, action);
    QFETCH(QVariant, expected);

    DialogWindow window;
    AppDialogOptions options;
    options.barrierDismissible = dismissible;
    const Outcome outcome = awaitResult(open(opener, window.opener, makeDialogContent(), options));
    // The home page and the dialog. This is checked with no wait, so the route is pushed before
    // the call returns.
    QCOMPARE(window.root->depth(), 2);

    if (action == u"escape"_s) {
        // The key goes to whatever has the focus, and for Escape to close the dialog that has to
        // be something inside it.
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (action == u"barrier"_s) {
        const QWidget *panel = window.find(u"desktop-popover-panel"_s);
        // Four pixels in from the bottom right corner, which is (896, 996) in a window of 900 by
        // 1000.
        const QPoint beside(window.window.width() - 4, window.window.height() - 4);
        // The panel's geometry is in its parent's coordinates, so the point is mapped there first.
        // If the panel covered the point, the click would not test the barrier.
        QVERIFY(
            !panel->geometry().contains(panel->parentWidget()->mapFrom(&window.window, beside)));
        window.click(beside);
    } else {
        QTest::mouseClick(window.find<QPushButton>(action), Qt::LeftButton);
    }

    if (!dismissible) {
        // Gives a dismissal that should not happen the time to show itself before the task is
        // checked as still pending.
        QTest::qWait(50);
        QVERIFY(!*outcome);
        QCOMPARE(window.root->depth(), 2);
        QTest::mouseClick(window.find<QPushButton>(u"OK"_s), Qt::LeftButton);
    }
    QTRY_VERIFY(*outcome);
    QCOMPARE(window.root->depth(), 1);
    const std::optional<int> expectedResult =
        expected.isValid() ? std::optional<int>(expected.toInt()) : std::nullopt;
    // The first star reaches the outer optional, known to be filled by now, and the second its
    // inner result.
    QCOMPARE(**outcome, expectedResult);
}

void TestAppDialogs::completesWithoutResultWhenWindowGoes_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::newRow("dialog") << Opener::dialog;
    QTest::newRow("desktop modal") << Opener::desktopModal;
    QTest::newRow("app modal") << Opener::appModal;
}

void TestAppDialogs::completesWithoutResultWhenWindowGoes()
{
    QFETCH(Opener, opener);

    auto window = std::make_unique<DialogWindow>();
    const Outcome outcome = awaitResult(open(opener, window->opener, makeDialogContent()));
    QTest::qWait(20);
    // Makes sure the task is pending before the window goes, so its end below is due to the
    // window.
    QVERIFY(!*outcome);

    // Destroys the navigators with the dialog still open. The task must then finish without a
    // result, or its awaiter would wait for ever.
    window.reset();
    QTRY_VERIFY(*outcome);
    QCOMPARE(**outcome, std::nullopt);
}

void TestAppDialogs::choosesNavigator_data()
{
    QTest::addColumn<bool>("useRootNavigator");
    QTest::newRow("root navigator") << true;
    QTest::newRow("nearest navigator") << false;
}

void TestAppDialogs::choosesNavigator()
{
    QFETCH(bool, useRootNavigator);

    DialogWindow window;
    AppDialogOptions options;
    options.useRootNavigator = useRootNavigator;
    options.name = u"chooser"_s;
    const Outcome outcome =
        awaitResult(open(Opener::dialog, window.opener, makeDialogContent(), options));

    AppNavigator *host = useRootNavigator ? window.root : window.nested;
    AppNavigator *other = useRootNavigator ? window.nested : window.root;
    // Both navigators start with one page, so the depths show which of them got the dialog.
    QCOMPARE(host->depth(), 2);
    QCOMPARE(other->depth(), 1);
    QCOMPARE(host->currentRoute()->name, u"chooser"_s);
    // The lookup from inside the content must find the same navigator, since the OK button pops
    // through it.
    QCOMPARE(AppNavigator::of(window.find(u"OK"_s)), host);

    QTest::mouseClick(window.find<QPushButton>(u"OK"_s), Qt::LeftButton);
    QTRY_VERIFY(*outcome);
    QCOMPARE(**outcome, std::optional<int>(42));
}

void TestAppDialogs::closeButton_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("label");
    QTest::newRow("English") << false << u"Close"_s;
    QTest::newRow("Chinese") << true << u"关闭"_s;
}

void TestAppDialogs::closeButton()
{
    QFETCH(bool, chinese);
    QFETCH(QString, label);

    DialogWindow window(chinese ? AppStrings::chinese() : AppStrings::english());
    const Outcome outcome = awaitResult(open(Opener::appModal, window.opener, makeDialogContent()));

    auto *close = window.find<QPushButton>(u"app-modal-close"_s);
    QVERIFY(close && close->isVisible());
    QCOMPARE(close->text(), label);
    QCOMPARE(close->accessibleName(), label);
    QVERIFY(close->width() >= 48 && close->height() >= 48);

    // Switches the language while the sheet is open. The label was right for the first language,
    // so the button has to show something else now.
    window.window.setStrings(chinese ? AppStrings::english() : AppStrings::chinese());
    QCOMPARE(close->text() == label, false);

    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(*outcome);
    QCOMPARE(**outcome, std::nullopt);
}

void TestAppDialogs::modalSize_data()
{
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<bool>("scroll");
    QTest::addColumn<bool>("sheetOptions");
    QTest::addColumn<std::optional<AppBoxConstraints>>("constraints");
    QTest::addColumn<int>("minWidth");
    QTest::addColumn<int>("maxWidth");

    // Left empty, so the sheet keeps its default limits, expected to give a width between 280 and
    // 560.
    const std::optional<AppBoxConstraints> theme;
    // The least and greatest width are both 400, which fixes the width, while the height stays
    // open.
    const AppBoxConstraints wide{400, 400, 0, QWIDGETSIZE_MAX};
    QTest::newRow("short") << 100 << false << false << theme << 280 << 560;
    // The sheet options change nothing here: the rows with them expect the same widths as the rows
    // without.
    QTest::newRow("short with sheet options") << 100 << false << true << theme << 280 << 560;
    QTest::newRow("short, scrolled") << 100 << true << false << theme << 280 << 560;
    QTest::newRow("tall, cut") << 1200 << false << false << theme << 280 << 560;
    QTest::newRow("tall, scrolled") << 1200 << true << false << theme << 280 << 560;
    QTest::newRow("tall, scrolled, with sheet options")
        << 1200 << true << true << theme << 280 << 560;
    QTest::newRow("given width") << 100 << false << false << std::optional<AppBoxConstraints>(wide)
                                 << 400 << 400;
}

void TestAppDialogs::modalSize()
{
    QFETCH(int, contentHeight);
    QFETCH(bool, scroll);
    QFETCH(bool, sheetOptions);
    QFETCH(std::optional<AppBoxConstraints>, constraints);
    QFETCH(int, minWidth);
    QFETCH(int, maxWidth);

    DialogWindow window;
    AppModalOptions options;
    options.scrollDesktopContent = scroll;
    options.desktopConstraints = constraints;
    if (sheetOptions) {
        options.isScrollControlled = true;
        options.showDragHandle = true;
        options.useSafeArea = true;
        options.backgroundColor = Qt::red;
        options.shapeRadius = 4;
    }
    const Outcome outcome = awaitResult(
        open(Opener::appModal, window.opener, makeDialogContent(contentHeight), {}, options));

    const auto *sheet = window.find<AppModalSheet>(u"app-modal-sheet"_s);
    const QWidget *panel = window.find(u"desktop-popover-panel"_s);
    QVERIFY(sheet && panel);
    QTRY_VERIFY(sheet->height() > 0);
    // The height the content would like, before the sheet limits it.
    const int natural = sheet->content()->sizeHint().height();
    QVERIFY(sheet->height() <= AppModalSheet::kMaxHeight);
    // Compares two conditions, so it holds both ways: content that wants more than the limit gets
    // exactly the limit, and other content stays below it.
    QCOMPARE(sheet->height() == AppModalSheet::kMaxHeight, natural > AppModalSheet::kMaxHeight);
    QVERIFY(sheet->width() >= minWidth && sheet->width() <= maxWidth);
    QCOMPARE(sheet->width(), panel->width());

    const QPushButton *close = sheet->closeButton();
    QVERIFY(close->isVisible());
    QVERIFY(sheet->rect().contains(close->geometry()));
    // The button keeps to the bottom edge even when tall content is cut, so the sheet can still be
    // closed.
    QCOMPARE(close->geometry().bottom(), sheet->rect().bottom());
    QVERIFY(close->height() >= 48);
    QCOMPARE(sheet->content()->mapTo(sheet, QPoint(0, 0)).y(), 16);

    auto *scrollArea = sheet->findChild<QScrollArea *>();
    // A scroll area exists only when asked for; without it, tall content is cut.
    QCOMPARE(scrollArea != nullptr, scroll);
    if (scrollArea) {
        const bool overflows = natural > AppModalSheet::kMaxHeight;
        // The short, scrolled row has a scroll area too, but with nothing to scroll its range must
        // be 0 and its bar hidden.
        QCOMPARE(scrollArea->verticalScrollBar()->maximum() > 0, overflows);
        QTRY_COMPARE(scrollArea->verticalScrollBar()->isVisible(), overflows);
    }
}

void TestAppDialogs::withoutNavigatorCompletesAtOnce()
{
    // Has no navigator above it, so there is nowhere to push the dialog.
    QWidget lonely;
    QPointer<QWidget> content = makeDialogContent();
    const std::optional<int> result = awaitTask(showAppDialog<int>(&lonely, content), 1000);
    QCOMPARE(result, std::nullopt);
    // The content was never shown, yet the call took it over and has to delete it, or it would
    // leak.
    QVERIFY(!content);
}

QTEST_MAIN(TestAppDialogs)
#include "tst_app_dialogs.moc"
