/*
 * Turns what is typed in a chat draft into suggestion menus: "@" offers attachments and a leading
 * "/" offers Claude skills. onDraftChanged reads the text before the caret, opens one menu and
 * clears the other, then starts a folder walk or a skill load in the background. A menu keeps the
 * draft value it was made for and is shown only while the draft still equals it. Keys go through
 * suggestionKeyDecision, which only decides, and handleSuggestionKey, which acts. Late results are
 * dropped unless their menu is still the open one.
 */
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/js_reg_exp.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/attachment_mention.h"
#include "features/dev_agent/page/claude_skill_menu.h"
#include "features/dev_agent/page/mention_path_index.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"

#include <QMetaObject>
#include <QWidget>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// "@" at the start or after white space, then anything but "@" and line breaks to the caret.
const JsRegExp &mentionPattern()
{
    // "see @src/ma" captures "src/ma", while "a@b" does not match because a letter stands before
    // the "@". Spaces are allowed in the capture, so names with spaces can be searched.
    static const JsRegExp pattern(u"(?:^|\\s)@([^@\\r\\n]*)$");
    return pattern;
}

// A draft of optional white space, "/" and an ASCII skill name up to the caret.
const JsRegExp &claudeSkillPattern()
{
    // "  /re" captures "re" and "/" alone captures an empty name, which lists all skills; "/fix
    // now" no longer matches because of the space.
    static const JsRegExp pattern(u"^\\s*/([\\w:-]*)$");
    return pattern;
}

bool isWhiteSpace(const QString &text, qsizetype at)
{
    static const JsRegExp white(u"^\\s");
    return white.test(text.mid(at, 1));
}

// The text before a collapsed caret that stands after a character and at the end of the text
// or before white space, with no preedit; none otherwise.
std::optional<QString> draftPrefix(const DraftValue &value)
{
    const qsizetype caret = value.selectionEnd;
    if (!value.isCollapsed() || value.isComposing() || caret < 1 || caret > value.text.size())
        return std::nullopt;
    // In "@ab cd" a caret at 3 gives "@ab", as a space follows; a caret at 2 gives none, as it
    // stands inside the word.
    if (caret < value.text.size() && !isWhiteSpace(value.text, caret))
        return std::nullopt;
    return value.text.left(caret);
}

// The second remainder is needed because % keeps the sign in C++: index 0, delta -1, count 5 gives
// -1, then 4. The count must not be 0; callers return before that.
int wrapped(int index, int delta, int count)
{
    return ((index + delta) % count + count) % count;
}

// Maps the rows shown for an empty query; selectMention checks the index against kKindRows first,
// so the default stands for row 0.
DevelopmentAttachmentKind kindRow(int index)
{
    switch (index) {
    case 1:
        return DevelopmentAttachmentKind::image;
    case 2:
        return DevelopmentAttachmentKind::folder;
    default:
        return DevelopmentAttachmentKind::file;
    }
}

} // namespace

// The organisation whose skills are cached or still being loaded, since the entry is stored before
// its load ends.
std::optional<QString> AiDevelopmentPageState::claudeSkillCacheOrg() const
{
    if (!m_claudeSkillCache)
        return std::nullopt;
    return m_claudeSkillCache->first;
}

void AiDevelopmentPageState::editDraft(const std::shared_ptr<ProjectWorkspace> &chat,
                                       DraftValue value)
{
    if (!chat)
        return;
    // Stored first, because onDraftChanged reads the value back from the chat.
    chat->setDraftValue(value);
    onDraftChanged(chat);
}

// Stores the new caret without searching again or opening a menu. An open menu of this chat is
// rebuilt, because showsMention and showsSkillMenu compare the draft with the value the menu was
// made for.
void AiDevelopmentPageState::moveDraftCaret(const std::shared_ptr<ProjectWorkspace> &chat,
                                            DraftValue value)
{
    if (!chat)
        return;
    chat->setDraftValue(value);
    const bool hasMenu = (m_mention && m_mention->chat == chat) ||
                         (m_claudeSkillMenu && m_claudeSkillMenu->chat == chat);
    if (hasMenu)
        rebuild();
}

// Passing the mention that is already open keeps its walk running, as happens while more of the
// same query is typed.
void AiDevelopmentPageState::setMention(std::shared_ptr<AttachmentMention> mention)
{
    // A replaced mention's walk ends here; its own check would end it at the next child.
    if (m_mention != mention)
        m_mentionWalk.reset();
    m_mention = std::move(mention);
}

