#pragma once

#include "core/reporting/content_report_target.h"
#include "platform/scope_follower.h"

#include <QToolButton>

#include <functional>

// The report action of a reportable item: a flag icon button that runs the report flow for the
// target its builder gives at the moment of the press, disabled while its flow runs.
class ContentReportButton : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 20;

    using TargetBuilder = std::function<ContentReportTarget()>;

    explicit ContentReportButton(TargetBuilder targetBuilder,
                                 std::function<void()> onReported = {},
                                 QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void startReport();
    void setBusy(bool busy);
    void refresh();

    TargetBuilder m_targetBuilder;
    std::function<void()> m_onReported;
    bool m_busy = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
