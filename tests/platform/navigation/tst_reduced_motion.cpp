/*
 * Checks how ReducedMotion combines the desktop's animation setting with an override. The portal
 * value is first tested as a pure conversion, then delivered as a change notice to the slot. An
 * override decides isReduced() while it is set, and desktopReduced() keeps reporting the desktop's
 * value beside it.
 */
#include "platform/reduced_motion.h"

#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

// Lets QTest store this type in a data column and fetch it again.
Q_DECLARE_METATYPE(std::optional<bool>)

class TestReducedMotion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portalValue_data();
    void portalValue();
    void overrideWinsAndReturns();
    void followsPortalChanges_data();
    void followsPortalChanges();
};

void TestReducedMotion::portalValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<std::optional<bool>>("reduced");

    const auto wrapped = [](const QVariant &inner) {
        return QVariant::fromValue(QDBusVariant(inner));
    };
    // The setting says whether animations are enabled, so the result is its opposite: true gives
    // not reduced.
    QTest::newRow("animations on") << QVariant(true) << std::optional<bool>(false);
    QTest::newRow("animations off") << QVariant(false) << std::optional<bool>(true);
    QTest::newRow("ReadOne reply") << wrapped(false) << std::optional<bool>(true);
    QTest::newRow("Read reply, wrapped twice")
        << wrapped(wrapped(true)) << std::optional<bool>(false);
    // Only a real bool counts. The text "false" and the number 0 are not converted, and give no
    // value instead of "reduced".
    QTest::newRow("text") << wrapped(QStringLiteral("false")) << std::optional<bool>();
    QTest::newRow("number") << QVariant(0) << std::optional<bool>();
    QTest::newRow("nothing") << QVariant() << std::optional<bool>();
}

void TestReducedMotion::portalValue()
{
    QFETCH(QVariant, value);
    QFETCH(std::optional<bool>, reduced);

    QCOMPARE(ReducedMotion::reducedFromPortalValue(value), reduced);
}

void TestReducedMotion::overrideWinsAndReturns()
{
    ReducedMotion motion;
    QSignalSpy spy(&motion, &ReducedMotion::changed);
    QVERIFY(!motion.isReduced());

    motion.setOverride(true);
    QVERIFY(motion.isReduced());
    // The override leaves the desktop's own value untouched.
    QVERIFY(!motion.desktopReduced());
    // Setting the same override again must not signal.
    motion.setOverride(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);

    // Clearing the override falls back to the desktop value, here false, and signals because the
    // effective value changes.
    motion.setOverride(std::nullopt);
    QVERIFY(!motion.isReduced());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void TestReducedMotion::followsPortalChanges_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("reduced");

    const QString interface = QStringLiteral("org.gnome.desktop.interface");
    const QString animations = QStringLiteral("enable-animations");
    // Each row receives the value false, so only a matching group and key together may turn
    // reduction on.
    QTest::newRow("animations off") << interface << animations << true;
    QTest::newRow("other key") << interface << QStringLiteral("gtk-theme") << false;
    QTest::newRow("other group") << QStringLiteral("org.gnome.desktop.a11y") << animations << false;
}

void TestReducedMotion::followsPortalChanges()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(bool, reduced);

    ReducedMotion motion;
    QSignalSpy spy(&motion, &ReducedMotion::changed);
    // The portal's SettingChanged signal arrives through this slot, by name.
    QVERIFY(QMetaObject::invokeMethod(&motion,
                                      "handleSettingChanged",
                                      Q_ARG(QString, group),
                                      Q_ARG(QString, key),
                                      Q_ARG(QDBusVariant, QDBusVariant(false))));
    QCOMPARE(motion.isReduced(), reduced);
    QCOMPARE(spy.count(), reduced ? 1 : 0);

    // An override of false also wins: in the "animations off" row isReduced() turns false while
    // desktopReduced() stays true.
    motion.setOverride(false);
    QVERIFY(!motion.isReduced());
    QCOMPARE(motion.desktopReduced(), reduced);
}

QTEST_GUILESS_MAIN(TestReducedMotion)
#include "tst_reduced_motion.moc"