// Chooses the menu for the stored draft. A skill command is tried first; if it does not apply, the
// "@" pattern is tried, and if that fails too the chat's menus are closed.
void AiDevelopmentPageState::onDraftChanged(const std::shared_ptr<ProjectWorkspace> &chat)
{
    if (!chat || m_disposed)
        return;
    const DraftValue value = chat->draftValue();
    const std::optional<QString> prefix = draftPrefix(value);
    const std::optional<QString> orgId = currentOrgId();

    if (prefix && usesClaude() && sameAccount() && project() && orgId) {
        const QRegularExpressionMatch command = claudeSkillPattern().match(*prefix);
        if (command.hasMatch()) {
            // A new menu is made at each edit, so a load begun for an earlier one finds that
            // m_claudeSkillMenu has moved on and leaves the new menu alone.
            auto menu = std::make_shared<ClaudeSkillMenu>(
                chat, value, command.captured(1).toLower(), *orgId);
            setMention(nullptr);
            m_claudeSkillMenu = menu;
            rebuild();
            runDetached(loadClaudeSkillSuggestions(menu), u"load Claude skill suggestions"_s);
            return;
        }
    }

    // A default match reports no match, so a missing prefix ends in closeMention below.
    QRegularExpressionMatch match;
    if (prefix)
        match = mentionPattern().match(*prefix);
    if (!match.hasMatch() || !project() || !m_projectPath || m_attaching) {
        closeMention(chat);
        return;
    }
    // Cut from the draft itself: the pattern ran on a copy where lone surrogates are U+FFFD.
    const QString group = prefix->mid(match.capturedStart(1), match.capturedLength(1));
    // The index of the "@", whether or not the match took in white space before it: for "see @src"
    // the end is 8 and the group 3 long, so 8 - 3 - 1 = 4.
    const qsizetype start = match.capturedEnd(0) - group.size() - 1;

    std::shared_ptr<AttachmentMention> mention = m_mention;
    // The same "@" keeps its mention object, and with it the paths already indexed; another chat
    // or position starts afresh.
    if (!mention || mention->chat != chat || mention->start != start)
        mention = std::make_shared<AttachmentMention>(chat, start);
    m_claudeSkillMenu.reset();
    setMention(mention);
    mention->value = value;
    // Trimmed, so "@ " counts as an empty query and shows the attachment kinds instead of paths.
    mention->query = group.trimmed().toLower();
    mention->updateMatches();
    rebuild();

    // Walked once per mention, and only once a character of the query is typed.
    if (!mention->query.isEmpty() && !mention->indexing) {
        mention->indexing = true;
        indexMentionPaths(mention, *m_projectPath);
    }
}

// Clears both menus if either belongs to this chat and tells whether it did. It does not rebuild,
// which leaves the caller to do so once after its other changes.
bool AiDevelopmentPageState::dropSuggestionMenus(const std::shared_ptr<ProjectWorkspace> &chat)
{
    const bool mine = (m_mention && m_mention->chat == chat) ||
                      (m_claudeSkillMenu && m_claudeSkillMenu->chat == chat);
    if (!mine)
        return false;
    setMention(nullptr);
    m_claudeSkillMenu.reset();
    return true;
}

void AiDevelopmentPageState::closeMention(const std::shared_ptr<ProjectWorkspace> &chat)
{
    if (dropSuggestionMenus(chat))
        rebuild();
}

// For text replaced by the page itself: draftReplaced announces it, which editDraft does not do.
// onDraftChanged is not run, so the new text opens no menu.
void AiDevelopmentPageState::setDraft(const std::shared_ptr<ProjectWorkspace> &chat,
                                      const DraftValue &value)
{
    chat->setDraftValue(value);
    Q_EMIT draftReplaced(chat.get());
}

// Cuts from the "@" to the caret and puts the caret where the "@" was. The new text is built from
// the given value, not the current draft, so callers first check that the two are equal or later
// typing would be lost.
void AiDevelopmentPageState::removeMention(const std::shared_ptr<ProjectWorkspace> &chat,
                                           const DraftValue &value,
                                           qsizetype start)
{
    if (!chat)
        return;
    const qsizetype end = std::clamp<qsizetype>(value.selectionEnd, 0, value.text.size());
    // Clamped to end so that the cut is never negative. For "see @src now" with start 4 and caret
    // 8, "see " and " now" are joined and the caret stands at 4.
    const qsizetype from = std::clamp<qsizetype>(start, 0, end);
    setDraft(chat, DraftValue::at(value.text.left(from) + value.text.mid(end), from));
    rebuild();
}

