/*
 * Opens the support pages on the navigator of a given widget. Each open function packs its page
 * into a builder, and pushScoped() wraps that builder in a SupportScope, makes a named route of it
 * and awaits the navigator's result. The page is created by the scope, as soon as the session has
 * an identity, and not by the open function itself. The screenshot dialog stands apart from this
 * path and returns the chosen files.
 */
#include "features/developer/support/support_navigation.h"

#include "features/developer/support/help_video_page.h"
#include "features/developer/support/help_video_player.h"
#include "features/developer/support/new_support_ticket_page.h"
#include "features/developer/support/support_scope.h"
#include "features/developer/support/support_ticket_page.h"
#include "features/developer/support/support_tickets_page.h"
#include "platform/file_dialogs.h"

using namespace Qt::StringLiterals;

namespace {

// The parameters are taken by value because the coroutine outlives the call expression, and a
// reference could dangle across the await.
QCoro::Task<AppNavigator::Result> pushScoped(QWidget *context,
                                             SupportContext support,
                                             SupportScope::Builder build,
                                             QString name,
                                             bool replace)
{
    AppNavigator *navigator = AppNavigator::of(context);
    // Without a navigator the call completes at once with an empty result, and no scope or page is
    // created.
    if (!navigator)
        co_return std::nullopt;
    // The session is dereferenced here, so support.session must be set, although the struct starts
    // it as null.
    auto *scope = new SupportScope(*support.session, support.copy, std::move(build));
    AppRoute route = AppRoute::page(scope, std::move(name));
    QCoro::Task<AppNavigator::Result> shown =
        replace ? navigator->pushReplacement(std::move(route)) : navigator->push(std::move(route));
    co_return co_await std::move(shown);
}

} // namespace

QCoro::Task<AppNavigator::Result>
openSupportTicket(QWidget *context, SupportContext support, QString ticketId, bool replace)
{
    // Captured by value: the scope keeps the builder and may call it again after a session change,
    // so it must not depend on this coroutine's frame.
    SupportScope::Builder build = [support, ticketId]() -> QWidget * {
        return new SupportTicketPage(support, ticketId);
    };
    QCoro::Task<AppNavigator::Result> shown =
        pushScoped(context, support, std::move(build), u"support-ticket"_s, replace);
    co_return co_await std::move(shown);
}

QCoro::Task<AppNavigator::Result> openNewSupportTicket(QWidget *context, SupportContext support)
{
    SupportScope::Builder build = [support]() -> QWidget * {
        return new NewSupportTicketPage(support);
    };
    // With false the route goes on top, and the page it was opened from stays underneath.
    QCoro::Task<AppNavigator::Result> shown =
        pushScoped(context, support, std::move(build), u"support-new-ticket"_s, false);
    co_return co_await std::move(shown);
}

QCoro::Task<AppNavigator::Result> openSupportTickets(QWidget *context, SupportContext support)
{
    SupportScope::Builder build = [support]() -> QWidget * {
        return new SupportTicketsPage(support);
    };
    QCoro::Task<AppNavigator::Result> shown =
        pushScoped(context, support, std::move(build), u"support-tickets"_s, false);
    co_return co_await std::move(shown);
}

QCoro::Task<AppNavigator::Result>
openHelpVideo(QWidget *context, SupportContext support, HelpGuide guide, QString languageCode)
{
    // languageCode travels beside support.copy and need not match the language of its texts.
    SupportScope::Builder build = [support, guide, languageCode]() -> QWidget * {
        return new HelpVideoPage(support, guide, languageCode);
    };
    QCoro::Task<AppNavigator::Result> shown =
        pushScoped(context, support, std::move(build), u"help-video"_s, false);
    co_return co_await std::move(shown);
}

QCoro::Task<QStringList> pickSupportScreenshots(QWidget *context, SupportCopy copy)
{
    FileDialogOptions options;
    // One filter entry in the form Qt expects: a label, then the patterns in brackets, separated
    // by spaces. It selects by file name and does not look at the contents.
    options.nameFilters = {copy.screenshotsFileType() + u" (*.png *.jpg *.jpeg *.webp)"_s};
    options.objectName = u"support-screenshots-dialog"_s;
    QCoro::Task<QStringList> dialog = FileDialogs::openFiles(context, options);
    co_return co_await std::move(dialog);
}
