#pragma once

#include "features/studio/texts/studio_workflow_texts.h"

#include "core/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class ModalSelectField;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class StudioStoryWorkflowPanelState;

// The asset bindings of one shot group, edited on a working copy: the bound assets with their
// roles, an asset and a role to add (the asset's adopted reference is read on adding) and an
// error line. Save closes it with the working list.
class StudioBindingsDialog : public QWidget
{
    Q_OBJECT

public:
    StudioBindingsDialog(StudioStoryWorkflowPanelState &state,
                         const Json &bindings,
                         std::shared_ptr<std::optional<Json>> result,
                         QWidget *parent = nullptr);

    // The working list after Save, or none for Cancel or any other way of closing.
    static QCoro::Task<std::optional<Json>> ask(StudioStoryWorkflowPanelState &state,
                                                Json bindings);

    const Json &working() const { return m_working; }
    QCoro::Task<> add();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildList();
    void fitHeight();
    void refreshControls();

    StudioStoryWorkflowPanelState &m_state;
    // The panel that owns the state; the dialog can outlive it.
    QPointer<QWidget> m_panel;
    StudioWorkflowTexts m_texts;
    Json m_working = Json::array();
    std::optional<QString> m_assetId;
    QString m_role = QStringLiteral("identity");
    bool m_adding = false;
    QString m_error;
    std::shared_ptr<std::optional<Json>> m_result;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_list = nullptr;
    ModalSelectField *m_asset = nullptr;
    ModalSelectField *m_roleField = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_save = nullptr;
};
