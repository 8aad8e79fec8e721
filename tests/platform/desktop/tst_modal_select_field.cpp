/*
 * Drives a select field and its popup menu in a shown window and checks how the menu is sized,
 * placed, opened, searched, chosen from and closed. Harness builds the scope, navigator and page
 * around one field and collects the reported values in its changes list. An open menu is a route
 * of its own, so a navigator depth of 1 means closed and 2 means open. The menu, its list and its
 * model are reached through the field, so a test has to open the menu before it reads or clicks
 * rows.
 */
#include "platform/desktop/desktop_popover_barrier.h"
#include "platform/desktop/desktop_popover_scope.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/desktop/modal_select_option_model.h"
#include "platform/navigation/app_navigator.h"

#include "support/button_drive.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Values count from 1 while rows count from 0: row 1 is Beta with value 2, row 3 is Gamma with
// value 4. Salt is the disabled one, and it also contains "al", so a search for that text finds a
// disabled option too.
QList<ModalSelectOption> fruitOptions()
{
    return {
        ModalSelectOption::of(1, u"Alpha"_s),
        ModalSelectOption::of(2, u"Beta"_s, u"Second letter"_s),
        ModalSelectOption::of(3, u"Salt"_s, {}, false),
        ModalSelectOption::of(4, u"Gamma"_s),
    };
}

// The change callback captures this, so a Harness must stay where it was built. The QWidget member
// already rules out copying it.
struct Harness
{
    QWidget window;
    AppNavigator *navigator = nullptr;
    ModalSelectField *field = nullptr;
    QList<int> changes;

    explicit Harness(QSize size = {800, 600})
    {
        // Without margins the scope fills the window, so the window size passed in is also the
        // room the menu gets.
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scope = new DesktopPopoverScope(&window);
        layout->addWidget(scope);
        navigator = new AppNavigator;
        scope->setChild(navigator);
        auto *page = new QWidget;
        field = new ModalSelectField(page);
        field->setGeometry(40, 60, 240, 56);
        field->setLabel(u"Fruit"_s);
        field->setOptions(fruitOptions());
        // The field is enabled when it has both options and a callback; disabledField takes away
        // one of them at a time.
        field->setOnChangedAs<int>([this](const int &value) { changes.append(value); });
        navigator->push(AppRoute::page(page));
        window.resize(size);
        window.show();
        // Clicks and focus need a window that is really on screen, so the tests start after it is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Clicks the middle of the field and runs the events this queued before asking for the menu.
    // The result is null when nothing opened, which is why callers check it.
    ModalSelectMenu *open()
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QCoreApplication::processEvents();
        return field->menu();
    }

    // The barrier is the widget of the top route. With the menu closed the top route is the plain
    // page, the cast fails and the result is null.
    DesktopPopoverBarrier *barrier() const
    {
        const std::optional<AppRoute> top = navigator->currentRoute();
        return top ? qobject_cast<DesktopPopoverBarrier *>(top->widget.data()) : nullptr;
    }

    // Reads the open menu's model, so the labels are those left after filtering, in row order. The
    // menu must be open.
    QStringList shownLabels() const
    {
        QStringList labels;
        const ModalSelectOptionModel *model = field->menu()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            labels.append(model->index(row).data().toString());
        return labels;
    }

    // An item view takes mouse events on its viewport, and visualRect is in viewport coordinates,
    // so the click goes there and not to the list itself. The row counts among the rows now shown.
    void clickRow(int row)
    {
        QListView *list = field->menu()->optionList();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

} // namespace

class TestModalSelectField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuSize_data();
    void menuSize();
    void openMenuIsSizedAndAnchoredUnderTheField_data();
    void openMenuIsSizedAndAnchoredUnderTheField();
    void opensEveryWay_data();
    void opensEveryWay();
    void search_data();
    void search();
    void searchIsClearedOnClose();
    void choosingReportsTheValue_data();
    void choosingReportsTheValue();
    void disabledField_data();
    void disabledField();
    void focusReturnsToTheField_data();
    void focusReturnsToTheField();
    void valueWithoutOption();
};

// The expected heights fit 65% of the window height with a limit of 360: 400 gives 260, 500 gives
// 325, and 1000 would give 650 but is cut to 360. The width is 320, or the compact width if set,
// and shrinks to a narrower window.
void TestModalSelectField::menuSize_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<std::optional<qreal>>("compactWidth");
    QTest::addColumn<QSize>("expected");
    // The type streamed into a row has to match its column, so the empty case is a typed optional
    // and not a bare std::nullopt.
    const std::optional<qreal> none;
    QTest::newRow("window 400 high") << QSize(800, 400) << none << QSize(320, 260);
    QTest::newRow("window 1000 high") << QSize(800, 1000) << none << QSize(320, 360);
    QTest::newRow("narrow window") << QSize(300, 500) << none << QSize(300, 325);
    QTest::newRow("compact width")
        << QSize(800, 400) << std::optional<qreal>(284) << QSize(284, 260);
    QTest::newRow("compact, narrower window")
        << QSize(250, 400) << std::optional<qreal>(284) << QSize(250, 260);
}

