/*
 * Prepares a signed-in session whose fake service answers the billing, referral and account
 * routes, and helps page builders turn pages over it into finished widgets. A builder typically
 * makes one backend per pane, creates the page on its session and passes both to settled, which
 * waits for the page to load and ties the backend's lifetime to it. The row helper then places
 * several such panes in one picture.
 */
#include "gallery_dev_backend.h"

#include "core/theme/vantle_tokens.h"
#include "dev_service/account.h"
#include "dev_service/billing.h"
#include "dev_service/referral.h"
#include "dev_service_fixtures.h"
#include "support/await_task.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QThread>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace VantleToken;

GalleryDevBackend::GalleryDevBackend(const QString &orgId)
{
    // Memberships and routes are set up before signIn, so anything signing in asks for is already
    // there.
    session.setMemberships(
        Json::array({SessionFixture::membership(kPersonal, u"personal"_s),
                     SessionFixture::membership(kTeam, u"organization"_s, u"admin"_s),
                     SessionFixture::membership(kRefused, u"organization"_s, u"member"_s)}));
    DevServiceFixtures fixtures;
    fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES));
    registerBillingDevService(session.service, fixtures.area(u"billing"));
    registerReferralDevService(session.service, fixtures.area(u"referral"));
    registerAccountDevService(session.service, fixtures.area(u"account"));
    session.signIn();
    // Skipped when signing in has already landed on the wanted workspace. Otherwise the switch is
    // awaited here, so pages are not created while it is still under way.
    if (session.controller->currentOrgIdValue() != orgId)
        awaitTask(session.controller->switchOrg(orgId));
}

QWidget *GalleryDevBackend::settled(QWidget *page,
                                    QSize size,
                                    std::shared_ptr<void> owned,
                                    const std::function<bool()> &done)
{
    page->setFixedSize(size);
    // An empty slot that holds owned until the page is gone; without it the backend could be freed
    // when the builder returns, leaving the page with dangling references.
    QObject::connect(page, &QObject::destroyed, page, [owned] {});
    QElapsedTimer timer;
    timer.start();
    // Running out of time is not reported: the page is returned in whatever state it has reached.
    while (!done() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Once more, so the page lays out what arrived last.
    QCoreApplication::processEvents();
    return page;
}

QWidget *GalleryDevBackend::row(QWidget *parent, const QList<Pane> &panes)
{
    auto *content = new QWidget(parent);
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    layout->setSpacing(kPaddingL);
    for (const Pane &pane : panes)
        layout->addWidget(pane(content), 0, Qt::AlignTop);
    return content;
}
