/*
 * Loads the development fixtures into the fake services and checks that accounts can really be
 * used with them. One test types into LoginPage and RegisterPage through AuthPageHarness and waits
 * for each page to leave the navigator. The other skips the pages, signs in through the session
 * controller and compares the organisations it reports. In both, the fixtures have to be applied
 * before the sign-in, because it is answered from them.
 */
#include "auth_page_harness.h"

#include "features/auth/auth_form_state.h"
#include "features/auth/login_page.h"
#include "features/auth/register_page.h"

#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

using namespace Qt::StringLiterals;

// What `make run` serves for signing in and registering: the fixture routes and the hosted
// authentication fake, driven through the pages as a user would.
class TestAuthDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoAccountSignsInAndNewAccountsRegister();
    void accountsSeeTheirOrganisations_data();
    void accountsSeeTheirOrganisations();
};

void TestAuthDevService::demoAccountSignsInAndNewAccountsRegister()
{
    AuthPageHarness setup;
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(setup.session.service);
    // The fake hands back the new account's id, from which the expected personal workspace id is
    // built further down.
    const QString demoId = setup.session.auth.addAccount(u"demo@kestrin.dev"_s, u"kestrin-demo"_s);

    auto *login = new LoginPage(*setup.session.controller,
                                *setup.session.client,
                                setup.captchaProvider(),
                                SharedTask<AppVersionInfo>());
    // Pushes a home route and then the login page, so the depth is 2 until a successful sign-in
    // takes the page away.
    setup.show(login);
    setup.type(u"login.email.input"_s, u"demo@kestrin.dev"_s);
    setup.type(u"login.password.input"_s, u"kestrin-demo"_s);
    setup.click(u"login.submit"_s);

    // The click only starts the sign-in, so the depth is polled until it drops.
    QTRY_COMPARE(setup.navigator->depth(), 1);
    QCOMPARE(setup.session.controller->user()->id, demoId);
    QCOMPARE(setup.session.controller->currentOrgIdValue(), std::optional(u"personal-"_s + demoId));
    // The captcha setting is asked for exactly once, and the fixtures' answer must not call for a
    // captcha, as the next check shows.
    QCOMPARE(setup.session.service.requests("GET", AuthFormState::kAuthConfigPath).size(), 1);
    QCOMPARE(setup.captchaCalls, 0);

    auto *signUp =
        new RegisterPage(*setup.session.controller, *setup.session.client, setup.captchaProvider());
    // Pushed directly, since show() would add a second home route and the final depth would then
    // be 2.
    setup.navigator->push(AppRoute::page(signUp));
    setup.type(u"register.email.input"_s, u"newcomer@example.com"_s);
    setup.type(u"register.password.input"_s, u"newcomer-pass"_s);
    setup.type(u"register.confirm.input"_s, u"newcomer-pass"_s);
    setup.click(u"register.submit"_s);

    QTRY_COMPARE(setup.navigator->depth(), 1);
    QCOMPARE(setup.session.controller->user()->email, std::optional(u"newcomer@example.com"_s));
    // The demo account was still signed in when the form was sent, so this proves that the new
    // account took its place.
    QVERIFY(setup.session.controller->user()->id != demoId);
    QVERIFY(setup.session.controller->personalOrgIdValue().has_value());
    QCOMPARE(setup.captchaCalls, 0);
}

void TestAuthDevService::accountsSeeTheirOrganisations_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    // "name | role | account type", in the profile's order.
    QTest::addColumn<QStringList>("organisations");

    QTest::newRow("demo account") << u"demo@kestrin.dev"_s << u"kestrin-demo"_s
                                  << QStringList{u"Personal workspace | owner | personal"_s,
                                                 u"Kestrel Team | admin | organization"_s,
                                                 u"Harbor Studio | member | organization"_s};
    // The same fixtures are loaded for this account, yet it must not see the demo account's teams,
    // only a personal workspace.
    QTest::newRow("other account") << SessionFixture::kEmail << SessionFixture::kPassword
                                   << QStringList{u"Personal workspace | owner | personal"_s};
}

void TestAuthDevService::accountsSeeTheirOrganisations()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QStringList, organisations);
    SessionFixture session;
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(session.service);
    // The account may exist already, so it is added only when the fake does not know it.
    if (!session.auth.hasAccount(email))
        session.auth.addAccount(email, password);

    session.initialize();
    awaitTask(session.controller->signInWithPassword(email, password, std::nullopt));
    awaitTask(session.controller->loadProfile());

    QStringList seen;
    // The order is kept as reported and compared as well, so a reordered profile fails the test.
    for (const AuthOrgMembership &membership : session.controller->organizations()) {
        seen.append(u"%1 | %2 | %3"_s.arg(
            membership.organization.name, membership.role, membership.organization.accountType));
    }
    QCOMPARE(seen, organisations);
    // Signing in chooses the personal workspace, whatever else the account belongs to.
    const QString personal = u"personal-"_s + session.controller->user()->id;
    QCOMPARE(session.controller->personalOrgIdValue(), std::optional(personal));
    QCOMPARE(session.controller->currentOrgIdValue(), std::optional(personal));

    // A copy, so that it stays valid if the switch replaces the list. For the demo account it is
    // Harbor Studio, a real change; for the other account the last entry is also the only one, so
    // the switch goes to the current workspace.
    const AuthOrgMembership last = session.controller->organizations().constLast();
    awaitTask(session.controller->switchOrg(last.orgId));
    QCOMPARE(session.controller->currentOrg()->organization.name, last.organization.name);
}

QTEST_MAIN(TestAuthDevService)
#include "tst_auth_dev_service.moc"
