/*
 * Checks how widgets find their string table through the nearest AppStringsScope above them and
 * hear about a language change. Each test builds a small widget tree, looks strings up from inside
 * it and, where needed, switches the table with setStrings. Tables are compared by address, since
 * english() and chinese() are expected to give the same object each time. Stack-held roots delete
 * their child widgets when a test ends.
 */
#include "core/strings/app_strings_scope.h"

#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

namespace {

// A view that shows one text of the table in scope and keeps it current.
QLabel *loginLabel(QWidget *parent)
{
    // The parent is set before strings(label) is called, because the lookup climbs from the label
    // to its scope. The callback looks the table up again, so it reads the new one after a switch.
    auto *label = new QLabel(parent);
    label->setText(strings(label).loginLabel());
    AppStringsScope::onStringsChanged(label,
                                      [label] { label->setText(strings(label).loginLabel()); });
    return label;
}

} // namespace

class TestAppStringsScope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outsideAnyScopeIsEnglish();
    void nearestScopeWins();
    void languageSwitchUpdatesDependents();
    void changeWithinOneLanguageNotifiesNobody();
    void dependentGoneBeforeSwitch();
    void childFillsTheScope();
};

void TestAppStringsScope::outsideAnyScopeIsEnglish()
{
    QWidget root;
    auto *leaf = new QWidget(new QWidget(&root));
    QCOMPARE(AppStringsScope::maybeOf(leaf), nullptr);
    QCOMPARE(AppStringsScope::scopeOf(leaf), nullptr);
    QCOMPARE(&strings(leaf), &AppStrings::english());
    QCOMPARE(&strings(nullptr), &AppStrings::english());
    // With no scope above the widget there is nothing to connect to, and the result tests as
    // false.
    QVERIFY(!AppStringsScope::onStringsChanged(leaf, [] {}));
}

void TestAppStringsScope::nearestScopeWins()
{
    AppStringsScope outer(AppStrings::chinese());
    auto *inner = new AppStringsScope(AppStrings::english(), new QWidget(&outer));
    auto *deep = new QWidget(new QWidget(inner));
    auto *besideInner = new QWidget(&outer);

    QCOMPARE(AppStringsScope::maybeOf(deep), &AppStrings::english());
    QCOMPARE(AppStringsScope::scopeOf(deep), inner);
    QCOMPARE(AppStringsScope::maybeOf(besideInner), &AppStrings::chinese());
    // A scope widget asked about itself answers with its own table, not with one from further up.
    QCOMPARE(AppStringsScope::maybeOf(&outer), &AppStrings::chinese());
    QCOMPARE(&strings(besideInner), &AppStrings::chinese());
}

void TestAppStringsScope::languageSwitchUpdatesDependents()
{
    AppStringsScope scope(AppStrings::forLocale(QLocale(u"en-GB"_qs)));
    QLabel *label = loginLabel(new QWidget(&scope));
    QSignalSpy spy(&scope, &AppStringsScope::stringsChanged);
    QCOMPARE(label->text(), u"Login");

    scope.setStrings(AppStrings::forLocale(QLocale(u"zh-CN"_qs)));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(&scope.appStrings(), &AppStrings::chinese());
    QCOMPARE(label->text(), u"登录");

    // French has no table of its own here and falls back to English, which counts as a second
    // change.
    scope.setStrings(AppStrings::forLocale(QLocale(u"fr"_qs)));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(label->text(), u"Login");
}

void TestAppStringsScope::changeWithinOneLanguageNotifiesNobody()
{
    AppStringsScope scope(AppStrings::forLocale(QLocale(u"zh-CN"_qs)));
    QLabel *label = loginLabel(&scope);
    QSignalSpy spy(&scope, &AppStringsScope::stringsChanged);

    // Both Chinese locales lead to the table already in use, so no signal is sent.
    scope.setStrings(AppStrings::forLocale(QLocale(u"zh-TW"_qs)));
    scope.setStrings(AppStrings::forLocale(QLocale(u"zh-Hant-HK"_qs)));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(label->text(), u"登录");

    scope.setStrings(AppStrings::english());
    // Japanese also falls back to English. Only the switch from Chinese on the line before is
    // counted.
    scope.setStrings(AppStrings::forLocale(QLocale(u"ja"_qs)));
    QCOMPARE(spy.count(), 1);
}

void TestAppStringsScope::dependentGoneBeforeSwitch()
{
    AppStringsScope scope;
    int updates = 0;
    auto *dependent = new QWidget(&scope);
    QVERIFY(AppStringsScope::onStringsChanged(dependent, [&updates] { ++updates; }));
    // Deleting the dependent must end its subscription; otherwise the switch below would still
    // raise updates.
    delete dependent;
    scope.setStrings(AppStrings::chinese());
    QCOMPARE(updates, 0);
}

void TestAppStringsScope::childFillsTheScope()
{
    AppStringsScope scope;
    auto *first = new QWidget;
    scope.setChild(first);
    QCOMPARE(scope.child(), first);
    QCOMPARE(first->parentWidget(), &scope);
    QCOMPARE(AppStringsScope::scopeOf(first), &scope);

    // QPointer turns null once its widget is destroyed, which shows that setChild deletes the
    // previous child at once.
    QPointer<QWidget> replaced = first;
    scope.setChild(new QWidget);
    QVERIFY(replaced.isNull());
    scope.resize(300, 200);
    scope.show();
    // The geometry is compared only after the window is exposed, when the resize has reached the
    // child.
    QVERIFY(QTest::qWaitForWindowExposed(&scope));
    QCOMPARE(scope.child()->geometry(), scope.rect());
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestAppStringsScope)
#include "tst_app_strings_scope.moc"
