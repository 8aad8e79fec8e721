#pragma once

#include "core/app_clock.h"
#include "core/shared_task.h"
#include "core/task_owner.h"
#include "features/dev_agent/engine/development_access.h"
#include "features/dev_agent/engine/development_agent.h"
#include "features/dev_agent/engine/development_attachment.h"
#include "features/dev_agent/engine/local_development_project.h"
#include "features/dev_agent/page/development_history_store.h"
#include "features/dev_agent/page/draft_value.h"
#include "features/dev_agent/runtime/development_plugin_runtime.h"
#include "features/dev_agent/runtime/development_plugin_skill.h"
#include "features/dev_agent/runtime/development_preparation.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AppStrings;
class AttachmentMention;
class AuthSessionController;
class ClaudeSkillMenu;
class CancelToken;
class DevelopmentReview;
class DevelopmentTurn;
class QWidget;
class DevAgentTexts;
class DevelopmentRunCancellation;
class DevelopmentPluginsDialogState;
class MentionPathIndex;
class Preferences;
class ProjectChats;
class ProjectWorkspace;

// What the AI development page shows and does, for the user signed in when it opened: the
// open projects with their chats, the recent projects, the model catalogue and the model and
// access choices per organisation. Results of work that finishes after the page went or the
// user changed are dropped. Emits changed() for every rebuild.
class AiDevelopmentPageState : public QObject
{
    Q_OBJECT

public:
    // prepareKestrinDevelopmentAgent unless a test gives another.
    using Prepare = std::function<QCoro::Task<DevelopmentAgent>(DevelopmentPreparation)>;
    // An operation run through perform().
    using Action = std::function<QCoro::Task<>()>;

    // What one agent preparation is for.
    struct AgentRequest
    {
        // An existing folder the caller owns.
        QString workDirectory;
        QString orgId;
        DevelopmentRunCancellation *cancellation = nullptr;
        bool catalogOnly = false;
        // Its notice shows the progress; without one the page's progress does.
        std::shared_ptr<ProjectWorkspace> chat;
        std::optional<DevelopmentPluginRuntime> pluginRuntime;
        std::optional<QString> requestedModel;
    };

    // One turn of the project's agent; LocalDevelopmentProject::run unless a test gives another.
    using RunProject = std::function<QCoro::Task<std::shared_ptr<DevelopmentReview>>(
        LocalDevelopmentProject,
        LocalDevelopmentProject::Turn,
        std::shared_ptr<DevelopmentRunCancellation>)>;

    // A command the agent would run outside the sandbox.
    struct ApprovalRequest
    {
        QString command;
        std::optional<QString> directory;
        std::optional<QString> reason;
        // Cancelled when the turn ends: the question withdraws itself.
        std::shared_ptr<CancelToken> end;
    };
    // Asks the user; the view gives the approval dialog (until then every command is declined).
    using AskApproval = std::function<QCoro::Task<bool>(ApprovalRequest)>;

    static const QString kProjectsKeyPrefix; // "ai_development.projects."
    static const QString kModelKeyPrefix;    // "ai_development.model."
    static const QString kAccessKeyPrefix;   // "ai_development.access."
    static constexpr qsizetype kRecentLimit = 20;

    // Binds to the user signed in now and starts restoring that user's projects.
    AiDevelopmentPageState(AuthSessionController &session,
                           Preferences &preferences,
                           AppClock &clock,
                           QObject *parent = nullptr);
    ~AiDevelopmentPageState() override;

    void setPrepare(Prepare prepare) { m_prepare = std::move(prepare); }
    void setRunProject(RunProject run) { m_runProject = std::move(run); }
    void setAskApproval(AskApproval ask) { m_askApproval = std::move(ask); }
    // The page's widget: dialogs and notices open over it.
    void setViewContext(QWidget *context) { m_viewContext = context; }
    // The table of the view's scope; English until the view gives one.
    void setStrings(const AppStrings &strings);
    const AppStrings &strings() const { return *m_strings; }
    DevAgentTexts texts() const;

    // False once the view has gone; nothing is shown or started after that.
    bool isShown() const { return m_shown; }
    void leave();
    // Cancels every chat's run and discards pending reviews.
    void dispose();

    // A user is signed in and is the one the page was opened for.
    bool sameAccount() const;
    const std::optional<QString> &workspaceUserId() const { return m_workspaceUserId; }
    std::optional<QString> currentOrgId() const;

