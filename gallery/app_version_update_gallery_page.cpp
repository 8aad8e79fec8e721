/*
 * Shows the update dialog twice side by side, once as an optional update and once as a forced one.
 * The dialog helper fills in the update data for either case and passes refuse as the callback, so
 * no download is opened from here.
 */
#include "gallery_registry.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/desktop_popover_panel.h"
#include "platform/version/app_version_update_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Answers false for any address without trying to open it.
QCoro::Task<bool> refuse(QUrl)
{
    co_return false;
}

QWidget *dialog(QWidget *parent, bool force)
{
    AppVersionUpdate update;
    update.force = force;
    update.latestVersion = force ? u"2.0.0"_s : u"1.4.0"_s;
    update.latestBuildNumber = force ? 42 : 12;
    // Release notes are set for the optional update alone, so the pair also shows the dialog
    // without them.
    if (!force)
        update.releaseNotes = u"Faster start-up.\nConversation search.\nFixes for long uploads."_s;
    update.downloadUrl = u"ftp://downloads.invalid/app"_s;
    auto *content = new AppVersionUpdateDialog(update, &refuse, parent);
    content->setFixedWidth(ThemeScope::of(parent).components.dialog.minWidth + 120);
    // The forced dialog is opened already while it is being built, so the page shows what follows
    // from refuse answering false.
    if (force)
        runDetached(content->open());
    return content;
}

QWidget *buildPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    layout->setSpacing(kPaddingL);
    layout->addWidget(dialog(page, false), 0, Qt::AlignTop);
    layout->addWidget(dialog(page, true), 0, Qt::AlignTop);
    // Lets work queued by that opening run before the page is returned.
    QCoreApplication::processEvents();
    return page;
}

const bool kRegistered = registerGalleryPage(u"app-version-update-dialog"_s, buildPage);

} // namespace
