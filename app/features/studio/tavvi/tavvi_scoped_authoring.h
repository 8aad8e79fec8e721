#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class AuthSessionController;
class QLabel;
class QStackedLayout;

// A tool page of the workspace shown only while valid() holds, tested again whenever the
// session controller notifies; otherwise a page with a plain title bar and the notice that the
// account or organisation changed.
class TavviScopedAuthoring : public QWidget
{
    Q_OBJECT

public:
    TavviScopedAuthoring(QWidget *page,
                         std::function<bool()> valid,
                         AuthSessionController &auth,
                         QWidget *parent = nullptr);

    bool showsPage() const;

private:
    void recheck();
    void refreshTexts();

    std::function<bool()> m_valid;
    QWidget *m_page = nullptr;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeText = nullptr;
    QStackedLayout *m_stack = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