void TestModalSelectField::menuSize()
{
    QFETCH(QSize, window);
    QFETCH(std::optional<qreal>, compactWidth);
    QFETCH(QSize, expected);
    QCOMPARE(ModalSelectMenu::menuSize(window, compactWidth), expected);
}

void TestModalSelectField::openMenuIsSizedAndAnchoredUnderTheField_data()
{
    QTest::addColumn<std::optional<qreal>>("compactWidth");
    QTest::addColumn<int>("width");
    QTest::newRow("form field") << std::optional<qreal>() << 320;
    QTest::newRow("compact pill") << std::optional<qreal>(284) << 284;
}

void TestModalSelectField::openMenuIsSizedAndAnchoredUnderTheField()
{
    QFETCH(std::optional<qreal>, compactWidth);
    QFETCH(int, width);
    Harness h(QSize(800, 400));
    QList<ModalSelectOption> many;
    // Thirty options need more room than the menu may take, so the height limit decides the
    // panel's height: 65% of 400 is 260.
    for (int i = 0; i < 30; ++i)
        many.append(ModalSelectOption::of(i, u"Option %1"_s.arg(i)));
    h.field->setOptions(many);
    h.field->setCompactWidth(compactWidth);
    h.field->setOptionsKey(u"image-creation-selection-modal"_s);
    // The page has no layout to resize the field, so it takes its hint by hand once the compact
    // width is set. The position from Harness stays.
    h.field->resize(h.field->sizeHint());

    QVERIFY(h.open());
    QCOMPARE(h.field->menu()->objectName(), u"image-creation-selection-modal"_s);
    const QWidget *panel = h.barrier()->panel();
    QCOMPARE(panel->width(), width);
    QCOMPARE(panel->height(), 260);
    // The field's corner is brought into the navigator's coordinates before the comparison. The
    // panel shares its left edge and starts one kMenuGap below the field's current height.
    const QPoint fieldTopLeft = h.field->mapTo(h.navigator, QPoint(0, 0));
    QCOMPARE(panel->x(), fieldTopLeft.x());
    QCOMPARE(panel->y(), fieldTopLeft.y() + h.field->height() + ModalSelectField::kMenuGap);
}

void TestModalSelectField::opensEveryWay_data()
{
    // The rows come from the shared list of press ways, so a way added there is tested here as
    // well.
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

void TestModalSelectField::opensEveryWay()
{
    QFETCH(QString, way);
    Harness h;
    QVERIFY(ButtonDrive::drive(h.field, way));
    QTRY_VERIFY(h.field->isMenuOpen());
    QVERIFY(h.field->menu());
    QCOMPARE(h.navigator->depth(), 2);
}

// searchText is what the field keeps of the typed text: trimmed and in lower case, so "  AL "
// becomes "al" and spaces alone count as no search. The match may lie inside a label, as in Salt.
void TestModalSelectField::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{u"Alpha"_s, u"Beta"_s, u"Salt"_s, u"Gamma"_s};
    QTest::newRow("empty") << QString() << QString() << all;
    QTest::newRow("only spaces") << u"   "_s << QString() << all;
    QTest::newRow("inside the label") << u"al"_s << u"al"_s << QStringList{u"Alpha"_s, u"Salt"_s};
    QTest::newRow("spaces and capitals")
        << u"  AL "_s << u"al"_s << QStringList{u"Alpha"_s, u"Salt"_s};
    QTest::newRow("no match") << u"zz"_s << u"zz"_s << QStringList();
}

void TestModalSelectField::search()
{
    QFETCH(QString, typed);
    QFETCH(QString, searchText);
    QFETCH(QStringList, shown);
    Harness h;
    h.field->setSearchable(true);
    ModalSelectMenu *menu = h.open();
    // The pointer is tested first, so a menu that failed to open ends the test here instead of
    // being dereferenced.
    QVERIFY(menu && menu->searchField());
    QTest::keyClicks(menu->searchField(), typed);
    QCOMPARE(h.field->searchText(), searchText);
    QCOMPARE(h.shownLabels(), shown);
}

