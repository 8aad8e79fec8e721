#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// A failure over content that stays usable: an alert, the message and "Retry", on the
// theme's error container.
class StudioInlineError : public QWidget
{
    Q_OBJECT

public:
    StudioInlineError(QString message, std::function<void()> retry, QWidget *parent = nullptr);

    QString message() const;
    QPushButton *retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshTexts();
    void refreshStyle();

    QLabel *m_icon = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_retry = nullptr;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); })};
};
