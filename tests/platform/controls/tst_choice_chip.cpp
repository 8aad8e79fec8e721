/*
 * Checks a chip that serves either as a choice, which can be switched on, or as an action, which
 * is only pressed. ButtonDrive operates the chip in several named ways, and signal spies tell the
 * two behaviours apart. The rest covers setting the checked state from code without a signal, and
 * how the size hint follows label and glyph.
 */
#include "core/theme/theme_scope.h"
#include "platform/controls/choice_chip.h"
#include "platform/controls/lucide_glyphs.h"
#include "support/button_drive.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestChoiceChip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drivenEveryWay_data();
    void drivenEveryWay();
    void showCheckedSaysNothing();
    void sizeFollowsTheForm();
};

void TestChoiceChip::drivenEveryWay_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("action");
    // A choice is tried with the full list of ways, an action only with the press ways, since it
    // has no checked state to set.
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(u"choice, "_s + way)) << way << false;
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(u"action, "_s + way)) << way << true;
}

// A choice is toggled on; an action chip (with a glyph) is pressed and never chosen.
void TestChoiceChip::drivenEveryWay()
{
    QFETCH(QString, way);
    QFETCH(bool, action);
    ChoiceChip chip(u"Upload"_s);
    // Setting a glyph is all it takes to turn the chip from a choice into an action.
    if (action)
        chip.setGlyph(LucideGlyphs::kUpload);
    chip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chip));
    QSignalSpy toggled(&chip, &QAbstractButton::toggled);
    QSignalSpy clicked(&chip, &QAbstractButton::clicked);
    QVERIFY(ButtonDrive::drive(&chip, way));
    if (action) {
        // A screen reader's press clicks after a short animation.
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(toggled.size(), 0);
    } else {
        QCOMPARE(toggled.size(), 1);
    }
    QCOMPARE(chip.isChecked(), !action);
}

// Code can mirror a state held elsewhere through showChecked without the chip reporting it as a
// user's choice, which would otherwise feed back to the owner.
void TestChoiceChip::showCheckedSaysNothing()
{
    ChoiceChip chip(u"Square"_s);
    QSignalSpy toggled(&chip, &QAbstractButton::toggled);
    chip.showChecked(true);
    QVERIFY(chip.isChecked());
    chip.showChecked(false);
    QVERIFY(!chip.isChecked());
    QCOMPARE(toggled.size(), 0);
}

void TestChoiceChip::sizeFollowsTheForm()
{
    ChoiceChip chip(u"Square"_s);
    // The expected width is measured with the theme's own label font, so the test holds whichever
    // font the machine supplies.
    const QFontMetrics metrics(ThemeScope::of(&chip).textTheme.labelLarge.font());
    const int label = metrics.horizontalAdvance(u"Square"_s) + 2 * ChoiceChip::kPadding;
    QCOMPARE(chip.sizeHint(), QSize(label, ChoiceChip::kHeight));
    chip.setGlyph(LucideGlyphs::kUpload);
    // A glyph beside the label widens the chip by 22 and leaves its height alone.
    QCOMPARE(chip.sizeHint(), QSize(label + 22, ChoiceChip::kHeight));

    // A glyph alone keeps the label as what a screen reader says.
    ChoiceChip icon(u"Grid"_s);
    icon.setIconOnly(LucideGlyphs::kLayoutGrid);
    QCOMPARE(icon.sizeHint(), QSize(36, ChoiceChip::kHeight));
    QCOMPARE(QAccessible::queryAccessibleInterface(&icon)->text(QAccessible::Name), u"Grid"_s);
    // Unlike setGlyph, which makes an action, setIconOnly leaves the chip a choice that can be
    // checked.
    QVERIFY(icon.isCheckable());
}

QTEST_MAIN(TestChoiceChip)
#include "tst_choice_chip.moc"
