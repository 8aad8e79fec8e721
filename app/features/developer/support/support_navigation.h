#pragma once

#include "features/developer/support/support_copy.h"
#include "platform/navigation/app_navigator.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>

class AuthSessionController;
class HelpVideoPlayer;
class SupportService;
struct HelpGuide;

// What every support page needs to open the others.
struct SupportContext
{
    SupportService *service = nullptr;
    AuthSessionController *session = nullptr;
    SupportCopy copy{AppStrings::english()};
    // The screenshot picker of the new-ticket form; the desktop's file dialog when empty.
    std::function<QCoro::Task<QStringList>(QWidget *context)> picker;
    // The help video player; Qt Multimedia over the service's client when empty.
    std::function<std::unique_ptr<HelpVideoPlayer>()> videoPlayer;
};

// Pushes the ticket page, in its own SupportScope, onto context's navigator (or replaces the
// current route); completes when that page is closed.
QCoro::Task<AppNavigator::Result>
openSupportTicket(QWidget *context, SupportContext support, QString ticketId, bool replace = false);
// Pushes the new-ticket form, in its own SupportScope.
QCoro::Task<AppNavigator::Result> openNewSupportTicket(QWidget *context, SupportContext support);
// Pushes the ticket list, in its own SupportScope.
QCoro::Task<AppNavigator::Result> openSupportTickets(QWidget *context, SupportContext support);
// Pushes the video page of guide, in its own SupportScope, speaking languageCode.
QCoro::Task<AppNavigator::Result>
openHelpVideo(QWidget *context, SupportContext support, HelpGuide guide, QString languageCode);
// The desktop's dialog for several screenshots (PNG, JPEG, WebP).
QCoro::Task<QStringList> pickSupportScreenshots(QWidget *context, SupportCopy copy);
