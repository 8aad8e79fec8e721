/*
 * Shows the appearance settings section twice: with system defaults, and with dark theme and
 * Chinese chosen while an update check is marked as running. Each section sits in its own
 * AppVersionCheckScope, so the checking state of one does not affect the other.
 */
#include "gallery_registry.h"

#include "core/theme/vantle_tokens.h"
#include "features/appearance/appearance_preference_section.h"
#include "platform/version/app_version_check_scope.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The section as the settings show it, inside a version gate's scope; the second one while
// an update check runs.
QWidget *
section(QWidget *parent, AppThemePreference theme, AppLocalePreference locale, bool checking)
{
    auto *scope = new AppVersionCheckScope(parent);
    scope->setFixedWidth(360);
    // An empty handler: a manual check asked for in the gallery starts nothing, and the checking
    // state stays as set on the next line.
    scope->setManualCheck([](QWidget *) {});
    scope->setChecking(checking);
    scope->setChild(new AppearancePreferenceSection(theme, locale, {}, {}));
    return scope;
}

QWidget *buildPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    layout->setSpacing(kGapSection);
    // Top alignment keeps each section at its own height; otherwise the row would stretch the
    // shorter one to match the taller.
    layout->addWidget(section(page, AppThemePreference::system, AppLocalePreference::system, false),
                      0,
                      Qt::AlignTop);
    layout->addWidget(section(page, AppThemePreference::dark, AppLocalePreference::chinese, true),
                      0,
                      Qt::AlignTop);
    return page;
}

const bool kRegistered = registerGalleryPage(u"appearance-preference-section"_s, buildPage);

} // namespace
