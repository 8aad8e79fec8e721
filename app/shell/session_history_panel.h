#pragma once

#include "core/app_clock.h"
#include "features/chat/assistant_session_summary.h"
#include "platform/scope_follower.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class SessionHistoryModel;

// The conversation history beside the chat: a title, a search field while there is anything
// to search, and the conversations grouped by day. The shell loads the list and pushes it in
// with its loading and failure state and the selected conversation; the panel keeps only the
// search text. Loading wins over a failure message, and a failure message over the list.
class SessionHistoryPanel : public QWidget
{
    Q_OBJECT

public:
    using SelectAction = std::function<void(const AssistantSessionSummary &session)>;
    enum class Body { loading, error, noMatches, noChats, list };

    // The clock tells "now" for the day labels; it outlives the panel.
    explicit SessionHistoryPanel(SelectAction onSelect = {},
                                 AppClock &clock = AppClock::system(),
                                 QWidget *parent = nullptr);
    ~SessionHistoryPanel() override;

    // Newest first, as the shell holds them. An empty list after a non-empty one clears the
    // search, so a later list shows unfiltered.
    void setSessions(QList<AssistantSessionSummary> sessions);
    void setLoading(bool loading);
    // None when the last load did not fail.
    void setErrorMessage(std::optional<QString> message);
    void setSelectedSessionId(std::optional<QString> id);
    void setSelectAction(SelectAction onSelect);

    const QList<AssistantSessionSummary> &sessions() const;
    bool isLoading() const { return m_loading; }
    // The search text, trimmed.
    QString query() const;
    Body body() const;
    // The text shown in place of the list (failure or empty), empty otherwise.
    QString messageText() const;

    QLineEdit *searchField() const { return m_search; }
    QListView *listView() const { return m_list; }
    SessionHistoryModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showRows(bool shown);
    void refreshTexts();
    void refreshBody();
    void syncSelection();
    void selectRow(int row);

    SelectAction m_onSelect;
    bool m_loading = false;
    std::optional<QString> m_error;
    SessionHistoryModel *m_model = nullptr;
    QLabel *m_title = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_progressPage = nullptr;
    QLabel *m_message = nullptr;
    QListView *m_list = nullptr;
    // The shell may build the panel before it sits under the window's string table. The title
    // and the search field also take the theme's fonts and icons.
    ScopeFollower m_scopes{this,
                           ScopeFollower::each(
                               [this] {
                                   refreshTexts();
                                   refreshBody();
                               },
                               [this] { refreshTexts(); })};
};
