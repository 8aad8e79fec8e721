#pragma once

#include "features/dev_agent/page/ai_development_page_state.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

// Asks whether a command of the agent may run outside the sandbox: the reason, the working
// directory and the command (selectable, the command in a monospace font), "Decline" and
// "Allow once". A click beside it does not close it.
class DevelopmentCommandApprovalDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 460;

    explicit DevelopmentCommandApprovalDialog(
        const AiDevelopmentPageState::ApprovalRequest &request, QWidget *parent = nullptr);

    // Opens it over page and answers true only for "Allow once"; withdrawn (false) when the
    // request's end comes first. False without a page.
    static QCoro::Task<bool> ask(QWidget *page, AiDevelopmentPageState::ApprovalRequest request);
    // ask() over page, for AiDevelopmentPageState::setAskApproval.
    static AiDevelopmentPageState::AskApproval askerFor(QWidget *page);

private:
    void refreshTexts();
    void applyTheme();
    void answer(bool allowed);

    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    QLabel *m_reason = nullptr;
    QLabel *m_directory = nullptr;
    QLabel *m_command = nullptr;
    QPushButton *m_decline = nullptr;
    QPushButton *m_allow = nullptr;
    ScopeFollower m_scopes{this,
                           {.texts = [this] { refreshTexts(); },
                            .style =
                                [this] {
                                    applyTheme();
                                }}};
};
