/*
 * Lays out the buttons, tools and text field of a script and keeps them in step with a page state
 * held by reference. Each changed() of the state, and each call of the scope follower, runs
 * refresh(), which rewrites texts and locks, picks the tools for the current episode and binds the
 * field to the draft. Edits go the other way, into editDraft() or a call on the state. The
 * callbacks given to the tools, the field and the import task hold the state by QPointer and do
 * nothing once it is gone.
 */
#include "features/studio/tavvi/tavvi_script_card.h"

#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_script_import.h"
#include "features/studio/tavvi/tavvi_script_tools.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "platform/controls/counted_text_field.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

TavviScriptCard::TavviScriptCard(TavviWorkspacePageState &state, Actions actions, QWidget *parent)
    : QWidget(parent), m_state(state), m_actions(std::move(actions))
{
    setObjectName(u"tavvi-script-card"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(8);
    m_book = button(u"tavvi-book"_s, m_actions.editBook);
    m_materials = button(u"tavvi-import-materials"_s, m_actions.importMaterials);
    m_assistant = button(u"tavvi-assistant"_s, m_actions.assistant);
    tools->addWidget(m_book);
    tools->addWidget(m_materials);
    tools->addWidget(m_assistant);
    tools->addStretch(1);
    m_column->addLayout(tools);
    m_relationships = button(u"tavvi-relationships"_s, m_actions.relationships);
    m_column->addWidget(m_relationships, 0, Qt::AlignLeft);

    m_script = new TavviField(state,
                              TavviStrings::of(this).tavviScript(),
                              {.lines = kScriptLines, .maxLength = kScriptLimit});
    m_script->setObjectName(u"tavvi-script"_s);
    m_script->input()->editor()->setObjectName(u"tavvi-script-input"_s);
    m_column->addWidget(m_script);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_import = button(u"tavvi-script-import"_s, [this] { importScript(); });
    // The last control made here, so the null test on m_expand in refresh() stands for the others
    // too. A control that refresh() writes to has to be created before this one.
    m_expand = button(u"tavvi-script-expand"_s, [this] {
        // clearFocus() delivers the focus-out event at once, so whatever the focused widget does
        // on losing focus is done before the state opens the editor.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        m_state.setScriptEditorOpen(true);
    });
    for (QPushButton *text : {m_import, m_expand}) {
        text->setProperty("variant", u"text"_s);
        text->setMinimumSize(kButtonSide, kButtonSide);
        row->addWidget(text);
    }
    row->addStretch(1);
    m_column->addLayout(row);

    connect(&m_state, &TavviWorkspacePageState::changed, this, [this] { refresh(); });
    refresh();
}

// The action is copied into the connection, so the button does not depend on the caller's object.
// An empty action makes a click do nothing, where calling it would throw.
QPushButton *TavviScriptCard::button(const QString &key, const std::function<void()> &action)
{
    auto *pressed = new QPushButton;
    pressed->setObjectName(key);
    pressed->setProperty("variant", u"outlined"_s);
    connect(pressed, &QPushButton::clicked, this, [action] {
        if (action)
            action();
    });
    return pressed;
}

void TavviScriptCard::followTools()
{
    const QString identity = TavviScriptTools::identity(
        m_state.session().orgId, m_state.project().id, m_state.episodeNumber());
    // refresh() comes here on every change, so the tools are kept while organisation, project and
    // episode stay the same. Going from episode 2 to 3 alters the identity and gives new tools.
    if (m_tools && identity == m_toolsIdentity)
        return;
    // Deleting at once is fine for a history dialog still being awaited: history() holds its tools
    // by QPointer and stops when they are gone.
    delete m_tools;
    m_toolsIdentity = identity;
    const QPointer<TavviWorkspacePageState> state(&m_state);
    m_tools = new TavviScriptTools(
        {.live = [state]() -> Json * { return state ? &state->editDraft() : nullptr; },
         .generation =
             [state] {
                 return state ? state->draftGeneration() : 0;
             }});
    m_tools->setOnChanged([state] {
        if (state)
            state->scriptToolsChanged();
    });
    // Position 0 is the button row and 1 the relationships button, so the tools land at 2, just
    // above the script field, on the first call and after each replacement.
    m_column->insertWidget(2, m_tools);
}

void TavviScriptCard::refresh()
{
    // The scopes may call before the controls exist.
    if (!m_expand)
        return;
    const TavviStrings texts = TavviStrings::of(this);
    const bool blocked = m_state.blocked();
    const bool shared = m_state.sharedBlocked();
    m_book->setText(tavviButtonText(texts.scriptEditBook()));
    m_book->setEnabled(!shared);
    m_materials->setText(tavviButtonText(texts.scriptImportMaterials()));
    m_materials->setEnabled(!shared);
    m_assistant->setText(tavviButtonText(texts.scriptAssistant()));
    m_assistant->setEnabled(!shared);
    m_relationships->setText(tavviButtonText(texts.graphName()));
    m_relationships->setEnabled(m_state.validScope());
    followTools();
    // setReadOnly() redraws the tools even when the lock is unchanged, which is how they pick up
    // an edited draft here.
    m_tools->setReadOnly(blocked || !m_state.validScope());
    m_script->input()->setLabel(texts.tavviScript());
    const QPointer<TavviWorkspacePageState> state(&m_state);
    // The key carries the navigation revision: refreshes within revision 4 all pass
    // "tavvi-script:4", and the next revision passes a new key.
    m_script->bind(u"tavvi-script:"_s + QString::number(m_state.navigation().revision),
                   TavviRead::textOr(m_state.draft(), "script", QString()),
                   [state](const QString &text) {
                       if (state)
                           state->editDraft()["script"] = text;
                   });
    m_import->setText(tavviButtonText(texts.scriptImport()));
    m_import->setEnabled(!blocked);
    m_expand->setText(tavviButtonText(texts.scriptExpand()));
    m_expand->setEnabled(!blocked);
}

void TavviScriptCard::importScript()
{
    const QPointer<TavviWorkspacePageState> state(&m_state);
    const QPointer<QWidget> context(window());
    runDetached(m_state.guard([state, context]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> picking = pickTavviScript(context);
        const std::optional<QString> text = co_await std::move(picking);
        if (text && state)
            state->importScript(*text);
    }),
                u"tavvi script import"_s);
}
