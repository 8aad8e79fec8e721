/*
 * Builds the card shown for the characters, scenes and creatures stage, and opens the relationship
 * editor. The page state holds the chosen asset kind, the list positions of its assets and the
 * draft. The stage card reads these once when built, while the header above it re-reads them on
 * each change notification. Header controls write nothing themselves: they call the state, and its
 * changed signal brings the result back to the header.
 */
#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "features/studio/tavvi/tavvi_asset_card.h"
#include "features/studio/tavvi/tavvi_relationships.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/modal_select_field.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTypeSelectWidth = 200;

struct AssetTab
{
    // Compared with the navigation's assetKind and used as the selector's option value, so the
    // spelling must match what the state uses.
    QString kind;
    TavviDesktopSection section;
    // A member pointer rather than finished text, so the label is looked up again in the current
    // strings at each header refresh.
    QString (TavviStrings::*label)() const;
};

// Built on the first call and kept for the life of the program, so callers may hold the reference.
// The order here is the order of the selector's options.
const QList<AssetTab> &assetTabs()
{
    static const QList<AssetTab> tabs = {
        {u"characters"_s, TavviDesktopSection::characters, &TavviStrings::deskCharacters},
        {u"scenes"_s, TavviDesktopSection::scenes, &TavviStrings::deskScenes},
        {u"creatures"_s, TavviDesktopSection::creatures, &TavviStrings::deskCreatures},
    };
    return tabs;
}

} // namespace

// The cards of the characters, scenes and creatures stage, under the stage's header.
QWidget *TavviWorkspacePage::assetStageCard(int index, const QString &key, const QString &label)
{
    Q_UNUSED(key);
    Q_UNUSED(label);
    const TavviStrings texts = TavviStrings::of(this);
    const QString kind = m_state->navigation().assetKind;
    auto *column = new QWidget(this);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    rows->addWidget(assetHeader());
    // Positions of this kind's assets as the state numbers them; index counts within this list.
    const QList<int> positions = m_state->assetIndices(kind);
    // Returning here also protects constFirst() below, which needs a non-empty list and is
    // evaluated even when index is in range.
    if (positions.isEmpty()) {
        QLabel *notice = tavviPlainLabel(u"tavvi-deck-empty"_s);
        notice->setText(kind == u"creatures" ? texts.deckAddCreature() : texts.deckAddAsset());
        rows->addWidget(notice);
        return column;
    }
    // The card may call this after the page is gone, so the page is held through a QPointer and a
    // late call does nothing.
    const auto preview = [self = QPointer(this)](const TavviJob &job) {
        if (self)
            runDetached(self->m_state->preview(job), u"tavvi reference preview"_s);
    };
    // An index past the end falls back to the first asset: with positions 2 and 5, index 1 gives 5
    // and index 4 gives 2.
    rows->addWidget(new TavviAssetCard(*m_state,
                                       TavviWorkspacePageState::assetStorageKind(kind),
                                       positions.value(index, positions.constFirst()),
                                       preview,
                                       column));
    return column;
}

QWidget *TavviWorkspacePage::assetHeader()
{
    auto *header = new QWidget;
    header->setObjectName(u"tavvi-asset-header"_s);
    auto *row = new WrapLayout(8, header);
    auto *type = new ModalSelectField;
    type->setObjectName(u"tavvi-asset-type"_s);
    // Wide enough for the longest tab name with its count.
    type->setMinimumWidth(kTypeSelectWidth);
    // Only hands the choice to the state; a kind that matches no tab changes nothing.
    type->setOnChangedAs<QString>([this](const QString &kind) {
        for (const AssetTab &tab : assetTabs()) {
            if (tab.kind == kind)
                m_state->selectDesktopSection(tab.section, 1);
        }
    });
    row->addWidget(type);
    auto *relationships = new QPushButton;
    relationships->setObjectName(u"tavvi-relationships"_s);
    relationships->setProperty("variant", u"outlined"_s);
    connect(relationships, &QPushButton::clicked, this, [this] {
        runDetached(m_state->editRelationships(), u"tavvi relationships"_s);
    });
    row->addWidget(relationships);
    auto *add = new QPushButton;
    add->setObjectName(u"tavvi-add-asset"_s);
    add->setProperty("variant", u"outlined"_s);
    connect(add, &QPushButton::clicked, this, [this] { m_state->addAsset(); });
    row->addWidget(add);

    // Sets every text, count and enabled state in one place, so the first fill and later updates
    // cannot drift apart.
    const auto refresh = [this, type, relationships, add] {
        const TavviStrings texts = TavviStrings::of(this);
        QList<ModalSelectOption> options;
        for (const AssetTab &tab : assetTabs()) {
            // Label, space, count: three assets under a label "Scenes" read "Scenes 3", and an
            // empty kind shows 0.
            options.append(
                ModalSelectOption::of(tab.kind,
                                      (texts.*tab.label)() + u' ' +
                                          QString::number(m_state->assetIndices(tab.kind).size())));
        }
        type->setLabel(texts.assetType());
        type->setOptions(options);
        type->setValue(m_state->navigation().assetKind);
        relationships->setText(tavviButtonText(texts.graphName()));
        relationships->setVisible(m_state->navigation().assetKind == u"characters");
        relationships->setEnabled(m_state->validScope());
        add->setText(tavviButtonText(texts.assetAdd()));
        add->setEnabled(m_state->assetAddEnabled());
    };
    refresh();
    // With the header as context, the connection ends when the header is destroyed, so the
    // captured control pointers are not used after a rebuild.
    connect(m_state, &TavviWorkspacePageState::changed, header, refresh);
    return header;
}

// Completes with whatever the editor page returns; this method does not apply the result to the
// draft itself.
QCoro::Task<std::optional<Json>> TavviWorkspacePage::editRelationships()
{
    auto *editor = new TavviRelationshipsPage(
        m_state->draft(), [state = QPointer(m_state)] { return state && state->canAuthor(); });
    // A draft replaced while the editor is open (a refresh, an episode switch) reaches it;
    // edits in place wait for the next opening.
    connect(m_state,
            &TavviWorkspacePageState::changed,
            editor,
            [editor, state = QPointer(m_state), generation = m_state->draftGeneration()]() mutable {
                // The generation last handed over is kept in the mutable lambda. Opened at 3, a
                // change still at 3 is ignored; at 4 the new draft is passed on once and 4 is
                // remembered. Without this test each notification would reset the editor's draft.
                if (!state || state->draftGeneration() == generation)
                    return;
                generation = state->draftGeneration();
                editor->setDraft(state->draft());
            });
    QCoro::Task<std::optional<Json>> edited = TavviRelationshipsPage::open(
        this, editor, [this](QWidget *page) { return scopedAuthoring(page); });
    co_return co_await std::move(edited);
}