// Takes a matching path when there is a query, or opens the picker for a kind when there is none.
// The caller must hold its own pointer, as handleSuggestionKey does: the parameter is a reference
// and closeMention resets m_mention.
void AiDevelopmentPageState::selectMention(const std::shared_ptr<AttachmentMention> &mention,
                                           int index)
{
    // The row was offered for mention->value; once the draft differs, start and caret no longer
    // fit the text.
    if (!mention || !canEditDraft(mention->chat) || mention->chat->draftValue() != mention->value)
        return;
    const std::shared_ptr<ProjectWorkspace> chat = mention->chat;
    closeMention(chat);
    if (!mention->query.isEmpty()) {
        if (index < 0 || index >= mention->matches.size())
            return;
        // Beyond the limit the notice shows and the mention text stays.
        if (attach(chat, {mention->matches.at(index).attachment}))
            removeMention(chat, mention->value, mention->start);
        return;
    }
    if (index < 0 || index >= AttachmentMention::kKindRows)
        return;
    // Carried through the dialog so that addAttachments can remove the "@" text once something is
    // attached.
    const std::optional<MentionText> text = MentionText{mention->start, mention->value};
    runDetached(addAttachments(kindRow(index), text), u"attach from mention"_s);
}

// Tests the draft as well as account, organisation and chat, so a menu is neither shown nor taken
// for text it was not made for.
bool AiDevelopmentPageState::isCurrentSkillMenu(const ClaudeSkillMenu &menu) const
{
    return usesClaude() && sameAccount() && currentOrgId() == menu.orgId &&
           menu.chat == workspace() && menu.chat->draftValue() == menu.value;
}

bool AiDevelopmentPageState::showsMention(const std::shared_ptr<ProjectWorkspace> &chat) const
{
    return m_mention && chat && m_mention->chat == chat && chat->draftValue() == m_mention->value;
}

bool AiDevelopmentPageState::showsSkillMenu(const std::shared_ptr<ProjectWorkspace> &chat) const
{
    return m_claudeSkillMenu && chat && m_claudeSkillMenu->chat == chat &&
           isCurrentSkillMenu(*m_claudeSkillMenu);
}

void AiDevelopmentPageState::selectClaudeSkill(const std::shared_ptr<ClaudeSkillMenu> &menu,
                                               const DevelopmentPluginSkill &skill)
{
    if (!menu || !canEditDraft(menu->chat) || !isCurrentSkillMenu(*menu))
        return;
    const QString &text = menu->value.text;
    // The first slash is the command's own, since the pattern lets only white space stand before
    // it.
    const qsizetype slash = text.indexOf(u'/');
    const qsizetype end = menu->value.selectionEnd;
    if (slash < 0 || slash > end)
        return;
    QString insertion = u'/' + skill.name;
    // Elsewhere white space already follows the caret. "/re" with "review" becomes "/review " with
    // the caret at 8; "/re now" with the caret at 3 becomes "/review now" with the caret at 7.
    if (end == text.size())
        insertion += u' ';
    const std::shared_ptr<ProjectWorkspace> chat = menu->chat;
    // Done before the menus are dropped, because text refers into the menu.
    setDraft(
        chat,
        DraftValue::at(text.left(slash) + insertion + text.mid(end), slash + insertion.size()));
    dropSuggestionMenus(chat);
    rebuild();
}

// Moves the highlight of the menu shown, wrapping at both ends. The signal follows the rebuild, so
// listeners find the new highlight in place.
void AiDevelopmentPageState::moveSuggestionHighlight(const std::shared_ptr<ProjectWorkspace> &chat,
                                                     int delta)
{
    if (showsSkillMenu(chat)) {
        const qsizetype count = m_claudeSkillMenu->listed().size();
        if (count == 0)
            return;
        m_claudeSkillMenu->highlighted =
            wrapped(m_claudeSkillMenu->highlighted, delta, static_cast<int>(count));
    } else if (showsMention(chat)) {
        const int count = m_mention->rowCount();
        if (count == 0)
            return;
        m_mention->highlighted = wrapped(m_mention->highlighted, delta, count);
    } else {
        return;
    }
    rebuild();
    Q_EMIT suggestionHighlightMoved();
}

