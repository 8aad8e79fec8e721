#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class QPushButton;

// The question before the cache is cleared: what goes and what stays, then "Cancel" (pops
// false) and "Clear" (pops true).
class ClearCacheDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 400;

    explicit ClearCacheDialog(QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *clearButton() const { return m_clear; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *m_cancel = nullptr;
    QPushButton *m_clear = nullptr;
    std::function<void()> m_refresh;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { m_refresh(); })};
};
