/*
 * Registers gallery pages for parts of the shell: the session history panel, the signed-out
 * settings at two widths, and the navigation rail. What they show comes from fixed values, namely
 * a clock that stands still, preferences held in memory and a constant version, so the pictures do
 * not depend on the day or the machine's settings. The clock and the appearance controller are
 * function statics that the widgets share by reference, and they outlast the widgets built on
 * them.
 */
#include "features/dev_agent/dev_agent_texts.h"
#include "features/image/image_texts.h"
#include "features/marketplace/texts/marketplace_texts.h"
#include "features/studio/texts/studio_texts.h"
#include "features/video/video_texts.h"
#include "gallery_registry.h"

#include "core/app_clock.h"
#include "core/preferences.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/controls/shell_glyphs.h"
#include "platform/desktop/desktop_navigation_rail.h"
#include "platform/desktop/desktop_rail_button.h"
#include "shell/session_history_panel.h"
#include "shell/shell_texts.h"
#include "shell/signed_out_settings_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The dates in historyPanel are chosen against this moment, so move them together.
const QDateTime kNow(QDate(2024, 6, 15), QTime(10, 0));

// The pages show one fixed moment: time stands still and no timer ever fires.
class StillClock final : public AppClock
{
public:
    // The same point each time, so the time elapsed between two readings is zero.
    TimePoint monotonicNow() const override { return {}; }
    QDateTime wallTime() const override { return kNow; }

protected:
    class Never final : public PendingTimer
    {
    public:
        bool isActive() const override { return true; }
    };

    // The callback is dropped here and never run. The caller gets a timer that goes on reporting
    // itself as active, as if its delay had not yet passed.
    std::unique_ptr<PendingTimer> schedule(std::chrono::milliseconds,
                                           std::function<void()>) override
    {
        return std::make_unique<Never>();
    }
};

StillClock &stillClock()
{
    static StillClock clock;
    return clock;
}

QWidget *historyPanel(bool chinese, bool selected)
{
    auto *panel = new SessionHistoryPanel({}, stillClock());
    const auto at = [](int day, int hour) {
        return QDateTime(QDate(2024, 6, day), QTime(hour, 0));
    };
    // Listed newest first. Seen from kNow, sessions 1 and 2 are from the same day, 3 is from the
    // evening before and 4 is three days old, so the panel has recent and older entries to tell
    // apart.
    panel->setSessions({
        {u"1"_s, chinese ? u"季度营销计划"_s : u"Quarterly marketing plan"_s, at(15, 9), {}},
        {u"2"_s,
         chinese ? u"一个很长很长的对话标题，放不下时会被省略号截断"_s
                 : u"A very long conversation title that is cut with an ellipsis"_s,
         at(15, 8),
         {}},
        {u"3"_s, chinese ? u"旅行清单"_s : u"Travel checklist"_s, at(14, 21), {}},
        {u"4"_s, chinese ? u"代码审查"_s : u"Code review notes"_s, at(12, 18), {}},
    });
    // Session 3 is the travel checklist, so the selection falls on a row in the middle of the list
    // and not on the first.
    if (selected)
        panel->setSelectedSessionId(u"3"_s);
    panel->setFixedSize(280, 360);
    return panel;
}

QWidget *emptyPanel()
{
    // No sessions are set and no clock is passed: this is the panel as it looks before it has any
    // content.
    auto *panel = new SessionHistoryPanel;
    panel->setFixedSize(280, 160);
    return panel;
}

VantleAppearanceController &appearance()
{
    // The controller is built on the preferences, so they must come first. Statics are destroyed
    // in reverse order, which takes the controller down before the preferences it uses.
    static std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    static VantleAppearanceController controller(*preferences);
    return controller;
}

// A coroutine because the settings page takes its version as a task; with no co_await in it, the
// result never waits on anything.
QCoro::Task<AppVersionInfo> galleryVersion()
{
    AppVersionInfo info;
    info.version = u"1.4.0"_s;
    info.buildNumber = u"12"_s;
    co_return info;
}

QWidget *buildHistoryPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingXl);
    // The panels are 360 and 160 high. Without the top alignment the layout would centre the
    // shorter one beside the taller.
    layout->addWidget(historyPanel(chinese, true), 0, Qt::AlignTop);
    layout->addWidget(emptyPanel(), 0, Qt::AlignTop);
    return row;
}

QWidget *signedOutPage(QWidget *parent, int width)
{
    // Built under parent, as the settings route builds it, so it finds the gallery's scopes.
    auto *page = new SignedOutSettingsPage(
        {}, {}, appearance(), SharedTask<AppVersionInfo>(galleryVersion()), parent);
    page->setFixedSize(width, 520);
    return page;
}

const bool kHistory = registerGalleryPage(u"session-history-panel"_s, buildHistoryPage);
// This page and the next differ only in the width they pass on, 900 against 420.
const bool kSplit = registerGalleryPage(u"signed-out-settings-split"_s,
                                        [](QWidget *parent) { return signedOutPage(parent, 900); });
const bool kSingle = registerGalleryPage(
    u"signed-out-settings-single"_s, [](QWidget *parent) { return signedOutPage(parent, 420); });

} // namespace

namespace {

// The icons of the rail, as the drawer draws them; "Create Chat" selected.
QWidget *buildRailPage(QWidget *parent)
{
    using Glyph = ShellGlyphs::Glyph;
    const AppStrings &texts = strings(parent);
    const ShellTexts shellTexts(texts);
    const QList<std::pair<Glyph, QString>> areas{
        {Glyph::newChat, texts.createChatLabel()},
        {Glyph::image, ImageTexts(texts).generateImagesLabel()},
        {Glyph::video, VideoTexts(texts).createVideosLabel()},
        {Glyph::studio, StudioTexts(texts).dramaStudioLabel()},
        {Glyph::storage, texts.storageTitle()},
        {Glyph::marketplace, MarketplaceTexts(texts).marketplaceRailLabel()},
        {Glyph::aiDevelopment, DevAgentTexts(texts).aiDevelopmentLabel()},
        {Glyph::login, texts.loginLabel()},
        {Glyph::registerAccount, texts.registerLabel()},
    };
    QList<QWidget *> items;
    for (const auto &[glyph, label] : areas) {
        // The last argument is evaluated before the button is appended, so the list is still empty
        // on the first pass only: newChat gets true and the other areas get false.
        items << new DesktopRailButton(
            ShellGlyphs::railIcon(glyph, DesktopRailButton::kIconSize, parent),
            label,
            [] {},
            items.isEmpty());
    }
    // Kept out of items, as the rail takes its foot separately. The selected argument is left at
    // its default.
    auto *foot = new DesktopRailButton(
        ShellGlyphs::railIcon(Glyph::settings, DesktopRailButton::kIconSize, parent),
        texts.settingsLabel(),
        [] {});
    auto *rail = new DesktopNavigationRail(items, foot);
    rail->setFixedHeight(640);
    return rail;
}

const bool kRail = registerGalleryPage(u"shell-rail"_s, buildRailPage);

} // namespace