// Decides without changing anything. A key may be handled yet carry no action: the release of an
// Enter that took a row is still claimed by an open menu. Keys the menu has no use for get the
// default decision.
AiDevelopmentPageState::SuggestionKeyDecision AiDevelopmentPageState::suggestionKeyDecision(
    const std::shared_ptr<ProjectWorkspace> &chat, SuggestionKey key, KeyPhase phase) const
{
    const bool press = phase == KeyPhase::press;
    // Arrows act on any phase but release, so holding one keeps moving; closing and taking need a
    // press.
    const bool moves = phase != KeyPhase::release;
    const auto decide = [](bool act, SuggestionAction action) {
        return SuggestionKeyDecision{true, act ? action : SuggestionAction::none};
    };
    const auto step = key == SuggestionKey::up ? SuggestionAction::highlightPrevious
                                               : SuggestionAction::highlightNext;

    if (showsSkillMenu(chat)) {
        const bool any = !m_claudeSkillMenu->listed().isEmpty();
        switch (key) {
        case SuggestionKey::escape:
            return decide(press, SuggestionAction::close);
        case SuggestionKey::up:
        case SuggestionKey::down:
            // With nothing listed the key is left undecided and passes on to the mention check
            // below.
            if (any)
                return decide(moves, step);
            break;
        case SuggestionKey::enter:
            // Not sent while the skills load.
            if (any || m_claudeSkillMenu->isLoading())
                return decide(press && any, SuggestionAction::take);
            break;
        case SuggestionKey::tab:
            if (any)
                return decide(press, SuggestionAction::take);
            break;
        }
    }
    if (showsMention(chat)) {
        const int count = m_mention->rowCount();
        switch (key) {
        case SuggestionKey::escape:
            return decide(press, SuggestionAction::close);
        case SuggestionKey::up:
        case SuggestionKey::down:
            if (count > 0)
                return decide(moves, step);
            break;
        case SuggestionKey::enter:
            // Not sent while the index is still being built.
            if (count > 0 || !m_mention->paths)
                return decide(press && count > 0, SuggestionAction::take);
            break;
        case SuggestionKey::tab:
            break;
        }
    }
    return {};
}

// Carries out the decision and returns whether the key was handled, which may be true with no
// action taken.
bool AiDevelopmentPageState::handleSuggestionKey(const std::shared_ptr<ProjectWorkspace> &chat,
                                                 SuggestionKey key,
                                                 KeyPhase phase)
{
    const SuggestionKeyDecision decision = suggestionKeyDecision(chat, key, phase);
    switch (decision.action) {
    case SuggestionAction::none:
        break;
    case SuggestionAction::close:
        closeMention(chat);
        break;
    case SuggestionAction::highlightPrevious:
        moveSuggestionHighlight(chat, -1);
        break;
    case SuggestionAction::highlightNext:
        moveSuggestionHighlight(chat, 1);
        break;
    case SuggestionAction::take:
        if (showsSkillMenu(chat)) {
            // Own copies, because selectClaudeSkill drops m_claudeSkillMenu and takes the skill by
            // reference from the list.
            const std::shared_ptr<ClaudeSkillMenu> menu = m_claudeSkillMenu;
            const QList<DevelopmentPluginSkill> listed = menu->listed();
            if (menu->highlighted >= 0 && menu->highlighted < listed.size())
                selectClaudeSkill(menu, listed.at(menu->highlighted));
        } else if (showsMention(chat)) {
            const std::shared_ptr<AttachmentMention> mention = m_mention;
            selectMention(mention, mention->highlighted);
        }
        break;
    }
    return decision.handled;
}

void AiDevelopmentPageState::indexMentionPaths(const std::shared_ptr<AttachmentMention> &mention,
                                               const QString &root)
{
    // Weak, so that the walk does not keep a closed mention alive through its own check.
    const std::weak_ptr<AttachmentMention> weak = mention;
    // Asked before every child: the page still shown and the mention still the open one.
    auto walk = std::make_shared<MentionPathIndex>(root, [this, weak]() {
        const std::shared_ptr<AttachmentMention> current = weak.lock();
        return current && m_shown && !m_disposed && m_mention == current;
    });
    m_mentionWalk = walk;
    // Never inside the edit that started it.
    queueMentionWalkStep(walk, weak);
}

