#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class DeveloperModelListModel;
class DeveloperPageState;
class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;
class QToolButton;

// The developer hub's "Available models": the catalogue request's progress, its failure with
// "Retry", or the list under pull-to-refresh. Drawn from the page's state, so the catalogue
// survives the section being made anew.
class DeveloperModelsSection : public QWidget
{
    Q_OBJECT

public:
    explicit DeveloperModelsSection(DeveloperPageState &state, QWidget *parent = nullptr);

    QListView *listView() const { return m_list; }
    DeveloperModelListModel *model() const { return m_model; }

private:
    void refresh();
    void refreshTexts();

    DeveloperPageState &m_state;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_errorIcon = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_refresh = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_empty = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_pull = nullptr;
    DeveloperModelListModel *m_model = nullptr;
    quint64 m_shownRevision = 0;
    bool m_shownChinese = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
