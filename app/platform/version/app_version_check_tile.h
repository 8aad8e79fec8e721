#pragma once

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

class AppVersionCheckScope;
class SettingsListRow;

// The "Check for updates" row of the settings. Shows nothing (zero size) outside a version
// gate that offers a manual check; while a check runs it shows a progress indicator and
// cannot be tapped.
class AppVersionCheckTile : public QWidget
{
    Q_OBJECT

public:
    explicit AppVersionCheckTile(QWidget *parent = nullptr);

    SettingsListRow *row() const { return m_row; }

private:
    void followScope();
    void refresh();

    SettingsListRow *m_row = nullptr;
    QPointer<AppVersionCheckScope> m_scope;
    QMetaObject::Connection m_scopeConnection;
    // Wherever the tile moves, its version gate is looked up again along with its texts.
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { followScope(); })};
};
