/*
 * Shows the page's bulk actions for a selection and passes presses back to StoragePageState. The
 * constructor builds the widgets once, without texts, then runs refreshStyle and refresh to fill
 * them in. The card keeps no copy of the selection: refresh derives labels, visibility and enabled
 * state from m_state on each call. Nothing here listens to m_state, so refresh() has to be called
 * after the selection, the view or the running flag changes.
 */
#include "features/storage/storage_bulk_actions_card.h"

#include "features/storage/storage_page_state.h"
#include "features/storage/storage_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

StorageBulkActionsCard::StorageBulkActionsCard(StoragePageState &state, QWidget *parent)
    : QFrame(parent), m_state(state)
{
    // The stylesheet in refreshStyle selects the card by this name, so the two have to change
    // together.
    setObjectName(u"storage-bulk-actions"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kPaddingM);
    column->setSpacing(kPaddingS);
    auto *top = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(u"storage-bulk-count"_s);
    top->addWidget(m_count, 1);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(u"storage-bulk-clear"_s);
    m_clear->setFlat(true);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_state.clearSelection(); });
    top->addWidget(m_clear);
    column->addLayout(top);
    m_progress = new QProgressBar(this);
    // An equal minimum and maximum of 0 puts QProgressBar in its busy state, which moves without
    // claiming a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    column->addWidget(m_progress);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    // Builds one action button around a StoragePageState member function. Text and visibility are
    // left to refresh, which also enables or disables it.
    const auto button = [this, actions](const QString &name, auto run) {
        auto *made = new QPushButton(this);
        made->setObjectName(name);
        // The member function is called at each click, and its task goes to runDetached, so the
        // handler doesn't wait for the run to end. Nothing of the card is passed into the task.
        connect(made, &QPushButton::clicked, this, [this, run] {
            runDetached((m_state.*run)(), u"storage bulk"_s);
        });
        actions->addWidget(made);
        return made;
    };
    m_favorite = button(u"storage-bulk-favorite"_s, &StoragePageState::bulkFavorite);
    m_collections = button(u"storage-bulk-collections"_s, &StoragePageState::bulkCollections);
    m_lifecycle = button(u"storage-bulk-lifecycle"_s, &StoragePageState::bulkLifecycle);
    m_delete = button(u"storage-bulk-delete"_s, &StoragePageState::bulkDelete);
    m_restore = button(u"storage-bulk-restore"_s, &StoragePageState::bulkRestore);
    actions->addStretch();
    column->addLayout(actions);
    refreshStyle();
    refresh();
}

// Recomputes whatever depends on the selection, the view or a run in progress. It sets every value
// outright instead of toggling, so repeated calls are harmless.
void StorageBulkActionsCard::refresh()
{
    const AppStrings &appStrings = strings(this);
    const StorageTexts texts(appStrings);
    const QList<StorageArtifact> selected = m_state.selectedArtifacts();
    const bool running = m_state.bulkRunning();
    const bool trash = m_state.view() == StorageView::deleted;
    m_count->setText(appStrings.storageSelectedCount(selected.size()));
    m_clear->setText(texts.clearSelection());
    m_clear->setEnabled(!running);
    m_progress->setVisible(running);
    // all_of is true for an empty range, so without the isEmpty test an empty selection would
    // offer to unfavorite. With two of three items favorited the button still says favorite; with
    // three of three it turns to unfavorite.
    const bool allFavorites =
        !selected.isEmpty() && std::all_of(selected.begin(), selected.end(), [](const auto &a) {
            return a.userState.favorited;
        });
    // One item in another state is enough to make the button archive instead of restore.
    const bool allArchived =
        !selected.isEmpty() && std::all_of(selected.begin(), selected.end(), [](const auto &a) {
            return a.lifecycleState == u"archived";
        });
    m_favorite->setText(allFavorites ? texts.actionUnfavorite() : texts.actionFavorite());
    m_collections->setText(texts.setCollections());
    m_lifecycle->setText(allArchived ? texts.actionRestore() : texts.actionArchive());
    m_delete->setText(texts.actionDelete());
    m_restore->setText(texts.actionRestore());
    // m_lifecycle may carry the same "restore" text as m_restore, but the two are never visible
    // together, since trash shows one and hides the other.
    m_favorite->setVisible(!trash);
    m_collections->setVisible(!trash && m_state.canManageCollections());
    m_lifecycle->setVisible(!trash);
    m_delete->setVisible(!trash);
    m_restore->setVisible(trash);
    for (QPushButton *action : {m_favorite, m_collections, m_lifecycle, m_delete, m_restore})
        action->setEnabled(!running);
    const VantleAppTheme &theme = ThemeScope::of(this);
    // This icon depends on the selection, so it is set here and not in refreshStyle. New theme
    // colours therefore reach it through refresh().
    m_lifecycle->setIcon(LucideGlyphs::icon(
        allArchived ? LucideGlyphs::kRestore : LucideGlyphs::kArchive, 18, theme.scheme.onSurface));
}

void StorageBulkActionsCard::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QColor fill = theme.scheme.primaryContainer.isValid() ? theme.scheme.primaryContainer
                                                          : theme.scheme.primary;
    // The alpha survives because the colour is written as HexArgb: 0.35 becomes the leading 59 in
    // #59RRGGBB. The plain name() would drop it and paint a solid fill.
    fill.setAlphaF(0.35);
    setStyleSheet(u"#storage-bulk-actions { background: %1; border-radius: %2px; }"_s
                      .arg(fill.name(QColor::HexArgb))
                      .arg(kRadiusM));
    m_count->setFont(theme.textTheme.titleSmall.font());
    const QColor icon = theme.scheme.onSurface;
    m_favorite->setIcon(LucideGlyphs::icon(LucideGlyphs::kFavorite, 18, icon));
    m_collections->setIcon(LucideGlyphs::icon(LucideGlyphs::kCollection, 18, icon));
    m_restore->setIcon(LucideGlyphs::icon(LucideGlyphs::kRestore, 18, icon));
    m_delete->setIcon(LucideGlyphs::icon(LucideGlyphs::kTrash, 18, theme.scheme.onError));
    m_delete->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: none; border-radius: %3px; "
        "padding: 6px 14px; }"_s
            .arg(theme.scheme.error.name(QColor::HexArgb),
                 theme.scheme.onError.name(QColor::HexArgb))
            .arg(kRadiusM));
}
