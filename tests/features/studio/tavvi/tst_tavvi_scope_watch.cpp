/*
 * Checks that a scope watch signals only when the user or the organisation in force really
 * differs, and that it keeps the pair it recorded at construction. DrivenSession supplies the
 * identity and also emits the signal, so it is passed for both constructor arguments. Tests change
 * it through set() and then compare the watch's recorded and last scopes, its signal count and its
 * verdict on a session.
 */
#include "features/studio/shared/tavvi/tavvi_session.h"
#include "features/studio/tavvi/tavvi_account_scope.h"
#include "features/studio/tavvi/tavvi_scope_watch.h"

#include "core/api/api_session.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A session controller the test drives: every change is announced, as the real one does.
class DrivenSession : public QObject, public ApiSession
{
    Q_OBJECT

public:
    QString user = u"user-1"_s;
    QString current = u"team-1"_s;
    QString personal = u"personal-1"_s;

    // Both values are stored before the signal goes out, so a slot that reads the session back
    // sees the complete new pair.
    void set(QString newUser, QString newCurrent)
    {
        user = std::move(newUser);
        current = std::move(newCurrent);
        Q_EMIT changed();
    }

    QString userId() const override { return user; }
    QString accessToken() const override { return {}; }
    QString currentOrgId() const override { return current; }
    QString personalOrgId() const override { return personal; }
    QCoro::Task<bool> refreshSession() override { co_return false; }

Q_SIGNALS:
    void changed();
};

// Only the organisation is filled in; the user side of the check comes from the watch itself.
TavviSession sessionOf(const QString &orgId)
{
    TavviSession session;
    session.orgId = orgId;
    return session;
}

} // namespace

class TestTavviScopeWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notifications_data();
    void notifications();
    void personalFallBack();
    void scopesCompareAsValues();
};

void TestTavviScopeWatch::notifications_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<bool>("valid");

    QTest::newRow("organisation switch") << u"user-1"_s << u"team-2"_s << 1 << false;
    QTest::newRow("same pair") << u"user-1"_s << u"team-1"_s << 0 << true;
    // With no current organisation the personal one still applies, so the last scope becomes an
    // empty user with personal-1.
    QTest::newRow("sign-out") << QString() << QString() << 1 << false;
    // The organisation stays team-1, yet a session for team-1 is no longer valid: a change of user
    // alone is enough.
    QTest::newRow("another user") << u"user-2"_s << u"team-1"_s << 1 << false;
}

void TestTavviScopeWatch::notifications()
{
    QFETCH(QString, user);
    QFETCH(QString, current);
    QFETCH(int, emitted);
    QFETCH(bool, valid);

    DrivenSession session;
    TavviScopeWatch watch(session, session);
    QSignalSpy changed(&watch, &TavviScopeWatch::changed);
    QVERIFY(watch.validFor(sessionOf(u"team-1"_s)));

    session.set(user, current);
    // The same pair is announced twice on purpose. A switch to team-2 must count one signal, not
    // two, and the "same pair" row none.
    session.set(user, current);

    QCOMPARE(changed.count(), emitted);
    // The recorded scope stays at user-1 and team-1 whatever was announced since; only last()
    // follows the session.
    QCOMPARE(watch.recorded(), TavviAccountScope(u"user-1"_s, u"team-1"_s));
    const QString orgInForce = current.isEmpty() ? u"personal-1"_s : current;
    QCOMPARE(watch.last(), TavviAccountScope(user, orgInForce));
    QCOMPARE(watch.last().userId().isEmpty(), user.isEmpty());
    QCOMPARE(watch.validFor(sessionOf(u"team-1"_s)), valid);
}

void TestTavviScopeWatch::personalFallBack()
{
    DrivenSession session;
    // Cleared before the watch is built, because the watch records its pair during construction.
    session.current.clear();
    TavviScopeWatch watch(session, session);

    QCOMPARE(watch.recorded(), TavviAccountScope(u"user-1"_s, u"personal-1"_s));
    QVERIFY(watch.validFor(sessionOf(u"personal-1"_s)));
    QVERIFY(!watch.validFor(sessionOf(u"team-1"_s)));

    // Choosing the personal organisation explicitly leaves the pair as it was.
    QSignalSpy changed(&watch, &TavviScopeWatch::changed);
    // The current organisation goes from empty to personal-1, but the one in force was personal-1
    // already, so no signal is due.
    session.set(u"user-1"_s, u"personal-1"_s);
    QCOMPARE(changed.count(), 0);
}

void TestTavviScopeWatch::scopesCompareAsValues()
{
    QCOMPARE(TavviAccountScope(u"a"_s, u"b"_s), TavviAccountScope(u"a"_s, u"b"_s));
    QVERIFY(TavviAccountScope(u"a"_s, u"b"_s) != TavviAccountScope(u"a"_s, u"c"_s));
    QVERIFY(TavviAccountScope(u"a"_s, u"b"_s) != TavviAccountScope(QString(), u"b"_s));
    // A default scope equals one made from null strings, so "nobody signed in" has a single value.
    QCOMPARE(TavviAccountScope(), TavviAccountScope(QString(), QString()));
}

QTEST_GUILESS_MAIN(TestTavviScopeWatch)
#include "tst_tavvi_scope_watch.moc"
