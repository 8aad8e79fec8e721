#pragma once

#include "platform/scope_follower.h"

#include <QFrame>
#include <QHash>
#include <QPointer>

#include <memory>

class AiDevelopmentPageState;
class DevelopmentDiffView;
class DevelopmentDisclosureButton;
class DevelopmentReview;
class ProjectWorkspace;
class QPushButton;
class QScrollArea;

// The current chat's proposal above the composer: the changed files and line counts, the
// patch on request, "Apply changes" (asked first) and "Discard proposal". Hidden without one.
class DevelopmentReviewPanel : public QFrame
{
    Q_OBJECT

public:
    explicit DevelopmentReviewPanel(AiDevelopmentPageState *state, QWidget *parent = nullptr);

    // The card never grows past it; its content scrolls instead.
    void setMaximumPanelHeight(int height);
    void refresh();
    // "3 changed files  +42  −7" in the table of context.
    static QString title(const DevelopmentReview &review, const QWidget *context);

Q_SIGNALS:
    // The current chat got a review or lost it: the page shows or hides the panel's slot.
    void shownChanged(bool shown);

private:
    void applyTheme();
    void toggleDiff();
    void fitContent();

    QPointer<AiDevelopmentPageState> m_state;
    std::weak_ptr<ProjectWorkspace> m_chat;
    std::shared_ptr<DevelopmentReview> m_review;
    // The diff's scroll position per chat, while the page lives.
    QHash<const ProjectWorkspace *, int> m_scroll;
    bool m_shown = false;
    int m_maximumHeight = 0;
    QScrollArea *m_scrollArea = nullptr;
    DevelopmentDisclosureButton *m_tile = nullptr;
    DevelopmentDiffView *m_diff = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_discard = nullptr;
    ScopeFollower m_scopes{this,
                           ScopeFollower::each([this] { refresh(); }, [this] { applyTheme(); })};
};
