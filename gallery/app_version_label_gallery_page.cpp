/*
 * Shows the version label in four situations: version with build number, version alone, a custom
 * text style, and a lookup that fails. Each label gets its own SharedTask made from a small
 * coroutine, knownVersion or neverKnown, in place of a real lookup. addSample puts a caption above
 * each label, and the finished column is wrapped in a viewport.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/app_version_label.h"
#include "platform/controls/app_viewport.h"

#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The strings are taken by value because a coroutine copies its parameters into its own frame.
// References to the callers' temporaries could dangle if the body ran on after the call.
QCoro::Task<AppVersionInfo> knownVersion(QString version, QString build)
{
    AppVersionInfo info;
    info.version = version;
    info.buildNumber = build;
    co_return info;
}

QCoro::Task<AppVersionInfo> neverKnown()
{
    throw std::runtime_error("no package information");
    // Not reached, but it must stay: a co_return is what makes this function a coroutine. Without
    // it the exception would leave the call directly and escape from buildPage instead of being
    // stored in the task for the label to meet.
    co_return AppVersionInfo();
}

void addSample(QVBoxLayout *layout,
               QWidget *content,
               const QString &caption,
               AppVersionLabel *label)
{
    auto *title = new QLabel(caption, content);
    title->setProperty("tone", u"muted"_s);
    layout->addWidget(title);
    layout->addWidget(label);
    layout->addSpacing(kPaddingS);
}

QWidget *buildPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingXs);

    auto *start =
        new AppVersionLabel(SharedTask<AppVersionInfo>(knownVersion(u"1.4.2"_s, u"87"_s)));
    addSample(layout,
              content,
              chinese ? u"版本与构建号，左对齐"_s : u"Version and build, start"_s,
              start);

    // The empty string stands for a missing build number.
    auto *centre =
        new AppVersionLabel(SharedTask<AppVersionInfo>(knownVersion(u"1.4.2"_s, QString())));
    centre->setAlignment(Qt::AlignCenter);
    addSample(layout, content, chinese ? u"仅版本，居中"_s : u"Version only, centred"_s, centre);

    auto *styled =
        new AppVersionLabel(SharedTask<AppVersionInfo>(knownVersion(u"2.0.0"_s, u"3"_s)));
    styled->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The style is a function of the theme and not a finished style, so its colour and font come
    // from whichever theme the label passes in.
    styled->setTextStyle([](const VantleAppTheme &theme) {
        return theme.textTheme.labelLarge.withColor(theme.colors.textPrimary);
    });
    addSample(layout, content, chinese ? u"标签样式，右对齐"_s : u"Label style, end"_s, styled);

    auto *failed = new AppVersionLabel(SharedTask<AppVersionInfo>(neverKnown()));
    addSample(layout,
              content,
              chinese ? u"读取失败：不显示（下方无内容）"_s
                      : u"Failed: shows nothing (nothing below)"_s,
              failed);

    // The fixed width leaves the short texts spare room, without which the centred and
    // right-aligned samples would look like the first.
    content->setFixedWidth(360);
    return new AppViewport(content, parent);
}

const bool kRegistered = registerGalleryPage(u"app-version-label"_s, buildPage);

} // namespace
