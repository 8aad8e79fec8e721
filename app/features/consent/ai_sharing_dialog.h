#pragma once

#include "core/json.h"
#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

// Asks for the consent to share AI request data: the recipients, a summary, the full
// disclosure behind a collapsed section, and "Not now" / "Allow sharing", which pop the
// dialog with false / true.
class AiSharingDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 560;
    static constexpr int kMinWidth = 280;
    static constexpr int kWindowInset = 48;

    explicit AiSharingDialog(Json state, QWidget *parent = nullptr);

    // The widths the dialog may take in a window of windowWidth: at most 560 and the window
    // less 48 (never negative), at least 280 unless that maximum is smaller. Its content's own
    // width is fitted into that range.
    static int minimumWidthFor(int windowWidth);
    static int maximumWidthFor(int windowWidth);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void setExpanded(bool expanded);

    Json m_state;
    QLabel *m_title = nullptr;
    QLabel *m_recipients = nullptr;
    QLabel *m_summary = nullptr;
    QToolButton *m_toggle = nullptr;
    QWidget *m_details = nullptr;
    QWidget *m_scroll = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_notNow = nullptr;
    QPushButton *m_allow = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
