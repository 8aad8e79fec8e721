#pragma once

#include "features/dev_agent/view/workspace_loading_indicator.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppClock;
class QLabel;

// What stands under a chat's turns: the working indicator while work goes on, then the error,
// notice and progress lines.
class DevelopmentWorkspaceFooter : public QWidget
{
    Q_OBJECT

public:
    struct Lines
    {
        bool working = false;
        std::optional<QString> error;
        std::optional<QString> notice;
        std::optional<QString> progress;

        bool operator==(const Lines &) const = default;
    };

    explicit DevelopmentWorkspaceFooter(AppClock &clock, QWidget *parent = nullptr);

    void show(const Lines &lines);
    // Null while nothing is being worked on; made and removed with its condition.
    WorkspaceLoadingIndicator *indicator() const { return m_indicator; }
    QLabel *errorLine() const { return m_error; }
    QLabel *noticeLine() const { return m_notice; }
    QLabel *progressLine() const { return m_progress; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void refreshStyle();

    AppClock &m_clock;
    Lines m_lines;
    QPointer<WorkspaceLoadingIndicator> m_indicator;
    QLabel *m_error = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_progress = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshStyle(); })};
};
