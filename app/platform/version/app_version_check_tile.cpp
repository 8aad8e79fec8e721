/*
 * Keeps one settings row in step with the scope found for the tile. followScope() looks the scope
 * up, moves the connection when it differs and ends in refresh(), which sets the row from the
 * scope's state.
 */
#include "platform/version/app_version_check_tile.h"

#include "core/strings/app_strings_scope.h"
#include "platform/controls/settings_list_row.h"
#include "platform/platform_texts.h"
#include "platform/version/app_version_check_scope.h"

#include <QVBoxLayout>

AppVersionCheckTile::AppVersionCheckTile(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("app-version-check-tile"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_row = new SettingsListRow(SettingsGlyphs::Glyph::update, QString(), this);
    layout->addWidget(m_row);
    // Everything is checked again at click time, because the scope is only weakly held and its
    // state may differ from what was last shown.
    connect(m_row, &QAbstractButton::clicked, this, [this] {
        if (m_scope && m_scope->manualCheck() && !m_scope->isChecking())
            m_scope->manualCheck()(m_row);
    });
    followScope();
}

void AppVersionCheckTile::followScope()
{
    AppVersionCheckScope *scope = AppVersionCheckScope::scopeOf(this);
    if (scope != m_scope) {
        // Without this, a scope the tile has left would go on refreshing it.
        disconnect(m_scopeConnection);
        m_scope = scope;
        if (scope)
            m_scopeConnection =
                connect(scope, &AppVersionCheckScope::changed, this, [this] { refresh(); });
    }
    // Runs for an unchanged scope too, since the texts may be what changed.
    refresh();
}

void AppVersionCheckTile::refresh()
{
    const bool offered = m_scope && m_scope->manualCheck();
    m_row->setVisible(offered);
    if (!offered)
        return;
    const PlatformTexts texts = PlatformTexts::of(this);
    const bool checking = m_scope->isChecking();
    m_row->setTitle(texts.checkForUpdatesLabel());
    m_row->setProgress(checking, texts.checkingForUpdatesLabel());
    m_row->setEnabled(!checking);
}
