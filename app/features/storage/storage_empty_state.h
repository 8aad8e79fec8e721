#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;

// What the artifact area shows without a visible artifact; the Trash has its own words and
// no hint.
class StorageEmptyState : public QWidget
{
    Q_OBJECT

public:
    explicit StorageEmptyState(QWidget *parent = nullptr);

    void setTrash(bool trash);
    bool isTrash() const { return m_trash; }
    QString title() const;
    QString hint() const;
    bool hintShown() const;

private:
    void refresh();

    bool m_trash = false;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_hint = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
