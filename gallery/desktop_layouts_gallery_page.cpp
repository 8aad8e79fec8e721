/*
 * Shows the desktop chat layout and the section layout one above the other, filled with
 * placeholder labels. chatLayout nests a navigation rail and a history split into one frame, and
 * sectionLayout puts three tabs beside a content area. The parent is passed along as the context
 * for theme colours, because the new widgets are not yet in a tree. The buttons have empty
 * handlers, so pressing them changes nothing here.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/control_icons.h"
#include "platform/desktop/desktop_chat_history_layout.h"
#include "platform/desktop/desktop_chat_layout.h"
#include "platform/desktop/desktop_navigation_rail.h"
#include "platform/desktop/desktop_rail_button.h"
#include "platform/desktop/desktop_section_layout.h"
#include "platform/desktop/desktop_section_tab.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

QIcon glyph(const QWidget *context, ControlIcons::Glyph glyph, int size)
{
    const VantleColorScheme &scheme = ThemeScope::of(context).scheme;
    // A copy, since the scheme is a shared constant: lowering the alpha must not touch the normal
    // colour used below.
    QColor disabled = scheme.onSurface;
    disabled.setAlphaF(kDisabledOpacity);
    return ControlIcons::icon(glyph, size, scheme.onSurface, disabled, 2.0);
}

// Made without a parent; the layout it is given to has to take it in.
QWidget *label(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("tone", u"muted"_s);
    return label;
}

QWidget *chatLayout(QWidget *context, bool chinese)
{
    const QList<QWidget *> items{
        new DesktopRailButton(
            glyph(context, ControlIcons::Glyph::history, 22),
            chinese ? u"历史"_s : u"History"_s,
            [] {},
            true),
        new DesktopRailButton(glyph(context, ControlIcons::Glyph::chevronRight, 22),
                              chinese ? u"图片"_s : u"Image"_s,
                              [] {}),
        new DesktopRailButton(glyph(context, ControlIcons::Glyph::chevronUp, 22),
                              chinese ? u"视频"_s : u"Video"_s,
                              [] {}),
    };
    auto *foot = new DesktopRailButton(glyph(context, ControlIcons::Glyph::chevronDown, 22),
                                       chinese ? u"设置"_s : u"Settings"_s,
                                       [] {});
    auto *rail = new DesktopNavigationRail(items, foot);
    // By the figures in the label, 38 percent reaches the limit of 304 at a width of 800. The
    // frame below is 720 wide, where the share is at most about 273, so the picture shows the
    // percentage and not the limit.
    auto *history = new DesktopChatHistoryLayout(
        label(chinese ? u"会话历史（38%，最多 304）"_s : u"History (38 %, at most 304)"_s),
        label(chinese ? u"对话"_s : u"Chat"_s));
    auto *layout = new DesktopChatLayout(rail, history, {}, {});
    layout->setFixedSize(720, 260);
    return layout;
}

QWidget *sectionLayout(QWidget *context, bool chinese)
{
    // The tabs cover three forms: selected with an icon, unselected with a handler, and one given
    // no handler at all.
    const QList<QWidget *> tabs{
        new DesktopSectionTab(
            chinese ? u"常规"_s : u"General"_s,
            true,
            [] {},
            glyph(context, ControlIcons::Glyph::history, 18)),
        new DesktopSectionTab(chinese ? u"成员"_s : u"Members"_s, false, [] {}),
        new DesktopSectionTab(chinese ? u"账单"_s : u"Billing"_s, false),
    };
    auto *layout =
        new DesktopSectionLayout(u"gallery-section-tabs"_s,
                                 tabs,
                                 label(chinese ? u"分区内容（标签列 32%，100–168）"_s
                                               : u"Section content (tab column 32 %, 100-168)"_s));
    // At 480 wide, 32 percent is about 154, which lies between the limits of 100 and 168 named in
    // the label, so neither limit takes effect.
    layout->setFixedSize(480, 200);
    return layout;
}

QWidget *buildPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    // Created without a parent, unlike the context passed to the two builders, so whoever calls
    // buildPage has to take the column in.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingXl);
    layout->addWidget(chatLayout(parent, chinese));
    layout->addWidget(sectionLayout(parent, chinese));
    return column;
}

const bool kRegistered = registerGalleryPage(u"desktop-layouts"_s, buildPage);

} // namespace
