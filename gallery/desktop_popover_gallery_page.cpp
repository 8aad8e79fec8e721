/*
 * Shows a popover with a rename form, anchored to the second button of a small page. buildPage
 * nests scope, navigator and page, then leaves a zero timer to push the popover's route on the
 * same navigator. The page is pushed first, so the popover comes to lie over it.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/desktop_popover_route.h"
#include "platform/desktop/desktop_popover_scope.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The opener supplies the theme for the title's font and does not become the parent; the content
// is returned bare and passes into the popover route.
QWidget *buildDialogContent(const QWidget *opener, bool chinese)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    layout->setSpacing(kPaddingM);
    auto *title = new QLabel(chinese ? u"重命名会话"_s : u"Rename conversation"_s, content);
    title->setFont(ThemeScope::of(opener).components.dialog.titleStyle.font());
    layout->addWidget(title);
    auto *field = new QLineEdit(chinese ? u"周末计划"_s : u"Weekend plans"_s, content);
    layout->addWidget(field);
    auto *buttons = new QHBoxLayout;
    // Takes the spare width, so Cancel and Save sit at the trailing edge.
    buttons->addStretch(1);
    buttons->addWidget(new QPushButton(chinese ? u"取消"_s : u"Cancel"_s, content));
    buttons->addWidget(new QPushButton(chinese ? u"保存"_s : u"Save"_s, content));
    layout->addLayout(buttons);
    return content;
}

// A page with two buttons; the popover is opened from the second, as a press would.
QWidget *buildPage(QWidget *parent)
{
    auto *scope = new DesktopPopoverScope(parent);
    // The fixed size bounds the area in which the popover has to find its place beside the button.
    scope->setFixedSize(720, 420);
    auto *navigator = new AppNavigator;
    scope->setChild(navigator);
    auto *page = new QWidget;
    // Widgets added under a styled scope after it styled its subtree keep the application's
    // palette; the page takes its scope's explicitly so that both themes show their surface.
    page->setPalette(ThemeScope::of(parent).palette());
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kGapSection, kGapSection, kGapSection, kGapSection);
    auto *row = new QHBoxLayout;
    row->addWidget(new QPushButton(u"History"_s, page));
    auto *rename = new QPushButton(u"Rename"_s, page);
    row->addWidget(rename);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    navigator->push(AppRoute::page(page));

    const bool chinese = strings(parent).isChinese();
    // Waits for the event loop, so that the caller can place the returned widget first; the button
    // has no final position to anchor to while the page is still being built. With the navigator
    // as context object, the call is dropped if the navigator is destroyed before then.
    QTimer::singleShot(0, navigator, [navigator, rename, chinese] {
        DesktopPopoverOptions options;
        // The button serves twice: as the anchor here, and below as the route's opener and the
        // source of the theme.
        options.anchor = rename;
        navigator->push(
            desktopPopoverRoute(navigator, rename, buildDialogContent(rename, chinese), options));
    });
    return scope;
}

const bool kRegistered = registerGalleryPage(u"desktop-popover"_s, buildPage);

} // namespace
