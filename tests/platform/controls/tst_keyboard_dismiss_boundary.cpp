/*
 * Checks which widget holds the focus after a click inside a KeyboardDismissBoundary. Each row
 * names the widget that starts with the focus, the one clicked and the one expected to have the
 * focus afterwards. The test builds a small form whose object names match those rows, focuses,
 * clicks and compares.
 */
#include "platform/controls/keyboard_dismiss_boundary.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TestKeyboardDismissBoundary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickEndsEditing_data();
    void clickEndsEditing();
};

void TestKeyboardDismissBoundary::clickEndsEditing_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("focusAfter"); // empty: no focus inside the boundary

    QTest::newRow("line edit, label") << u"line"_s << u"label"_s << QString();
    QTest::newRow("line edit, empty space") << u"line"_s << u"content"_s << QString();
    QTest::newRow("line edit, button takes focus") << u"line"_s << u"button"_s << u"button"_s;
    QTest::newRow("line edit, itself") << u"line"_s << u"line"_s << u"line"_s;
    QTest::newRow("line edit, other field") << u"line"_s << u"notes"_s << u"notes"_s;
    QTest::newRow("text edit, inside its viewport") << u"notes"_s << u"viewport"_s << u"notes"_s;
    QTest::newRow("text edit, label") << u"notes"_s << u"label"_s << QString();
    // Clicking the label takes the focus from an editable field, but a read-only one has no
    // editing to end and keeps it.
    QTest::newRow("read-only field keeps focus") << u"readonly"_s << u"label"_s << u"readonly"_s;
}

void TestKeyboardDismissBoundary::clickEndsEditing()
{
    QFETCH(QString, focused);
    QFETCH(QString, clicked);
    QFETCH(QString, focusAfter);

    auto *content = new QWidget;
    content->setObjectName(u"content"_s);
    auto *layout = new QVBoxLayout(content);
    auto *line = new QLineEdit(content);
    line->setObjectName(u"line"_s);
    auto *readOnly = new QLineEdit(u"fixed"_s, content);
    readOnly->setObjectName(u"readonly"_s);
    readOnly->setReadOnly(true);
    auto *notes = new QPlainTextEdit(content);
    notes->setObjectName(u"notes"_s);
    // Clicks on a text edit land on its viewport, a child widget. Naming it lets a row check that
    // such a click counts as inside the field that has the focus.
    notes->viewport()->setObjectName(u"viewport"_s);
    auto *label = new QLabel(u"Name"_s, content);
    label->setObjectName(u"label"_s);
    auto *button = new QPushButton(u"Save"_s, content);
    button->setObjectName(u"button"_s);
    layout->addWidget(line);
    layout->addWidget(readOnly);
    layout->addWidget(notes);
    layout->addWidget(label);
    layout->addWidget(button);
    // Leaves an empty strip at the bottom of the form, which the "content" row clicks.
    layout->addSpacing(40);

    KeyboardDismissBoundary boundary(content);
    boundary.resize(320, 400);
    boundary.show();
    // Focus works through the active window. Without activation focusWidget would not report the
    // start widget and the wait below would time out.
    QApplication::setActiveWindow(&boundary);
    QVERIFY(QTest::qWaitForWindowActive(&boundary));

    auto *start = content->findChild<QWidget *>(focused);
    start->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), start);

    // findChild searches descendants only, so the content widget cannot be found by its own name
    // and is picked directly.
    QWidget *target = clicked == u"content"_s ? content : content->findChild<QWidget *>(clicked);
    QVERIFY(target);
    // The middle of the content would hit one of the fields, so the click goes 10 pixels above the
    // bottom edge, into the empty strip.
    const QPoint at = target == content ? QPoint(content->width() / 2, content->height() - 10)
                                        : target->rect().center();
    QTest::mouseClick(target, Qt::LeftButton, {}, at);

    QWidget *expected = focusAfter.isEmpty() ? nullptr : content->findChild<QWidget *>(focusAfter);
    QWidget *now = QApplication::focusWidget();
    // Focus that lies outside the boundary counts as none, so rows with an empty focusAfter
    // compare null with null.
    QCOMPARE(now && boundary.isAncestorOf(now) ? now : nullptr, expected);
}

QTEST_MAIN(TestKeyboardDismissBoundary)
#include "tst_keyboard_dismiss_boundary.moc"
