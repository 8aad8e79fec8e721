/*
 * Builds the cards of the script stage and opens the book editor. Index 0 gives the script card,
 * under a title field when the draft has episodes, and other indices give the settings. Title
 * edits go straight into the state, while the script card's actions start detached tasks. Those
 * actions hold guarded pointers, because the page can be gone by the time one runs or the editor
 * closes.
 */
#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "features/studio/tavvi/tavvi_book_page.h"
#include "features/studio/tavvi/tavvi_script_card.h"
#include "features/studio/tavvi/tavvi_settings_card.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/outlined_card.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEpisodeTitleLimit = 120;

} // namespace

QWidget *TavviWorkspacePage::scriptStageCard(int index, const QString &key, const QString &label)
{
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const TavviWorkspaceNavigation &navigation = m_state->navigation();
    if (index != 0) {
        OutlinedCard *card = tavviSectionCard(key, label, theme);
        card->column()->addWidget(new TavviSettingsCard(*m_state));
        return card;
    }

    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Rows from episodes() are not enough: the draft itself must carry the key for the title field
    // to appear.
    if (!m_state->episodes().empty() && m_state->draft().contains("episodes")) {
        auto *title =
            new CountedTextField(CountedTextField::Counting::utf16Units, kEpisodeTitleLimit, 1, 1);
        // Revision 4 and episode 2 give "episode-title:4:2". A refresh that replaces the document
        // raises the revision, so the field for the new text has a different name from the old
        // one.
        title->setObjectName(u"episode-title:"_s + QString::number(navigation.revision) + u':' +
                             QString::number(m_state->episodeNumber()));
        title->setLabel(texts.deckEpisodeTitle());
        for (const Json &episode : m_state->episodes()) {
            if (JsonRead::integer(episode, "number") == m_state->episodeNumber())
                title->setText(JsonRead::string(episode, "title"));
        }
        title->setEnabled(!m_state->blocked());
        // Connected after the text is filled in, so that loading the title does not write it back
        // to the draft.
        connect(title, &CountedTextField::textChanged, this, [this, title] {
            m_state->writeEpisodeTitle(title->text());
        });
        rows->addWidget(title);
        QLabel *shared = tavviPlainLabel();
        shared->setText(texts.deckShared());
        shared->setFont(theme.textTheme.bodySmall.font());
        rows->addWidget(shared);
        rows->addSpacing(12);
    }
    auto *card = tavviSectionCard(key, label, theme);
    // The pointer turns null when the page is destroyed, and an action that comes later then does
    // nothing.
    const QPointer<TavviWorkspacePage> self(this);
    TavviScriptCard::Actions actions;
    actions.editBook = [self] {
        if (self)
            runDetached(self->editBook(), u"tavvi book"_s);
    };
    actions.importMaterials = [self] {
        if (self)
            runDetached(self->m_state->importMaterials(), u"tavvi import"_s);
    };
    actions.assistant = [self] {
        if (self)
            runDetached(self->m_state->assistant(), u"tavvi assistant"_s);
    };
    actions.relationships = [self] {
        if (self)
            runDetached(self->m_state->editRelationships(), u"tavvi relationships"_s);
    };
    card->column()->addWidget(new TavviScriptCard(*m_state, std::move(actions)));
    rows->addWidget(card);
    return column;
}

// Edits a book from the draft as it is at the call and applies the result once the editor is done.
// No document means no change. Page and state are both tested after the wait, since either can be
// destroyed while the editor is open.
QCoro::Task<> TavviWorkspacePage::editBook()
{
    if (!m_state->canAuthor())
        co_return;
    const QPointer<TavviWorkspacePage> self(this);
    const QPointer<TavviWorkspacePageState> state(m_state);
    QCoro::Task<std::optional<Json>> editing = TavviBookPage::open(
        this,
        m_state->draft(),
        [state] { return state && state->canAuthor(); },
        [self](QWidget *page) { return self ? self->scopedAuthoring(page) : page; });
    std::optional<Json> document = co_await std::move(editing);
    if (self && state && document)
        state->applyBook(std::move(*document));
}