void TestModalSelectField::searchIsClearedOnClose()
{
    Harness h;
    h.field->setSearchable(true);
    ModalSelectMenu *menu = h.open();
    QTest::keyClicks(menu->searchField(), u"gam"_s);
    QCOMPARE(h.shownLabels(), QStringList{u"Gamma"_s});
    // Escape goes to the search field, which holds the typed text, and must still close the menu.
    QTest::keyClick(menu->searchField(), Qt::Key_Escape);
    QTRY_VERIFY(!h.field->isMenuOpen());
    QVERIFY(h.field->searchText().isEmpty());

    // The menu is fetched again after reopening, as the earlier pointer belongs to the one that
    // was closed.
    menu = h.open();
    QVERIFY(menu);
    QVERIFY(menu->searchField()->text().isEmpty());
    QCOMPARE(h.shownLabels().size(), 4);
}

void TestModalSelectField::choosingReportsTheValue_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("changes");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("enabled option") << 1 << QList<int>{2} << false;
    QTest::newRow("disabled option") << 2 << QList<int>{} << true;
}

void TestModalSelectField::choosingReportsTheValue()
{
    QFETCH(int, row);
    QFETCH(QList<int>, changes);
    QFETCH(bool, staysOpen);
    Harness h;
    QVERIFY(h.open());
    h.clickRow(row);
    // The report is compared without waiting, so it has to happen within the click itself, while
    // closing may take more turns of the event loop.
    QCOMPARE(h.changes, changes);
    QTRY_COMPARE(h.field->isMenuOpen(), staysOpen);
    QCOMPARE(h.navigator->depth(), staysOpen ? 2 : 1);
}

void TestModalSelectField::disabledField_data()
{
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<bool>("withOptions");
    QTest::newRow("no callback") << false << true;
    QTest::newRow("no options") << true << false;
}

void TestModalSelectField::disabledField()
{
    QFETCH(bool, withCallback);
    QFETCH(bool, withOptions);
    Harness h;
    if (!withCallback)
        h.field->setOnChanged({});
    if (!withOptions)
        h.field->setOptions({});
    QVERIFY(!h.field->isEnabled());
    QCOMPARE(h.field->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(h.field, Qt::LeftButton);
    // Qt does not deliver mouse clicks to a disabled widget, so toggleMenu is also called directly
    // to show that the field itself refuses. The events run afterwards would let a delayed opening
    // show up.
    h.field->toggleMenu();
    QCoreApplication::processEvents();
    QVERIFY(!h.field->isMenuOpen());
    QCOMPARE(h.navigator->depth(), 1);
}

void TestModalSelectField::focusReturnsToTheField_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen by keyboard") << true;
    QTest::newRow("closed with Escape") << false;
}

void TestModalSelectField::focusReturnsToTheField()
{
    QFETCH(bool, choose);
    Harness h;
    h.field->setFocus();
    QTRY_VERIFY(h.field->hasFocus());
    QTest::keyClick(h.field, Qt::Key_Space);
    QTRY_VERIFY(h.field->isMenuOpen());
    QListView *list = h.field->menu()->optionList();
    // Without a search field the option list takes the focus, and the keys below are sent to it.
    QTRY_VERIFY(list->hasFocus());
    if (choose) {
        // Return picks the current row. Row 3 is Gamma, so the reported value is 4.
        list->setCurrentIndex(list->model()->index(3, 0));
        QTest::keyClick(list, Qt::Key_Return);
    } else {
        QTest::keyClick(list, Qt::Key_Escape);
    }
    QTRY_VERIFY(!h.field->isMenuOpen());
    QTRY_VERIFY(h.field->hasFocus());
    QCOMPARE(h.changes, choose ? QList<int>{4} : QList<int>{});
}

void TestModalSelectField::valueWithoutOption()
{
    Harness h;
    h.field->setValue(2);
    QCOMPARE(h.field->chosenIndex(), 1);
    QCOMPARE(h.field->accessibleName(), u"Fruit: Beta"_s);
    QCOMPARE(h.field->valueAs<int>(), 2);

    // No option has the value 99, so there is no chosen index and the accessible name falls back
    // to the label alone. The menu still opens, with no row marked as chosen.
    h.field->setValue(99);
    QCOMPARE(h.field->chosenIndex(), std::nullopt);
    QCOMPARE(h.field->accessibleName(), u"Fruit"_s);
    QVERIFY(h.open());
    const ModalSelectOptionModel *model = h.field->menu()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        QVERIFY(!model->index(row).data(ModalSelectOptionModel::ChosenRole).toBool());
}

// The Q_OBJECT class stands in a .cpp file, so its moc output is included below, after the class
// is complete.
QTEST_MAIN(TestModalSelectField)
#include "tst_modal_select_field.moc"
