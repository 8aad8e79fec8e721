/*
 * Shows the credit top-up dialog in four states, loading, with an estimate, failed and without
 * tiers, plus a card of credit lots. Each dialog talks through a real client and billing service
 * to a FakeService of its own, so the states do not mix. Routes are set before the dialog is
 * created, and the dialog helper then runs the event loop until the wanted state is reached. The
 * card needs no service and is built from literal data.
 */
#include "gallery_registry.h"

#include "core/api/api_client.h"
#include "core/api/api_session.h"
#include "core/app_config.h"
#include "core/http/http_client.h"
#include "core/theme/vantle_tokens.h"
#include "fake_service.h"
#include "features/billing/billing_service.h"
#include "features/billing/credit_lots_card.h"
#include "features/billing/credit_topup_dialog.h"
#include "platform/controls/app_viewport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QThread>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// A fixed signed-in identity. The current and the personal organisation have the same id, and a
// refresh always reports failure, so no new token is ever supplied.
class GallerySession : public ApiSession
{
public:
    QString userId() const override { return u"gallery-user"_s; }
    QString accessToken() const override { return u"gallery-token"_s; }
    QString currentOrgId() const override { return u"gallery-org"_s; }
    QString personalOrgId() const override { return u"gallery-org"_s; }
    QCoro::Task<bool> refreshSession() override { co_return false; }
};

// A billing service over a fake service of its own, kept as long as the page.
struct Backend
{
    // The order of the members matters. The client is built on the session and the transport, and
    // the billing service on the client; members are destroyed in reverse order, so each goes
    // before what it refers to.
    FakeService service;
    GallerySession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<BillingService> billing;

    Backend()
    {
        AppConfig config = envDevConfig();
        // The fake service is a member and therefore already constructed here, so its address can
        // replace the one in the development configuration.
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        billing = std::make_unique<BillingService>(*client);
    }
};

// Two tiers that meet at 100 dollars: no bonus below, 12.5 percent above. The second leaves out
// the expiry fields.
Json tiers()
{
    return Json::parse(R"({"mode":"credit_pack","tiers":[
        {"minUsd":5,"maxUsd":100,"bonusPct":0,"expiresInDays":365,"bonusExpiresInDays":90},
        {"minUsd":100,"maxUsd":1000,"bonusPct":12.5}]})");
}

// Keeps the event loop turning while it waits, since the replies are delivered through it. After
// three seconds it gives up without an error, and the caller goes on with whatever state there is.
void waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A short pause between rounds, so that waiting does not keep a processor core busy.
        QThread::msleep(5);
    }
}

QWidget *dialog(QWidget *parent,
                const std::shared_ptr<Backend> &backend,
                const std::function<bool(CreditTopupDialogState &)> &settled)
{
    auto *shown = new CreditTopupDialog(*backend->billing, AppClock::system(), true, parent);
    // The empty lambda is there for its capture: the connection holds a share of the backend for
    // as long as the dialog exists. Qt removes it in the QObject destructor, after the dialog's
    // own destructor has run, so the services outlive the dialog that uses them.
    QObject::connect(shown, &QObject::destroyed, shown, [backend] {});
    // The dialog's scroll area fits the window, which the gallery sizes only afterwards.
    shown->setMinimumHeight(480);
    waitUntil([shown, &settled] { return settled(shown->state()); });
    return shown;
}

QWidget *buildPage(QWidget *parent)
{
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    grid->setSpacing(kPaddingXl);

    auto loading = std::make_shared<Backend>();
    FakeResponse slow = FakeResponse::json(tiers());
    // A minute is far beyond the three-second wait, so the tiers are still outstanding when the
    // page is done. The predicate below returns true at once, because waiting would just cost the
    // full three seconds.
    slow.delayMs = 60'000;
    loading->service.route("GET", "/api/billing/topup/tiers", slow);
    grid->addWidget(dialog(content, loading, [](CreditTopupDialogState &) { return true; }), 0, 0);

    auto estimate = std::make_shared<Backend>();
    estimate->service.route("GET", "/api/billing/topup/tiers", FakeResponse::json(tiers()));
    estimate->service.route("GET",
                            "/api/billing/topup/pack-preview",
                            FakeResponse::json(Json::parse(
                                R"({"mode":"credit_pack","purchasable":true,"issuedPoints":500,
                                    "basePoints":500,"bonusPoints":0,
                                    "expiresAt":"2027-12-27T00:00:00Z"})")));
    // Waits for the preview and not merely for the tiers, so that the estimate is there when the
    // page is returned.
    grid->addWidget(
        dialog(content,
               estimate,
               [](CreditTopupDialogState &state) { return state.preview().has_value(); }),
        0,
        1);

    auto failing = std::make_shared<Backend>();
    failing->service.route("GET",
                           "/api/billing/topup/tiers",
                           FakeResponse::error(503, u"down"_s, u"Billing is under maintenance"_s));
    grid->addWidget(dialog(content,
                           failing,
                           [](CreditTopupDialogState &state) { return state.error().has_value(); }),
                    1,
                    0);

    auto empty = std::make_shared<Backend>();
    empty->service.route("GET",
                         "/api/billing/topup/tiers",
                         FakeResponse::json(Json::parse(R"({"mode":"credit_pack","tiers":[]})")));
    // An empty list is still a value: has_value() turns true once the reply is in, which tells no
    // tiers apart from not loaded yet.
    grid->addWidget(dialog(content,
                           empty,
                           [](CreditTopupDialogState &state) { return state.tiers().has_value(); }),
                    1,
                    1);

    // The expiry dates are counted from the current time, so they lie 3 and 90 days ahead whenever
    // the gallery is run.
    const QDateTime now = AppClock::system().wallTime();
    CreditLots lots;
    lots.debtPoints = 120;
    lots.grants = {
        {.kind = u"signup_bonus"_s, .remainingPoints = 500, .expiresAt = now.addDays(3)}};
    // The parts add up to the whole: 10,000 paid and 2,600 bonus points make the 12,600 remaining.
    // The lot has no expiry date of its own, while its bonus part has one.
    lots.lots = {{.source = u"pack_purchase"_s,
                  .remainingPoints = 12'600,
                  .remainingPaidPoints = 10'000,
                  .remainingBonusPoints = 2'600,
                  .expiresAt = std::nullopt,
                  .bonusExpiresAt = now.addDays(90)}};
    auto *card = new CreditLotsCard(lots, AppClock::system());
    card->setFixedWidth(CreditTopupDialog::kContentWidth);
    grid->addWidget(card, 2, 0, Qt::AlignTop);
    return new AppViewport(content, parent);
}

const bool kRegistered = registerGalleryPage(u"credit-topup"_s, buildPage);

} // namespace
