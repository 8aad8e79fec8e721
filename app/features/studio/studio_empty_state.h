#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// What the recent creations show before there is any: an icon, "No creations yet", a line of
// encouragement and "Create first project".
class StudioEmptyState : public QWidget
{
    Q_OBJECT

public:
    explicit StudioEmptyState(std::function<void()> onCreate, QWidget *parent = nullptr);

    QPushButton *createButton() const { return m_create; }

private:
    void refreshTexts();
    void refreshStyle();

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_create = nullptr;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); })};
};
