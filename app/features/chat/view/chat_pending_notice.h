#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// In place of an answer while the viewer's hidden-content list has not loaded: nothing of the
// answer is shown until it has. Retry loads the list again; Stop stops a streaming answer.
class ChatPendingNotice : public QWidget
{
    Q_OBJECT

public:
    explicit ChatPendingNotice(QWidget *parent = nullptr);

    // onStop empty: no Stop button.
    void bind(std::function<void()> onRetry, std::function<void()> onStop, bool isStopping);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void refreshTexts();

    std::function<void()> m_onRetry;
    std::function<void()> m_onStop;
    bool m_stopping = false;
    QLabel *m_text = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_stop = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