    const QList<std::shared_ptr<ProjectChats>> &projects() const { return m_projects; }
    std::shared_ptr<ProjectChats> projectChats(const QString &path) const;
    const QSet<QString> &collapsedProjects() const { return m_collapsedProjects; }
    const QSet<QString> &showAllChats() const { return m_showAllChats; }
    const QStringList &recentProjects() const { return m_recentProjects; }
    const std::optional<QString> &projectPath() const { return m_projectPath; }
    const std::optional<QString> &codexPath() const { return m_codexPath; }
    void setCodexPath(std::optional<QString> path) { m_codexPath = std::move(path); }
    // The current project, or null.
    std::shared_ptr<ProjectChats> project() const;
    // The current project's active chat, or the empty chat without a current project.
    std::shared_ptr<ProjectWorkspace> workspace() const;
    const std::shared_ptr<ProjectWorkspace> &emptyChat() const { return m_emptyChat; }

    const QList<QPair<QString, QString>> &models() const { return m_models; }
    const QSet<QString> &claudeModels() const { return m_claudeModels; }
    const std::optional<QString> &defaultModel() const { return m_defaultModel; }
    const std::optional<QString> &modelsOrg() const { return m_modelsOrg; }
    const std::optional<QString> &scheduledModelsOrg() const { return m_scheduledModelsOrg; }
    bool loadingModels() const { return m_loadingModels; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &notice() const { return m_notice; }
    const std::optional<QString> &progress() const { return m_progress; }
    bool busy() const { return m_busy; }
    // A pick of attachments or a paste into the composer is under way.
    bool attaching() const { return m_attaching; }
    void setAttaching(bool attaching);
    bool pasting() const { return m_pasting; }
    void setPasting(bool pasting);
    const QHash<QString, QString> &modelByOrg() const { return m_modelByOrg; }
    const QHash<QString, DevelopmentAccess> &accessByOrg() const { return m_accessByOrg; }
    const SharedTask<void> &restoredRunSettings() const { return m_restoredRunSettings; }
    // Completes once every history write asked for so far has ended.
    SharedTask<void> saving() const;
    // Completes once every preparation asked for so far has ended.
    const SharedTask<void> &preparing() const { return m_preparing; }

    // Preference keys; the organisation id completes the model and access keys.
    QString recentKey() const;
    QString modelKey() const;
    QString accessKey() const;

    // Opens a folder as the current project, reading its chats once; throws what opening the
    // folder throws. Run it inside perform().
    QCoro::Task<> openProject(QString path);
    // A page operation: opens the project when needed and shows its draft chat.
    void newChat(const QString &path);
    // Makes the chat current and writes the project's history when it has turns; rebuilds.
    void selectChat(const std::shared_ptr<ProjectChats> &chats,
                    const std::shared_ptr<ProjectWorkspace> &chat);
    // Writes the project's history behind earlier writes; never fails (a failure shows the
    // notice).
    SharedTask<void> saveProjectChats(const std::shared_ptr<ProjectChats> &chats);

    // Runs a page operation (no chat: one at a time, busy meanwhile) or a chat operation and
    // shows its failure on the page or the chat. Failures without a text pass on.
    QCoro::Task<> perform(Action action, std::shared_ptr<ProjectWorkspace> chat = {});

    // One preparation after every earlier one has ended, checked against the account and the
    // organisation before and after; a success refreshes the catalogue.
    QCoro::Task<DevelopmentAgent> prepareAgent(AgentRequest request);
    // Loads the catalogue of the current organisation; the composer's retry.
    void loadModels();
    // Loads the current organisation's catalogue once, after the frame; on every rebuild.
    void scheduleModels();
    void selectModel(const QString &model);
    void selectAccess(DevelopmentAccess access);
    // The model chosen for the current organisation, empty when none.
    QString selectedModel() const;
    // The level chosen for the current organisation, workspaceWrite when none.
    DevelopmentAccess access() const;
    bool usesClaude() const;

    // Sends the current chat's draft: queues a turn and starts the chat's run loop, or offers
    // the turn to the running one.
    void run();
    // The page is shown for its user, the chat is the current one and nothing else runs.
    bool canEditDraft(const std::shared_ptr<ProjectWorkspace> &chat) const;
    // True only when the user allowed the command while the account and the turn's
    // organisation stayed current; false when the turn ended first.
    QCoro::Task<bool> confirmCommandApproval(QString orgId, ApprovalRequest request);
    // The failed command's output asks for a password or the system's permission.
    static bool needsMacSystemAccess(const QString &details);
    // The notice that points to the terminal, with its action.
    void showMacSystemAccessNotice();
    // Starts a terminal in the current project's folder; the error line when none starts.
    void openTerminal();

    // Review panel and project sidebar.
    // Chooses a folder: its accept label, and whether a new folder may be made in it.
    struct FolderPick
    {
        QString acceptLabel;
        bool createFolders = false;
        // Where it opens: beside the last used project, else in the home folder.
        QString directory;
    };
    using PickFolder = std::function<QCoro::Task<std::optional<QString>>(FolderPick)>;
    // Chooses any one file.
    using PickFile = std::function<QCoro::Task<std::optional<QString>>()>;
    // Asks before applying a proposal to the named project; false when closed otherwise.
    using ConfirmApply = std::function<QCoro::Task<bool>(QString projectName)>;
    // Shows plugin management over the page until it closes.
    using ShowPlugins = std::function<QCoro::Task<>(DevelopmentPluginsDialogState *)>;
    // The file dialogs over the view context unless a test gives others.
    void setPickFolder(PickFolder pick) { m_pickFolder = std::move(pick); }
    void setPickFile(PickFile pick) { m_pickFile = std::move(pick); }
    // Given by the view; until then nothing is applied and plugins are not shown.
    void setConfirmApply(ConfirmApply confirm) { m_confirmApply = std::move(confirm); }
    void setShowPlugins(ShowPlugins show) { m_showPlugins = std::move(show); }
    // The last non-empty component of a folder path; the path itself without one ("/").
    static QString projectName(const QString &path);
    // Asks, then applies the current chat's review as the project's exclusive operation.
    void confirmApply();
    QCoro::Task<> confirmApplyNow();
    // Drops the review without asking.
    void discardReview(const std::shared_ptr<DevelopmentReview> &review);
    QCoro::Task<> discardReviewNow(std::shared_ptr<DevelopmentReview> review);
    // The review of the current chat can be applied or discarded now.
    bool canActOnReview(const std::shared_ptr<ProjectWorkspace> &chat) const;
    // Picks a folder and opens it; with newChat its draft chat becomes the active one.
    void pickProject(bool createFolder, bool newChat = false);
    QCoro::Task<> pickProjectNow(bool createFolder, bool newChat);
    void selectProject(const QString &path);
    // Forgets the project; its folder and history file stay on disk.
    void removeProjectRecord(const QString &path);
    void pickCodex();
    void managePlugins();
    QCoro::Task<> managePluginsNow();
    // Where "New chat" goes: the current project, else the first recent one.
    std::optional<QString> newChatTarget() const;
    // "New chat": a new chat of the target, or a picked folder's when there is none.
    void newChatShortcut();
    // The recent projects, then the open ones not among them.
    QStringList sidebarPaths() const;
    bool hasChats(const QString &path) const;
    bool isExpanded(const QString &path) const;
    // Collapses or expands the project's chat rows.
    void toggleProject(const QString &path);
    // A tap on the project's row.
    void tapProject(const QString &path);
    // Lists every chat of the project, or five again.
    void toggleShowAllChats(const QString &path);
    // The chat rows of the project: newest first, five unless all are shown, the active chat
    // taking the fifth place when it is further down.
    QList<std::shared_ptr<ProjectWorkspace>> listedChats(const QString &path) const;
    static constexpr qsizetype kListedChats = 5;
    // The project's row is highlighted (not one of its chat rows).
    bool highlightsProject(const QString &path) const;
    bool canRemoveProjectRecord(const QString &path) const;
    bool canManagePlugins() const;

Q_SIGNALS:
    void changed();
    // The view jumps the chat's message list to its end after the next frame, when the chat
    // is still the one shown.
    void scrollToLatestRequested(ProjectWorkspace *chat);

private:
    void rebuild();
    void onSessionChanged();
    bool shownForSameAccount() const { return m_shown && sameAccount(); }
    DevelopmentHistoryStore &history();
    void scrollToLatest(const std::shared_ptr<ProjectWorkspace> &chat);
    void restoreRunSettings();
    QCoro::Task<> restoreRecentProjects();
    QCoro::Task<> restoreProjectHistory(QString path);
    void saveRecentProjects();
    QCoro::Task<> reportSave(SharedTask<DevelopmentHistoryStore::Outcome> outcome);
    QCoro::Task<> newChatAction(QString path);
    void checkAccount(const DevelopmentRunCancellation *cancellation, const QString &orgId) const;
    QCoro::Task<DevelopmentAgent> runPreparation(SharedTask<void> previous, AgentRequest request);
    QCoro::Task<> loadModelsNow();
    QCoro::Task<> send();
    QCoro::Task<> runLoop(std::shared_ptr<ProjectChats> chats,
                          std::shared_ptr<ProjectWorkspace> chat);
    QCoro::Task<> runTurn(TaskOwner::Guard guard,
                          std::shared_ptr<ProjectChats> chats,
                          std::shared_ptr<ProjectWorkspace> chat,
                          std::shared_ptr<DevelopmentTurn> turn,
                          std::shared_ptr<DevelopmentRunCancellation> cancellation,
                          std::shared_ptr<DevelopmentHistoryStore> history);
    QCoro::Task<> executeTurn(TaskOwner::Guard guard,
                              std::shared_ptr<ProjectChats> chats,
                              std::shared_ptr<ProjectWorkspace> chat,
                              std::shared_ptr<DevelopmentTurn> turn,
                              QString orgId,
                              std::shared_ptr<DevelopmentRunCancellation> cancellation);
    QCoro::Task<DevelopmentAgent>
    prepareForTurn(TaskOwner::Guard guard,
                   QString directory,
                   QString orgId,
                   std::shared_ptr<DevelopmentRunCancellation> cancellation,
                   std::shared_ptr<ProjectWorkspace> chat,
                   std::shared_ptr<DevelopmentTurn> turn);
    void steerPending(const std::shared_ptr<ProjectChats> &chats,
                      const std::shared_ptr<ProjectWorkspace> &chat);
    QCoro::Task<> steerPass(TaskOwner::Guard guard,
                            std::shared_ptr<ProjectChats> chats,
                            std::shared_ptr<ProjectWorkspace> chat);
    // Every chat's run loop ends; its turns end interrupted.
    void cancelRuns();
    QCoro::Task<> removeProjectRecordNow(QString path);
    // Runs a chat operation through perform() with the chat busy meanwhile.
    QCoro::Task<>
    whileChatBusy(TaskOwner::Guard guard, std::shared_ptr<ProjectWorkspace> chat, Action action);
    QCoro::Task<> pickCodexNow();
    QCoro::Task<> applyReview(TaskOwner::Guard guard,
                              std::shared_ptr<ProjectChats> chats,
                              std::shared_ptr<ProjectWorkspace> chat,
                              std::shared_ptr<DevelopmentReview> review);
    QCoro::Task<DevelopmentAgent> preparePlugins(QString orgId,
                                                 DevelopmentPluginRuntime runtime,
                                                 DevelopmentRunCancellation *cancellation);
    // The text perform() shows for a failure; none for one that passes on.
    std::optional<QString> failureText(const std::exception_ptr &failure) const;

    AuthSessionController &m_session;
    Preferences &m_preferences;
    AppClock &m_clock;
    Prepare m_prepare;
    RunProject m_runProject;
    AskApproval m_askApproval;
    QPointer<QWidget> m_viewContext;
    const AppStrings *m_strings;

    QList<std::shared_ptr<ProjectChats>> m_projects;
    QSet<QString> m_collapsedProjects;
    QSet<QString> m_showAllChats;
    std::shared_ptr<ProjectWorkspace> m_emptyChat;
    // Made on first use, for the page's user; shared with writes still running.
    std::shared_ptr<DevelopmentHistoryStore> m_history;
    QStringList m_recentProjects;
    std::optional<QString> m_projectPath;
    std::optional<QString> m_codexPath;
    QList<QPair<QString, QString>> m_models;
    QSet<QString> m_claudeModels;
    std::optional<QString> m_defaultModel;
    std::optional<QString> m_modelsOrg;
    std::optional<QString> m_scheduledModelsOrg;
    bool m_loadingModels = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    std::optional<QString> m_progress;
    bool m_busy = false;
    bool m_attaching = false;
    bool m_pasting = false;
    SharedTask<void> m_preparing;
    QHash<QString, QString> m_modelByOrg;
    QHash<QString, DevelopmentAccess> m_accessByOrg;
    SharedTask<void> m_restoredRunSettings;
    std::optional<QString> m_workspaceUserId;
    bool m_shown = true;
    bool m_disposed = false;
    AppClock::Timer m_modelsTimer;
    PickFolder m_pickFolder;
    PickFile m_pickFile;
    ConfirmApply m_confirmApply;
    ShowPlugins m_showPlugins;
    TaskOwner m_tasks;

    // The composer: its attachments and its paste.
public:
    static constexpr qsizetype kAttachmentLimit = 10;
    // Of the images pasted into one draft together.
    static constexpr qint64 kPastedImagesLimit = 20 * 1024 * 1024;
    // The chosen paths, none when the pick was cancelled; the pickers unless a test gives
    // another. A PlatformChannelException means the picker could not open.
    using PickAttachments =
        std::function<QCoro::Task<QStringList>(DevelopmentAttachmentKind kind, QString folder)>;
    // The clipboard's image, none without one; the system clipboard unless a test gives another.
    using ReadClipboardImage = std::function<QCoro::Task<std::optional<QByteArray>>()>;
    void setPickAttachments(PickAttachments pick) { m_pickAttachments = std::move(pick); }
    void setReadClipboardImage(ReadClipboardImage read) { m_readClipboardImage = std::move(read); }
    QString attachmentLabel(DevelopmentAttachmentKind kind) const;
    // A picked file with one of these extensions, in any case, is an image.
    static bool hasImageExtension(const QString &name);
    // The "@" text of a mention row: removed from the draft after a successful pick when the
    // draft still has this value.
    struct MentionText
    {
        qsizetype start = 0;
        DraftValue value;
    };
    // Picks files, images or a folder for the current chat; what comes back after the chat
    // stopped being editable is dropped.
    QCoro::Task<> addAttachments(DevelopmentAttachmentKind kind);
    QCoro::Task<> addAttachments(DevelopmentAttachmentKind kind,
                                 std::optional<MentionText> mention);
    // Adds by path, a known path replaced in place; false (and the notice) beyond the limit.
    bool attach(const std::shared_ptr<ProjectWorkspace> &chat,
                const QList<DevelopmentAttachment> &attachments);
    // Attaches the clipboard's image, else runs fallback (the field's own text paste).
    QCoro::Task<> pasteAttachment(std::shared_ptr<ProjectWorkspace> chat,
                                  std::function<void()> fallback);
    int pasteCount() const { return m_pasteCount; }
    // The page's error line, for failures the view meets (dictation that cannot start).
    void showError(const QString &text);

private:
    void attachmentError(const QString &text);
    QCoro::Task<QStringList> pick(DevelopmentAttachmentKind kind, QString folder);
    QCoro::Task<> pasteIntoDraft(TaskOwner::Guard guard,
                                 std::shared_ptr<ProjectWorkspace> chat,
                                 std::function<void()> fallback);

    PickAttachments m_pickAttachments;
    ReadClipboardImage m_readClipboardImage;
    int m_pasteCount = 0;

    // Mentions and skill suggestions: the "@" and "/" menus over the composer.
public:
    // The enabled Claude plugin skills of an organisation; loadClaudePluginSkills unless a test
    // gives another.
    using LoadSkills = std::function<QCoro::Task<QList<DevelopmentPluginSkill>>(
        QUrl apiBaseUrl, QString orgId, QString userId)>;
    void setLoadSkills(LoadSkills load) { m_loadSkills = std::move(load); }
    // Children listed per turn of the event loop while a mention indexes the project.
    static constexpr qsizetype kMentionWalkSlice = 256;
    void setMentionWalkSlice(qsizetype children) { m_mentionWalkSlice = children; }

    // At most one of the two is open; the view shows one only while its value is the draft's.
    const std::shared_ptr<AttachmentMention> &mention() const { return m_mention; }
    const std::shared_ptr<ClaudeSkillMenu> &claudeSkillMenu() const { return m_claudeSkillMenu; }
    // The organisation whose skills are loaded or loading, none when nothing is cached.
    std::optional<QString> claudeSkillCacheOrg() const;

    // The composer's field changed the chat's draft (text, caret, preedit): stored, then
    // analysed for a menu.
    void editDraft(const std::shared_ptr<ProjectWorkspace> &chat, DraftValue value);
    // The caret moved without an edit: stored; an open menu of the chat hides until the next
    // edit.
    void moveDraftCaret(const std::shared_ptr<ProjectWorkspace> &chat, DraftValue value);
    // Opens, updates or closes the menus for the chat's draft as it is now.
    void onDraftChanged(const std::shared_ptr<ProjectWorkspace> &chat);
    // Closes the open menu when it is the chat's (focus lost, Escape, a row taken).
    void closeMention(const std::shared_ptr<ProjectWorkspace> &chat);
    // The draft becomes value's text without start..the selection's end, the caret at start.
    void removeMention(const std::shared_ptr<ProjectWorkspace> &chat,
                       const DraftValue &value,
                       qsizetype start);
    // Takes a row of the mention menu: a match, or the kind (file, image, folder) of an empty
    // query. Nothing unless the chat is editable and its draft still is the mention's value.
    void selectMention(const std::shared_ptr<AttachmentMention> &mention, int index);
    // Puts "/name" in place of the typed command, a space after it at the end of the text.
    void selectClaudeSkill(const std::shared_ptr<ClaudeSkillMenu> &menu,
                           const DevelopmentPluginSkill &skill);
    // The menu still applies: a Claude model, the same account and organisation, its chat
    // current with the draft it was made for.
    bool isCurrentSkillMenu(const ClaudeSkillMenu &menu) const;
    // The mention is the chat's open one and the draft still has its value.
    bool showsMention(const std::shared_ptr<ProjectWorkspace> &chat) const;
    bool showsSkillMenu(const std::shared_ptr<ProjectWorkspace> &chat) const;
    // Moves the highlight of the shown menu, wrapping at both ends.
    void moveSuggestionHighlight(const std::shared_ptr<ProjectWorkspace> &chat, int delta);

    // The composer's keys that the menus may take, reached with no modifier held, no preedit
    // and the composer not locked.
    enum class SuggestionKey { escape, up, down, enter, tab };
    enum class KeyPhase { press, repeat, release };
    enum class SuggestionAction { none, close, highlightPrevious, highlightNext, take };
    struct SuggestionKeyDecision
    {
        // Taken: the composer neither sends nor passes the key on.
        bool handled = false;
        SuggestionAction action = SuggestionAction::none;
    };
    SuggestionKeyDecision suggestionKeyDecision(const std::shared_ptr<ProjectWorkspace> &chat,
                                                SuggestionKey key,
                                                KeyPhase phase) const;
    // Decides and acts; true when handled.
    bool handleSuggestionKey(const std::shared_ptr<ProjectWorkspace> &chat,
                             SuggestionKey key,
                             KeyPhase phase);

Q_SIGNALS:
    // The state rewrote the chat's draft (text and caret): the field takes chat->draftValue().
    void draftReplaced(ProjectWorkspace *chat);
    // The highlighted row changed by key: the view centres it after the next frame.
    void suggestionHighlightMoved();

private:
    // Both menus none when either is the chat's; true when one was. No rebuild.
    bool dropSuggestionMenus(const std::shared_ptr<ProjectWorkspace> &chat);
    void setMention(std::shared_ptr<AttachmentMention> mention);
    void setDraft(const std::shared_ptr<ProjectWorkspace> &chat, const DraftValue &value);
    void indexMentionPaths(const std::shared_ptr<AttachmentMention> &mention, const QString &root);
    void queueMentionWalkStep(std::weak_ptr<MentionPathIndex> walk,
                              std::weak_ptr<AttachmentMention> mention);
    void stepMentionWalk(std::weak_ptr<MentionPathIndex> walk,
                         std::weak_ptr<AttachmentMention> mention);
    QCoro::Task<> loadClaudeSkillSuggestions(std::shared_ptr<ClaudeSkillMenu> menu);
    bool skillMenuStillCurrent(const std::shared_ptr<ClaudeSkillMenu> &menu) const;

    LoadSkills m_loadSkills;
    qsizetype m_mentionWalkSlice = kMentionWalkSlice;
    std::shared_ptr<AttachmentMention> m_mention;
    std::shared_ptr<ClaudeSkillMenu> m_claudeSkillMenu;
    std::shared_ptr<MentionPathIndex> m_mentionWalk;
    std::optional<QPair<QString, SharedTask<QList<DevelopmentPluginSkill>>>> m_claudeSkillCache;
};
