#pragma once

#include "platform/scope_follower.h"

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class TavviField;
class TavviScriptTools;
class TavviWorkspacePageState;
class QVBoxLayout;

// The script card of the script stage: the book, material import and assistant buttons, the
// relationship graph button, the script tools, the script field and the import and
// full-screen buttons, each locked as the workspace's state says on every change.
class TavviScriptCard : public QWidget
{
    Q_OBJECT

public:
    // What the card's buttons open; the page pushes the tool pages.
    struct Actions
    {
        std::function<void()> editBook;
        std::function<void()> importMaterials;
        std::function<void()> assistant;
        std::function<void()> relationships;
    };

    static constexpr int kScriptLines = 10;
    static constexpr int kScriptLimit = 40000;
    static constexpr int kButtonSide = 48;

    TavviScriptCard(TavviWorkspacePageState &state, Actions actions, QWidget *parent = nullptr);

    void refresh();
    TavviScriptTools *tools() const { return m_tools; }
    TavviField *scriptField() const { return m_script; }

private:
    QPushButton *button(const QString &key, const std::function<void()> &action);
    void importScript();
    void followTools();

    TavviWorkspacePageState &m_state;
    Actions m_actions;
    QVBoxLayout *m_column = nullptr;
    QPushButton *m_book = nullptr;
    QPushButton *m_materials = nullptr;
    QPushButton *m_assistant = nullptr;
    QPushButton *m_relationships = nullptr;
    TavviScriptTools *m_tools = nullptr;
    QString m_toolsIdentity;
    TavviField *m_script = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_expand = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
