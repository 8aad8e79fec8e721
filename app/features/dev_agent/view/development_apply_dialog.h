#pragma once

#include "features/dev_agent/page/ai_development_page_state.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

// "Apply these changes?" before a proposal goes into the project folder. Closed any other way
// than with "Apply changes", it answers no.
class DevelopmentApplyDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 420;

    explicit DevelopmentApplyDialog(QString projectName, QWidget *parent = nullptr);

    // On the page's own navigator; false when the page is gone.
    static QCoro::Task<bool> ask(QWidget *page, QString projectName);
    static AiDevelopmentPageState::ConfirmApply confirmerFor(QWidget *page);

private:
    void refreshTexts();
    void applyTheme();
    void answer(bool apply);

    QString m_projectName;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { applyTheme(); })};
};
