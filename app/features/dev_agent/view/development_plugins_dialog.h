#pragma once

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class DevelopmentPluginsDialogState;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class SegmentedSelector;

// Plugin management of the AI development page, 440 wide: the tool, its note, the marketplace
// source with "Add marketplace", the busy bar or the error with "Refresh plugins", one row per
// plugin, and "Close". It only shows its state and passes on what the user does.
class DevelopmentPluginsDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 440;

    // state must outlive the dialog.
    explicit DevelopmentPluginsDialog(DevelopmentPluginsDialogState *state,
                                      QWidget *parent = nullptr);

    // Opens it on the page's own navigator, not closed by a click beside it; the state is
    // opened with it and closed when it goes. Completes when it closes.
    static QCoro::Task<> show(QWidget *page, DevelopmentPluginsDialogState *state);

private:
    void refresh();
    void rebuildRows();
    void applyTheme();
    void closeDialog();

    QPointer<DevelopmentPluginsDialogState> m_state;
    // What the rows show, so they are rebuilt only when it changes.
    QStringList m_shownRows;
    bool m_restyled = false;
    // The plugin whose row held the focus before a change, to give it back after.
    QString m_focusedRow;
    QLabel *m_title = nullptr;
    SegmentedSelector *m_runtime = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_sourceLabel = nullptr;
    QLineEdit *m_source = nullptr;
    QLabel *m_sourceHelp = nullptr;
    QPushButton *m_addMarketplace = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowLayout = nullptr;
    QPushButton *m_close = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { applyTheme(); })};
};
