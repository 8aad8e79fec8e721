#pragma once

#include "platform/controls/live_elapsed_time.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class AppClock;
class DevelopmentDisclosureButton;
class DevelopmentTurn;
class QLabel;
class QVBoxLayout;

// One turn of a chat in the workspace list: the user's bubble, the run details (status, time,
// activity) and the reply. Recycled by the windowed list; it builds its parts again only when
// the turn it shows has changed since the last bind.
class DevelopmentTurnRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBubbleMaxWidth = 640;

    DevelopmentTurnRow(AppClock &clock, QWidget *parent = nullptr);
    ~DevelopmentTurnRow() override;

    // current: the turn is the one its chat's run loop is executing.
    void show(const std::shared_ptr<DevelopmentTurn> &turn, bool current);
    const std::shared_ptr<DevelopmentTurn> &turn() const { return m_turn; }

    // Null when the turn has no activities (its status is a plain label then).
    DevelopmentDisclosureButton *summaryButton() const;
    // The latest command's shortcut, or null when it is not shown.
    DevelopmentDisclosureButton *shortcutButton() const { return m_shortcut; }
    QString statusText() const;
    LiveElapsedTime *liveHeader() const { return m_live; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // The row's content changed its height.
    void resized();

private:
    struct Shown;

    void rebuild();
    QWidget *buildBubble();
    QWidget *buildDetails();
    QWidget *summaryControl(const QString &text, QWidget *parent);
    void setExpanded(bool expanded);

    AppClock &m_clock;
    std::shared_ptr<DevelopmentTurn> m_turn;
    bool m_current = false;
    std::unique_ptr<Shown> m_shown;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_summary;
    QPointer<DevelopmentDisclosureButton> m_shortcut;
    QPointer<LiveElapsedTime> m_live;
    QString m_status;
    // Activities opened by the user, by order, for the turn shown.
    QSet<qint64> m_openActivities;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { rebuild(); })};
};
