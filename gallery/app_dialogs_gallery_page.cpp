#include "gallery_registry.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/desktop_popover_scope.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// A scope, a root navigator and a page with a row of buttons, as a window would have them.
struct GalleryWindow
{
    // Plain pointers that the struct does not delete. Copying it, as the timer lambda in buildPage
    // does, copies the pointers and not the widgets.
    DesktopPopoverScope *scope = nullptr;
    AppNavigator *navigator = nullptr;
    QPushButton *opener = nullptr;
};

// Nests the widgets as scope, navigator, page. Only the scope gets a parent here; the navigator
// and the page are created bare and handed on through setChild and push.
GalleryWindow buildWindow(QWidget *parent, const QSize &size, const QString &openerText)
{
    GalleryWindow window;
    window.scope = new DesktopPopoverScope(parent);
    window.scope->setFixedSize(size);
    window.navigator = new AppNavigator;
    window.scope->setChild(window.navigator);
    auto *page = new QWidget;
    // The page has no parent at this point to inherit a palette from, so it is given the one of
    // the surrounding theme. A plain child widget does not paint its own background either, which
    // is why auto-fill is switched on as well.
    page->setPalette(ThemeScope::of(parent).palette());
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kGapSection, kGapSection, kGapSection, kGapSection);
    auto *row = new QHBoxLayout;
    row->addWidget(new QPushButton(strings(parent).isChinese() ? u"设置"_s : u"Settings"_s, page));
    window.opener = new QPushButton(openerText, page);
    row->addWidget(window.opener);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    window.navigator->push(AppRoute::page(page));
    return window;
}

// Without word wrap the label would ask for the width of its whole text on one line and force the
// dialog that wide.
QLabel *paragraph(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Returns the content without a parent, so the caller has to pass it on to something that takes it
// in. The context is read for its theme and does not become the parent.
QWidget *buildConfirmation(const QWidget *context, bool chinese)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    layout->setSpacing(kPaddingM);
    auto *title = new QLabel(chinese ? u"删除会话？"_s : u"Delete conversation?"_s, content);
    // Taken from the context because the new content is not yet in any widget tree and so has no
    // theme scope above it.
    title->setFont(ThemeScope::of(context).components.dialog.titleStyle.font());
    layout->addWidget(title);
    layout->addWidget(paragraph(chinese
                                    ? u"此会话及其消息将被永久删除。"_s
                                    : u"The conversation and its messages are removed for good."_s,
                                content));
    auto *buttons = new QHBoxLayout;
    // The leading stretch takes the spare width and pushes both buttons to the trailing edge.
    buttons->addStretch(1);
    auto *cancel = new QPushButton(chinese ? u"取消"_s : u"Cancel"_s, content);
    cancel->setProperty("variant", u"text"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(new QPushButton(chinese ? u"删除"_s : u"Delete"_s, content));
    layout->addLayout(buttons);
    return content;
}

QWidget *buildSheetContent(const QWidget *context, bool chinese)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPaddingXl, 0, kPaddingXl, 0);
    layout->setSpacing(kPaddingM);
    auto *title = new QLabel(chinese ? u"使用条款"_s : u"Terms of use"_s, content);
    title->setFont(ThemeScope::of(context).components.dialog.titleStyle.font());
    layout->addWidget(title);
    // Repeated paragraphs give the modal enough height to scroll. The counter fills %1, so the
    // sections read 1 to 14.
    for (int i = 1; i <= 14; ++i) {
        layout->addWidget(paragraph(
            chinese
                ? u"第 %1 条：服务按现状提供。你对上传的内容负责，并同意不使用服务从事违法活动。"_s
                      .arg(i)
                : u"Section %1. The service is provided as it is. You are responsible for what "
                  "you upload and agree not to use the service for anything unlawful."_s.arg(i),
            content));
    }
    return content;
}

QWidget *buildPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    auto *page = new QWidget(parent);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    layout->setSpacing(kPaddingL);

    const GalleryWindow dialog =
        buildWindow(page, QSize(560, 480), chinese ? u"删除"_s : u"Delete"_s);
    const GalleryWindow modal =
        buildWindow(page, QSize(640, 480), chinese ? u"条款"_s : u"Terms"_s);
    layout->addWidget(dialog.scope);
    layout->addWidget(modal.scope);

    // Opened once the window is shown, so that the dialog anchors to its button.
    QTimer::singleShot(0, dialog.opener, [dialog, chinese] {
        // The lambda holds its own copy of the window's pointers, since the local variable is gone
        // when the timer fires. The opener is also the timer's context object, so the call is
        // dropped if the button is destroyed first.
        AppDialogOptions options;
        options.anchorContext = dialog.opener;
        runDetached(
            showAppDialog(dialog.opener, buildConfirmation(dialog.opener, chinese), options));
    });
    // The modal is too tall to sit by its button; opening it at once leaves the layout time
    // to settle before the picture.
    AppModalOptions options;
    options.scrollDesktopContent = true;
    // This function returns a widget and is not a coroutine, so it cannot await the modal; the
    // task is detached and its result is not used.
    runDetached(showAppModal(modal.opener, buildSheetContent(modal.opener, chinese), options));
    return page;
}

// The constant exists for its initialiser: registering happens during static initialisation,
// before main, and no other code has to call buildPage by name.
const bool kRegistered = registerGalleryPage(u"app-dialogs"_s, buildPage);

} // namespace