// Takes weak pointers, so a waiting step does not prolong a walk or mention that was replaced.
// With this as the context object, Qt drops the call if the page is destroyed first.
void AiDevelopmentPageState::queueMentionWalkStep(std::weak_ptr<MentionPathIndex> walk,
                                                  std::weak_ptr<AttachmentMention> mention)
{
    // Queued: the events waiting now (keys, paints) run before the next slice.
    QMetaObject::invokeMethod(
        this,
        [this, walk = std::move(walk), mention = std::move(mention)]() {
            stepMentionWalk(walk, mention);
        },
        Qt::QueuedConnection);
}

void AiDevelopmentPageState::stepMentionWalk(std::weak_ptr<MentionPathIndex> walk,
                                             std::weak_ptr<AttachmentMention> mention)
{
    // The strong pointer keeps the walk alive after m_mentionWalk is reset below, until its
    // entries are taken. A step queued for an earlier walk ends at the next check.
    const std::shared_ptr<MentionPathIndex> current = walk.lock();
    if (!current || current != m_mentionWalk)
        return;
    MentionPathIndex::Progress progress = MentionPathIndex::Progress::abandoned;
    try {
        // Does one slice of the walk and comes back, so a large project does not block the
        // interface.
        progress = current->step(m_mentionWalkSlice);
    } catch (...) {
        // Anything but a folder that cannot be listed leaves the index unbuilt.
        progress = MentionPathIndex::Progress::abandoned;
    }
    if (progress == MentionPathIndex::Progress::more) {
        queueMentionWalkStep(std::move(walk), std::move(mention));
        return;
    }
    m_mentionWalk.reset();
    const std::shared_ptr<AttachmentMention> owner = mention.lock();
    if (progress != MentionPathIndex::Progress::done || !owner || !m_shown || m_disposed ||
        m_mention != owner)
        return;
    // The paths are set before the matches are worked out again, for the query as it stands now
    // rather than when the walk began.
    owner->paths = current->takeEntries();
    owner->updateMatches();
    rebuild();
}

// Does not compare the draft, unlike isCurrentSkillMenu: a caret move keeps the menu object, so
// results can be stored while the menu is hidden.
bool AiDevelopmentPageState::skillMenuStillCurrent(
    const std::shared_ptr<ClaudeSkillMenu> &menu) const
{
    return m_shown && !m_disposed && sameAccount() && currentOrgId() == menu->orgId &&
           m_claudeSkillMenu == menu;
}

// Fills the menu from the load cached for its organisation, or starts that load. Typing "/r" and
// then "/re" makes two menus that await one shared task.
QCoro::Task<>
AiDevelopmentPageState::loadClaudeSkillSuggestions(std::shared_ptr<ClaudeSkillMenu> menu)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    SharedTask<QList<DevelopmentPluginSkill>> loading;
    if (m_claudeSkillCache && m_claudeSkillCache->first == menu->orgId) {
        loading = m_claudeSkillCache->second;
    } else {
        const QUrl apiBaseUrl = m_session.config().apiBaseUrl;
        const QString orgId = menu->orgId;
        const QString userId = m_workspaceUserId.value_or(QString());
        QCoro::Task<QList<DevelopmentPluginSkill>> task = m_loadSkills(apiBaseUrl, orgId, userId);
        loading = SharedTask<QList<DevelopmentPluginSkill>>(std::move(task));
        // Stored before the wait, so that the next keystroke finds it. The cache has one entry, so
        // another organisation's load replaces it.
        m_claudeSkillCache.emplace(orgId, loading);
    }
    bool failed = false;
    QList<DevelopmentPluginSkill> skills;
    try {
        skills = co_await loading;
    } catch (...) {
        failed = true;
    }
    // The guard is tested first, so m_disposed is read only if it holds after the wait.
    if (!guard || m_disposed)
        co_return;
    if (failed) {
        // Only its own entry: a newer load for another organisation stays.
        if (m_claudeSkillCache && m_claudeSkillCache->second == loading)
            m_claudeSkillCache.reset();
        if (skillMenuStillCurrent(menu)) {
            menu->loadFailed = true;
            rebuild();
        }
        co_return;
    }
    // A load that outlives its menu is not wasted, as the cache entry stays for later menus.
    if (!skillMenuStillCurrent(menu))
        co_return;
    QList<DevelopmentPluginSkill> shown;
    for (const DevelopmentPluginSkill &skill : std::as_const(skills)) {
        // The query was put in lower case when the menu was made, so "re" keeps both "Review" and
        // "core"; an empty query keeps all.
        if (skill.name.toLower().contains(menu->query))
            shown.append(skill);
    }
    menu->skills = std::move(shown);
    rebuild();
}
