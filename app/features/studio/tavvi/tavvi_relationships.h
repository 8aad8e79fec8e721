#pragma once

#include "core/json.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"
#include "platform/scope_follower.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class CountedTextField;
class ModalSelectField;
class QLabel;
class QPushButton;
class QScrollArea;
class TavviRelationshipGraph;
class TavviRelationshipListView;
class TavviRelationshipRowModel;
class TavviRelationshipsState;

// The character relationships of one project: the graph, the list of shared shots, script
// relations and the user's own relationships, and a form to add, change and delete those. It
// works on its own copy of the draft's relationship list and closes with the edited list
// ("Apply to draft"), or with none by the back control; it never saves.
class TavviRelationshipsPage : public PageScaffold
{
    Q_OBJECT

public:
    TavviRelationshipsPage(Json draft, std::function<bool()> canEdit, QWidget *parent = nullptr);

    TavviRelationshipsState &state() const { return *m_state; }
    TavviRelationshipGraph *graph() const { return m_graph; }
    TavviRelationshipListView *rows() const { return m_rows; }
    TavviRelationshipRowModel *rowModel() const { return m_model; }

    // The workspace's draft changed while the page is open.
    void setDraft(Json draft);
    // Reads again whether edits are allowed now.
    void refresh();

    // Pushes page (inside wrap's frame, when given) on context's navigator and completes with
    // the edited list, or none when the page was left any other way.
    static QCoro::Task<std::optional<Json>> open(QWidget *context,
                                                 TavviRelationshipsPage *page,
                                                 std::function<QWidget *(QWidget *)> wrap = {});
    static std::optional<Json> resultOf(const AppNavigator::Result &result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshTexts();
    void refreshStyle();
    void refreshForm();
    void refreshSave();
    void act(int row, const QString &action);
    void applyToDraft();

    TavviRelationshipsState *m_state = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_noCharacters = nullptr;
    ModalSelectField *m_focus = nullptr;
    TavviRelationshipGraph *m_graph = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_none = nullptr;
    TavviRelationshipRowModel *m_model = nullptr;
    TavviRelationshipListView *m_rows = nullptr;
    QWidget *m_form = nullptr;
    ModalSelectField *m_from = nullptr;
    ModalSelectField *m_to = nullptr;
    CountedTextField *m_label = nullptr;
    CountedTextField *m_description = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_apply = nullptr;
    bool m_seeding = false;
    ScopeFollower m_scopes;
};
