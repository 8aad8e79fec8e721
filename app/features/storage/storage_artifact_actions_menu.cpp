/*
 * Builds a column of flat buttons, one for each item in the order given, and reports a click by
 * popping the navigator with the action's integer value. Colours are read from the parent's theme
 * once, during construction, and written into each button's style sheet.
 */
#include "features/storage/storage_artifact_actions_menu.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/navigation/app_navigator.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString actionKey(StorageArtifactAction action)
{
    using A = StorageArtifactAction;
    // Without a default branch the compiler can warn when a new action lacks a key. The keys end
    // up in the buttons' object names, and deleteArtifact becomes "delete".
    switch (action) {
    case A::report:
        return u"report"_s;
    case A::preview:
        return u"preview"_s;
    case A::download:
        return u"download"_s;
    case A::source:
        return u"source"_s;
    case A::files:
        return u"files"_s;
    case A::replace:
        return u"replace"_s;
    case A::versions:
        return u"versions"_s;
    case A::share:
        return u"share"_s;
    case A::favorite:
        return u"favorite"_s;
    case A::details:
        return u"details"_s;
    case A::collections:
        return u"collections"_s;
    case A::rename:
        return u"rename"_s;
    case A::archive:
        return u"archive"_s;
    case A::deleteArtifact:
        return u"delete"_s;
    case A::restore:
        return u"restore"_s;
    }
    return {};
}

} // namespace

StorageArtifactActionsMenu::StorageArtifactActionsMenu(const QList<StorageArtifactMenuItem> &items,
                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"storage-artifact-menu"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    for (const StorageArtifactMenuItem &item : items) {
        auto *button = new QPushButton(this);
        button->setObjectName(u"storage-menu-"_s + actionKey(item.action));
        button->setFlat(true);
        button->setFixedHeight(kItemHeight);
        button->setMinimumWidth(kWidth);
        button->setIcon(LucideGlyphs::icon(item.glyph, 18, theme.scheme.onSurface));
        button->setIconSize(QSize(18, 18));
        // The label gets 260 - 18 - 10 - 32 = 200 pixels: the width less the icon, the gap and 16
        // of padding on either side.
        button->setText(QFontMetrics(button->font())
                            .elidedText(item.label, Qt::ElideRight, kWidth - 18 - 10 - 32));
        // Keeps the full label available to assistive tools when the visible text is cut.
        button->setAccessibleName(item.label);
        // The 48 in the sheet repeats kItemHeight, so the two must change together. HexArgb keeps
        // the alpha of translucent theme colours.
        button->setStyleSheet(
            u"QPushButton { text-align: left; padding-left: 16px; border: none; margin: 0px; "
            "min-height: 48px; max-height: 48px; padding-top: 0px; padding-bottom: 0px; "
            "color: %1; } QPushButton:hover, QPushButton:focus { background: %2; }"_s.arg(
                theme.scheme.onSurface.name(QColor::HexArgb),
                theme.colors.strokeSubtle.name(QColor::HexArgb)));
        // Copied because the handler runs long after the loop's item reference is gone.
        const StorageArtifactAction action = item.action;
        connect(button, &QPushButton::clicked, this, [this, action] {
            // Looked up at click time, when the menu already sits inside its route. The int must
            // match what chooseStorageArtifactAction reads back.
            if (AppNavigator *navigator = AppNavigator::of(this))
                navigator->pop(QVariant::fromValue(int(action)));
        });
        column->addWidget(button);
    }
}
