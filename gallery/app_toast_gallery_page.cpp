/*
 * Shows four toasts at once, each over a small page of its own, to compare tones and the wrapping
 * of a long message. buildPage turns motion off, then walks a table of samples and has buildArea
 * build a navigator, push a page into it and start a toast view on top. Both languages are stored
 * in each sample and buildArea picks one.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// One toast to show. The width is that of the area around it, which decides where the message
// wraps.
struct Sample
{
    AppToastTone tone;
    QString english;
    QString chinese;
    int width;
};

// A window-like area with a page under the toast, so the picture shows what it covers.
QWidget *buildArea(QWidget *parent, const Sample &sample, bool chinese)
{
    auto *navigator = new AppNavigator(parent);
    // The height is the same for every sample; the width alone varies.
    navigator->setFixedSize(sample.width, 150);
    auto *page = new QWidget;
    page->setPalette(ThemeScope::of(parent).palette());
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    // The stretch comes first, so the label and the button are pushed to the bottom of the area.
    layout->addStretch(1);
    auto *label =
        new QLabel(chinese ? u"页面内容在提示下方"_s : u"Page content under the toast"_s, page);
    label->setProperty("tone", u"muted"_s);
    layout->addWidget(label);
    layout->addWidget(new QPushButton(chinese ? u"继续"_s : u"Continue"_s, page));
    // The page goes in before the toast view is created, because Qt stacks later children above
    // earlier ones.
    navigator->push(AppRoute::page(page));

    // The views are made directly: AppToast itself keeps only one in the whole application.
    auto *toast = new AppToastView(navigator,
                                   chinese ? sample.chinese : sample.english,
                                   sample.tone,
                                   AppToast::kDisplayDuration);
    toast->start();
    return navigator;
}

// Motion has to be overridden before the loop, since buildArea starts each toast as soon as it has
// made it.
QWidget *buildPage(QWidget *parent)
{
    // The picture is taken before an entrance would have run.
    ReducedMotion::instance().setOverride(true);
    const bool chinese = strings(parent).isChinese();
    // The first three samples are short messages at 640 pixels, one for each tone. The last one
    // combines a long text with a width of 360, so that it runs past the fourth line.
    const Sample samples[] = {
        {AppToastTone::info, u"Link copied"_s, u"链接已复制"_s, 640},
        {AppToastTone::success, u"Saved to your files"_s, u"已保存到你的文件"_s, 640},
        {AppToastTone::error,
         u"Upload failed: the file is larger than 50 MB"_s,
         u"上传失败：文件超过 50 MB"_s,
         640},
        {AppToastTone::info,
         u"A long message wraps inside the card and stops after four lines, so that a server "
         "message of any length never covers the page: everything after the fourth line is cut "
         "with an ellipsis instead of growing the toast further down the window."_s,
         u"较长的消息会在卡片内换行，最多显示四行，这样任何长度的服务器消息都不会遮住整个页面：第四"
         u"行之"
         "后的内容以省略号截断，而不是让提示继续向下延伸。无论消息有多长，提示都保持在窗口顶部的一"
         "小块区"
         "域内。"_s,
         360},
    };

    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    layout->setSpacing(kPaddingL);
    for (const Sample &sample : samples)
        layout->addWidget(buildArea(page, sample, chinese));
    return page;
}

const bool kRegistered = registerGalleryPage(u"app-toast"_s, buildPage);

} // namespace
