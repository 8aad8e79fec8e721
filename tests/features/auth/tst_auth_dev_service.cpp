#include "auth_page_harness.h"

#include "features/auth/auth_form_state.h"
#include "features/auth/login_page.h"
#include "features/auth/register_page.h"

#include "support/dev_service_fixtures.h"

using namespace Qt::StringLiterals;

// What `make run` serves for signing in and registering: the fixture routes and the hosted
// authentication fake, driven through the pages as a user would.
class TestAuthDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoAccountSignsInAndNewAccountsRegister();
};

void TestAuthDevService::demoAccountSignsInAndNewAccountsRegister()
{
    AuthPageHarness setup;
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(QStringLiteral(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(setup.session.service);
    const QString demoId = setup.session.auth.addAccount(u"demo@kestrin.dev"_s, u"kestrin-demo"_s);

    auto *login = new LoginPage(*setup.session.controller,
                                *setup.session.client,
                                setup.captchaProvider(),
                                SharedTask<AppVersionInfo>());
    setup.show(login);
    setup.type(u"login.email.input"_s, u"demo@kestrin.dev"_s);
    setup.type(u"login.password.input"_s, u"kestrin-demo"_s);
    setup.click(u"login.submit"_s);

    QTRY_COMPARE(setup.navigator->depth(), 1);
    QCOMPARE(setup.session.controller->user()->id, demoId);
    QCOMPARE(setup.session.controller->currentOrgIdValue(), std::optional(u"personal-"_s + demoId));
    QCOMPARE(setup.session.service.requests("GET", AuthFormState::kAuthConfigPath).size(), 1);
    QCOMPARE(setup.captchaCalls, 0);

    auto *signUp =
        new RegisterPage(*setup.session.controller, *setup.session.client, setup.captchaProvider());
    setup.navigator->push(AppRoute::page(signUp));
    setup.type(u"register.email.input"_s, u"newcomer@example.com"_s);
    setup.type(u"register.password.input"_s, u"newcomer-pass"_s);
    setup.type(u"register.confirm.input"_s, u"newcomer-pass"_s);
    setup.click(u"register.submit"_s);

    QTRY_COMPARE(setup.navigator->depth(), 1);
    QCOMPARE(setup.session.controller->user()->email, std::optional(u"newcomer@example.com"_s));
    QVERIFY(setup.session.controller->user()->id != demoId);
    QVERIFY(setup.session.controller->personalOrgIdValue().has_value());
    QCOMPARE(setup.captchaCalls, 0);
}

QTEST_MAIN(TestAuthDevService)
#include "tst_auth_dev_service.moc"
