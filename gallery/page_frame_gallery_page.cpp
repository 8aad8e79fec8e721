/*
 * Stacks two page frames in one gallery page: a desktop window whose page bar goes into the title
 * strip, and a plain page with its bar above the body. The window's chrome talks over a linked
 * pair of messengers to a host in the same process, which answers its method calls. Those answers
 * arrive through the event loop, so the builder turns the loop before it hands the page back.
 */
#include "gallery_registry.h"

#include "core/binary_messenger.h"
#include "core/method_channel.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/compact_back_button.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// A host that gives the title-bar area to the application and accepts every back button.
void answerAsHost(BinaryMessenger *hostEnd)
{
    auto channel = std::make_shared<MethodChannel>(*hostEnd, DesktopWindowChrome::channelName());
    channel->setMethodCallHandler([](const MethodCall &call, const MethodResult &result) {
        // Any method other than startWindowDrag gets true, whatever its arguments, so the chrome
        // sees each such request as granted.
        result.success(call.method == u"startWindowDrag"_s ? EncodableValue()
                                                           : EncodableValue(true));
    });
    // The handler lives as long as its channel: keep it with the messenger.
    QObject::connect(hostEnd, &QObject::destroyed, hostEnd, [channel] {});
}

QWidget *pageBody(const QString &text)
{
    auto *body = new QLabel(text);
    body->setAlignment(Qt::AlignCenter);
    body->setProperty("tone", u"muted"_s);
    return body;
}

PageScaffold *detailPage(bool chinese)
{
    auto *bar = new PageAppBar(chinese ? u"账户"_s : u"Account"_s);
    bar->addAction(new QPushButton(chinese ? u"保存"_s : u"Save"_s));
    return new PageScaffold(bar,
                            pageBody(chinese ? u"页面栏升入标题条"_s
                                             : u"The page bar is lifted into the title strip"_s));
}

QWidget *liftedWindow(QWidget *parent, bool chinese)
{
    auto *appEnd = new BinaryMessenger(parent);
    auto *hostEnd = new BinaryMessenger(parent);
    BinaryMessenger::link(*appEnd, *hostEnd);
    // The handler is in place before the chrome is built, so even a call made from the chrome's
    // constructor would find it.
    answerAsHost(hostEnd);

    auto *chrome = new DesktopWindowChrome(*appEnd);
    auto *root = new AppNavigator;
    auto *content = new AppNavigator;
    chrome->setChild(root);
    chrome->setRootNavigator(root);
    chrome->setContentNavigator(content);
    // The navigators nest: the root's single page is the content navigator, and there the account
    // page lies on top of home, so going back has somewhere to go.
    root->push(AppRoute::page(content, u"shell"_s));
    content->push(AppRoute::page(new QWidget, u"home"_s));
    content->push(AppRoute::page(detailPage(chinese), u"account"_s));
    chrome->setFixedSize(640, 220);
    return chrome;
}

QWidget *ordinaryFrame(bool chinese)
{
    auto *bar = new PageAppBar(chinese ? u"帮助"_s : u"Help"_s);
    bar->setLeading(new CompactBackButton);
    auto *page = new PageScaffold(
        bar,
        pageBody(chinese ? u"普通的页面栏在正文上方"_s : u"An ordinary app bar above the body"_s));
    page->setFixedSize(640, 160);
    return page;
}

QWidget *buildPage(QWidget *parent)
{
    // The strings are looked up from parent because column joins the widget tree only further
    // down.
    const bool chinese = strings(parent).isChinese();
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingXl);
    layout->addWidget(liftedWindow(column, chinese));
    layout->addWidget(ordinaryFrame(chinese));
    column->setParent(parent);
    // The host answers through the event loop; the frame is drawn once it has.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    // The ten turns above are a fixed bound; nothing here checks that the host has in fact
    // answered.
    return column;
}

const bool kRegistered = registerGalleryPage(u"page-frame"_s, buildPage);

} // namespace
