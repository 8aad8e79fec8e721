/*
 * Fills the suggestion panel from the page state's current mention. refresh() is the one place
 * that decides whether the menu shows: it either empties and hides the panel or builds the rows,
 * the status and the pick handler together and shows it. It runs at construction, whenever
 * m_follower calls it, and for outside callers. The highlight and the effect of a pick belong to
 * the state; the menu passes on the picked index and scrolls when the highlight moves.
 */
#include "features/dev_agent/view/development_mention_menu.h"

#include "core/theme/theme_scope.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/attachment_mention.h"
#include "features/dev_agent/view/development_composer_glyphs.h"
#include "features/dev_agent/view/development_workspace_texts.h"

using namespace Qt::StringLiterals;
using Glyph = DevelopmentComposerGlyphs::Glyph;

namespace {

// The order of the rows for an empty query. A pick reaches the state as an index only, so the
// order matters.
constexpr DevelopmentAttachmentKind kKinds[] = {DevelopmentAttachmentKind::file,
                                                DevelopmentAttachmentKind::image,
                                                DevelopmentAttachmentKind::folder};

QIcon kindIcon(DevelopmentAttachmentKind kind, const QWidget *widget)
{
    const VantleColorScheme &scheme = ThemeScope::of(widget).scheme;
    const Glyph glyph = kind == DevelopmentAttachmentKind::image    ? Glyph::picture
                        : kind == DevelopmentAttachmentKind::folder ? Glyph::folder
                                                                    : Glyph::document;
    return DevelopmentComposerGlyphs::icon(glyph,
                                           DevelopmentSuggestionRow::kIconSize,
                                           scheme.onSurfaceVariant,
                                           scheme.onSurfaceVariant,
                                           widget);
}

} // namespace

DevelopmentMentionMenu::DevelopmentMentionMenu(AiDevelopmentPageState &state, QWidget *parent)
    : DevelopmentSuggestionPanel(u"ai-development-mention-menu"_s, parent), m_state(state)
{
    // The highlight can move while the menu is hidden, when there is nothing to scroll.
    connect(&m_state, &AiDevelopmentPageState::suggestionHighlightMoved, this, [this]() {
        if (isVisible())
            scrollToHighlighted();
    });
    refresh();
}

bool DevelopmentMentionMenu::refresh()
{
    const std::shared_ptr<ProjectWorkspace> chat = m_state.workspace();
    const std::shared_ptr<AttachmentMention> mention = m_state.mention();
    const bool shown = mention && m_state.showsMention(chat);
    if (!shown) {
        // The handler is passed empty as well, since the one given to a shown menu holds a share
        // of its mention.
        setContent({}, {}, {}, -1, {});
        hide();
        return false;
    }
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    QList<DevelopmentSuggestionRow::Content> rows;
    QString status;
    if (mention->query.isEmpty()) {
        for (DevelopmentAttachmentKind kind : kKinds)
            rows.append({kindIcon(kind, this), m_state.attachmentLabel(kind), {}});
    } else {
        for (const MentionEntry &entry : std::as_const(mention->matches))
            rows.append({kindIcon(entry.attachment.kind, this), entry.relativePath, {}});
        // Two cases have no rows: while paths is unset the search still runs, and once it is set
        // nothing matched.
        if (rows.isEmpty())
            status = mention->paths ? texts.mentionNoMatches() : texts.mentionSearching();
    }
    // The handler holds the mention its rows were built from, so a pick names that one even if the
    // state has moved on to another.
    AiDevelopmentPageState *state = &m_state;
    setContent(mention->query.isEmpty() ? texts.mentionAdd() : texts.mentionProjectFiles(),
               status,
               rows,
               mention->highlighted,
               [state, mention](int index) { state->selectMention(mention, index); });
    show();
    return true;
}
