/*
 * Builds the page's widgets once and afterwards only shows, hides and fills them from the page
 * state. A state change queues one refresh, which picks the sign-in text or the workspace, settles
 * the menus and the layout, places the composer and then brings the current chat's list up to
 * date. The list's view calls back into createRow and bindRow, which fill recycled holders from
 * the list's model. The layout must be settled before the rows are chosen, because the compact
 * layout adds a projects row. Lists belong to their chats by weak pointer and are dropped once the
 * chat is gone.
 */
#include "features/dev_agent/view/ai_development_page.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/development_apply_dialog.h"
#include "features/dev_agent/view/development_command_approval_dialog.h"
#include "features/dev_agent/view/development_composer.h"
#include "features/dev_agent/view/development_disclosure_button.h"
#include "features/dev_agent/view/development_mention_menu.h"
#include "features/dev_agent/view/development_plugins_dialog.h"
#include "features/dev_agent/view/development_project_sidebar.h"
#include "features/dev_agent/view/development_review_panel.h"
#include "features/dev_agent/view/development_skill_menu.h"
#include "features/dev_agent/view/development_turn_row.h"
#include "features/dev_agent/view/development_workspace_footer.h"
#include "features/dev_agent/view/development_workspace_model.h"
#include "features/dev_agent/view/development_workspace_texts.h"
#include "features/dev_agent/view/workspace_loading_indicator.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/live_elapsed_time.h"
#include "platform/controls/windowed_list_view.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/speech/speech_engine.h"

#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Kind = DevelopmentWorkspaceModel::Kind;

namespace {

// One composer per chat, so each keeps its own field; none without a project.
void placeComposer(QWidget *slot,
                   AiDevelopmentPageState &state,
                   const std::shared_ptr<ProjectWorkspace> &chat)
{
    // Only direct children are searched, since the composer is put straight into the slot.
    auto *composer = slot->findChild<DevelopmentComposer *>(QString(), Qt::FindDirectChildrenOnly);
    // Deleting at once, not deferred, also takes the old composer out of the slot's layout before
    // a new one is added.
    if (composer && (!state.project() || composer->chat() != chat)) {
        delete composer;
        composer = nullptr;
    }
    if (!composer && state.project()) {
        composer = new DevelopmentComposer(state, chat, SpeechEngine::system(), slot);
        slot->layout()->addWidget(composer);
        // Now, not with the layout's deferred show: the list must not grow into its room.
        composer->show();
    }
    // Locked while the page or this chat is busy. A composer exists here only with an open
    // project, so the chat is not read without one.
    if (composer)
        composer->setLocked(state.busy() || chat->busy);
    slot->setVisible(composer != nullptr);
}

constexpr int kRingSize = 24;

// A recycled row of the workspace list holds one part at a time: a turn, the hint, the
// footer or the compact projects section; a row of another kind gets a new part.
class WorkspaceRowHolder : public QWidget
{
public:
    explicit WorkspaceRowHolder(QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }

    // Null tells bindRow to build a new part. The static casts there rely on this check: a part is
    // handed out only under the kind it was stored with.
    QWidget *part(Kind kind) const { return m_kind == kind ? m_part.data() : nullptr; }

    // Asked of the part itself: a layout asks the part's own layout, which has no answer
    // while all of its wrapping lines are hidden.
    bool hasHeightForWidth() const override { return true; }
    // An empty holder takes no height. The holder's own margins are zero, so the part's height is
    // the whole row's height.
    int heightForWidth(int width) const override
    {
        if (!m_part)
            return 0;
        return m_part->hasHeightForWidth() ? m_part->heightForWidth(width)
                                           : m_part->sizeHint().height();
    }

    // The old part is deleted at once, so two parts never share the row. Kind and part must change
    // together, or part() would hand out a widget of the wrong type.
    void setPart(Kind kind, QWidget *part)
    {
        delete m_part.data();
        m_kind = kind;
        m_part = part;
        layout()->addWidget(part);
    }

private:
    // A fresh holder already says footer, but with no part yet part(Kind::footer) still returns
    // null and a footer gets built.
    Kind m_kind = Kind::footer;
    // Becomes null by itself when the part is deleted elsewhere, so heightForWidth and setPart
    // meet no dangling pointer.
    QPointer<QWidget> m_part;
};

// Changes one role in a copy of the widget's palette and sets it back, which leaves the other
// roles as they were.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Without auto-fill a plain child widget leaves its background unpainted, and the palette colour
// would not show.
void fillBackground(QWidget *widget, const QColor &color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

} // namespace

// One chat's rows and the view that shows them. The view's callbacks keep this object's address,
// so it lives on the heap and must not be moved or copied.
struct AiDevelopmentPage::ChatList
{
    // What the rows were made from, so that a refresh with the same turns touches only the
    // rows that can have changed instead of comparing every row.
    struct Shape
    {
        bool projects = false;
        bool hint = false;
        qsizetype turns = 0;
        // First and last are only compared by address, never followed. A turn added at the end
        // changes both the count and the last pointer, which leads to a full rebuild of the rows.
        const DevelopmentTurn *first = nullptr;
        const DevelopmentTurn *last = nullptr;

        bool operator==(const Shape &) const = default;
    };

    // Weak, so that a list does not keep its chat alive; its expiry is what pruneLists looks for.
    std::weak_ptr<ProjectWorkspace> chat;
    DevelopmentWorkspaceModel model;
    // A child of m_lists, not owned by this struct: the page deletes it by hand in its destructor
    // and in pruneLists.
    WindowedListView *view = nullptr;
    // Empty until the first refresh, which therefore compares unequal and builds the rows.
    std::optional<Shape> shape;
};

// The state gets its dialog hooks before setupContent hands it to the child views. The closing
// refresh fills the page at once instead of waiting for the event loop.
AiDevelopmentPage::AiDevelopmentPage(std::unique_ptr<AiDevelopmentPageState> state,
                                     AppClock &clock,
                                     QWidget *parent)
    : QWidget(parent), m_state(std::move(state)), m_clock(clock)
{
    setObjectName(u"ai-development-page"_s);
    // Approval dialogs and the terminal hint open over the page.
    m_state->setViewContext(this);
    m_state->setAskApproval(DevelopmentCommandApprovalDialog::askerFor(this));
    m_state->setConfirmApply(DevelopmentApplyDialog::confirmerFor(this));
    // The callback can be kept longer than the page lives; the QPointer then gives null instead of
    // a stale address.
    m_state->setShowPlugins(
        [page = QPointer<QWidget>(this)](DevelopmentPluginsDialogState *plugins) {
            return DevelopmentPluginsDialog::show(page.data(), plugins);
        });
    setupContent();
    connect(m_state.get(), &AiDevelopmentPageState::changed, this, [this] { scheduleRefresh(); });
    // The chat pointer serves only as a key and for comparison and is never followed, so the
    // queued call may run after the chat is gone.
    connect(m_state.get(),
            &AiDevelopmentPageState::scrollToLatestRequested,
            this,
            [this](ProjectWorkspace *chat) {
                // After the frame that shows the new turn, when the chat is still the one shown.
                QMetaObject::invokeMethod(
                    this,
                    [this, chat] {
                        // Comes before the lookup, because a pending refresh may be what creates
                        // the chat's list and adds the new turn. It also lays the rows out, so
                        // that the bottom scrolled to includes that turn.
                        flush();
                        const std::shared_ptr<ChatList> list = m_chatLists.value(chat);
                        if (list && m_state->workspace().get() == chat)
                            list->view->scrollToBottom(false);
                    },
                    Qt::QueuedConnection);
            });
    refresh();
}

AiDevelopmentPage::~AiDevelopmentPage()
{
    // The lists and their rows go before the state they show.
    for (const std::shared_ptr<ChatList> &list : std::as_const(m_chatLists))
        delete list->view;
    // The models go with the lists, now that no view reads from them any more.
    m_chatLists.clear();
    m_state->leave();
}

bool AiDevelopmentPage::allowsPop() const
{
    if (!m_state->sameAccount())
        return true;
    if (m_state->busy())
        return false;
    for (const std::shared_ptr<ProjectChats> &project : m_state->projects()) {
        if (project->hasReview() || project->hasActiveOperations())
            return false;
    }
    return true;
}

// The outer stack is asked first: m_lists keeps its last list as current even while the sign-in
// text covers the workspace.
WindowedListView *AiDevelopmentPage::messageList() const
{
    if (m_body->currentWidget() != m_workspace)
        return nullptr;
    return qobject_cast<WindowedListView *>(m_lists->currentWidget());
}

// Refreshing here clears the pending flag, so the call still waiting in the event queue finds
// nothing to do and the work is not done twice.
void AiDevelopmentPage::flush()
{
    if (m_refreshPending)
        refresh();
    if (WindowedListView *list = messageList())
        list->ensureLaidOut();
}

// A new size changes only limits and visibility, so the rows are left alone. When the size crosses
// the wide limit, applyLayout queues the refresh itself.
void AiDevelopmentPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Nests the widgets as scaffold, then a stack of sign-in text and workspace, then sidebar, divider
// and main column. The app bar and the body are made without a parent and handed to the scaffold
// at the end.
void AiDevelopmentPage::setupContent()
{
    m_appBar = new PageAppBar;
    m_modelsRing = new CircularProgressIndicator;
    m_modelsRing->setObjectName(u"ai-development-models-loading"_s);
    m_modelsRing->setFixedSize(kRingSize, kRingSize);
    m_modelsRing->setStrokeWidth(2);
    m_appBar->addAction(m_modelsRing);

    m_body = new QStackedWidget;
    m_signIn = new QLabel(m_body);
    m_signIn->setObjectName(u"ai-development-sign-in"_s);
    m_signIn->setAlignment(Qt::AlignCenter);
    m_signIn->setWordWrap(true);
    m_body->addWidget(m_signIn);

    m_workspace = new QWidget(m_body);
    auto *row = new QHBoxLayout(m_workspace);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new QWidget(m_workspace);
    m_sidebar->setObjectName(u"ai-development-projects"_s);
    auto *sidebarColumn = new QVBoxLayout(m_sidebar);
    sidebarColumn->setContentsMargins(0, 0, 0, 0);
    // projectsSection builds the same sidebar class with true for the compact layout, so both may
    // exist at once over the same state.
    sidebarColumn->addWidget(new DevelopmentProjectSidebar(m_state.get(), false, m_sidebar), 1);
    m_divider = new DesktopDivider(Qt::Vertical, m_workspace);
    row->addWidget(m_sidebar);
    row->addWidget(m_divider);

    auto *main = new QWidget(m_workspace);
    main->setObjectName(u"ai-development-main"_s);
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_lists = new QStackedWidget(main);
    // The list alone has a stretch factor and takes the room that the slots below it leave.
    column->addWidget(m_lists, 1);
    // Slots of the review panel, the suggestion menus and the composer; filled by their parts.
    const auto slotWidget = [main, column](const QString &name) {
        // Each slot is appended to the column as it is made, so the order of the calls below is
        // the order on screen. Slots start hidden, so an empty one takes no room.
        auto *slot = new QWidget(main);
        slot->setObjectName(name);
        auto *inner = new QVBoxLayout(slot);
        inner->setContentsMargins(0, 0, 0, 0);
        slot->hide();
        column->addWidget(slot);
        return slot;
    };
    m_reviewSlot = slotWidget(u"ai-development-review"_s);
    m_reviewPanel = new DevelopmentReviewPanel(m_state.get(), m_reviewSlot);
    m_reviewSlot->layout()->addWidget(m_reviewPanel);
    // isVisibleTo asks whether the panel would show if its slot did. Plain isVisible would be
    // false here, because the slot itself is still hidden.
    m_reviewSlot->setVisible(m_reviewPanel->isVisibleTo(m_reviewSlot));
    // The panel may appear or vanish between two refreshes, so its slot follows the signal and not
    // refresh.
    connect(m_reviewPanel, &DevelopmentReviewPanel::shownChanged, m_reviewSlot, [this](bool shown) {
        m_reviewSlot->setVisible(shown);
    });
    // The open suggestion menu stands between the list and the composer.
    m_mentionSlot = slotWidget(u"ai-development-mention-slot"_s);
    m_mentionMenu = new DevelopmentMentionMenu(*m_state, m_mentionSlot);
    m_mentionSlot->layout()->addWidget(m_mentionMenu);
    m_skillSlot = slotWidget(u"ai-development-skill-slot"_s);
    m_skillMenu = new DevelopmentSkillMenu(*m_state, m_skillSlot);
    m_skillSlot->layout()->addWidget(m_skillMenu);
    // Stays empty until placeComposer puts a chat's composer in it.
    m_composerSlot = slotWidget(u"ai-development-composer"_s);
    row->addWidget(main, 1);
    m_body->addWidget(m_workspace);

    m_frame = new PageScaffold(m_appBar, m_body, this);
    auto *frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_frame);
}

void AiDevelopmentPage::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // Many changes in one turn of the event loop (activity streaming in) make one refresh.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is false again if flush or another direct refresh ran after this call was
            // queued.
            if (m_refreshPending)
                refresh();
        },
        Qt::QueuedConnection);
}

// Runs when a scope followed by m_scopes changes. Every list is measured and bound again, not just
// the current one, because refresh touches the current chat's list only and the others would keep
// old texts and row heights.
void AiDevelopmentPage::refreshTexts()
{
    m_state->setStrings(strings(this));
    for (const std::shared_ptr<ChatList> &list : std::as_const(m_chatLists)) {
        list->view->invalidateLayouts();
        list->view->rebindVisible();
    }
    refresh();
}

void AiDevelopmentPage::refresh()
{
    // Cleared first, so that a change made during this refresh can queue another one, as
    // applyLayout does when the layout flips.
    m_refreshPending = false;
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_appBar->setTitle(texts.pageTitle());
    // The window's own back button stands in for the page's.
    m_appBar->setAutomaticallyImplyLeading(!DesktopWindowChrome::hasNativeBack(this));

    // Leaves before the workspace is touched: lists and composer stay as they were and are brought
    // up to date once the account matches again.
    if (!m_state->sameAccount()) {
        m_modelsRing->hide();
        m_signIn->setText(texts.signInToContinue());
        m_signIn->setFont(theme.textTheme.bodyLarge.font());
        setTextColor(m_signIn, theme.scheme.onSurfaceVariant);
        m_body->setCurrentWidget(m_signIn);
        return;
    }
    m_modelsRing->setVisible(m_state->loadingModels());
    m_modelsRing->setToolTip(texts.loadingModels());
    m_modelsRing->setAccessibleName(texts.loadingModels());
    m_body->setCurrentWidget(m_workspace);
    fillBackground(m_sidebar, theme.scheme.surfaceContainerLow);
    // Before the layout, whose menu budget follows whether a menu shows.
    m_mentionSlot->setVisible(m_mentionMenu->refresh());
    m_skillSlot->setVisible(m_skillMenu->refresh());
    // Must run before the rows are chosen below, since m_layout.wide decides whether there is a
    // projects row.
    applyLayout();

    const std::shared_ptr<ProjectWorkspace> chat = m_state->workspace();
    placeComposer(m_composerSlot, *m_state, chat);
    ChatList &list = listFor(chat);
    m_lists->setCurrentWidget(list.view);
    // Only the first compact refresh picks the starting state: open without a project, closed with
    // one. After that the user's own toggling stands.
    if (!m_projectsSectionShown && !m_layout.wide) {
        m_projectsSectionShown = true;
        m_projectsExpanded = !m_state->project();
    }

    // Null when no turn is current; then no turn equals it and only the done flags count.
    const DevelopmentTurn *current = chat->currentTurn.get();
    const ChatList::Shape shape{
        .projects = !m_layout.wide,
        .hint = !m_state->project(),
        .turns = chat->turns.size(),
        .first = chat->turns.isEmpty() ? nullptr : chat->turns.constFirst().get(),
        .last = chat->turns.isEmpty() ? nullptr : chat->turns.constLast().get(),
    };
    // Equal shapes mean the same rows in the same places, so it is enough to touch those whose
    // content can differ.
    if (list.shape == shape) {
        // Turns still at work stand at the end; finished ones before them do not change under
        // the view. The layout this asks for binds every row in view again, and a row whose
        // turn changed since its last bind rebuilds itself.
        const int offset = (shape.projects ? 1 : 0) + (shape.hint ? 1 : 0);
        // The footer stands right after the turns. In the compact layout with an open project and
        // 5 turns the offset is 1, the turns are rows 1 to 5 and the footer is row 6.
        list.model.touch(offset + int(shape.turns));
        // Walks back from the newest turn and stops at the first finished one that is not current.
        // With done, done, running it touches the third turn and stops at the second.
        for (qsizetype index = shape.turns - 1; index >= 0; --index) {
            const DevelopmentTurn *turn = chat->turns.at(index).get();
            if (turn->done && turn != current)
                break;
            list.model.touch(offset + int(index));
        }
    } else {
        QList<DevelopmentWorkspaceModel::Row> rows;
        // Three more than the turns: room for the projects, hint and footer rows.
        rows.reserve(chat->turns.size() + 3);
        if (shape.projects)
            rows.append({Kind::projects, nullptr});
        if (shape.hint)
            rows.append({Kind::hint, nullptr});
        for (const std::shared_ptr<DevelopmentTurn> &turn : chat->turns)
            rows.append({Kind::turn, turn});
        rows.append({Kind::footer, nullptr});
        // True for rows that may differ although their turn is the same object, by the same rule
        // as the loop above: all but finished turns that are not current.
        list.model.setRows(std::move(rows), [current](const DevelopmentWorkspaceModel::Row &row) {
            return row.kind != Kind::turn || !row.turn->done || row.turn.get() == current;
        });
        list.shape = shape;
    }
    // Comes last, while the local chat pointer still holds the shown chat, so the list just filled
    // cannot be taken for expired.
    pruneLists();
}

void AiDevelopmentPage::applyLayout()
{
    // Until setupContent has made the body there is nothing to size.
    if (!m_state || !m_body)
        return;
    const QSize available = m_body->size();
    // isHidden reads the slot's own flag and gives the right answer even before the page is on
    // screen, when isVisible would be false for both slots.
    const bool menuShown = !m_mentionSlot->isHidden() || !m_skillSlot->isHidden();
    const AiDevelopmentLayout next = AiDevelopmentLayout::of(available, menuShown);
    const bool wideChanged = next.wide != m_layout.wide;
    // Stored before a refresh is queued, so that the refresh sees the new layout. The default
    // layout is compact, so a first wide size counts as a change.
    m_layout = next;
    m_sidebar->setVisible(m_layout.wide);
    m_divider->setVisible(m_layout.wide);
    if (m_layout.wide)
        m_sidebar->setFixedWidth(m_layout.sidebarWidth);
    m_reviewSlot->setMaximumHeight(m_layout.reviewMaxHeight);
    m_reviewPanel->setMaximumPanelHeight(m_layout.reviewMaxHeight);
    m_mentionSlot->setMaximumHeight(m_layout.menuMaxHeight);
    m_skillSlot->setMaximumHeight(m_layout.menuMaxHeight);
    m_composerSlot->setMaximumHeight(m_layout.composerMaxHeight);
    // Needs both a composer in the slot and an open project, so that the slot never shows as an
    // empty strip.
    m_composerSlot->setVisible(m_composerSlot->layout()->count() > 0 && m_state->project());
    // The compact layout puts the projects section into the list.
    if (wideChanged)
        scheduleRefresh();
}

AiDevelopmentPage::ChatList &
AiDevelopmentPage::listFor(const std::shared_ptr<ProjectWorkspace> &chat)
{
    // The key is only an address, which a new chat can be given after an old one is freed. The
    // weak pointer tells whether the entry really belongs to this chat.
    if (const std::shared_ptr<ChatList> found = m_chatLists.value(chat.get());
        found && found->chat.lock() == chat)
        return *found;
    auto list = std::make_shared<ChatList>();
    list->chat = chat;
    list->view = new WindowedListView(m_lists);
    list->view->setObjectName(u"ai-development-workspace"_s);
    // The callbacks hold a plain pointer, so a view must be deleted or lose its model before its
    // list goes; the destructor and pruneLists both keep to this order.
    ChatList *raw = list.get();
    list->view->setRowDelegate({
        .create = [this, raw](QWidget *parent) { return createRow(*raw, parent); },
        .bind = [this, raw](QWidget *widget, int row) { bindRow(*raw, widget, row); },
        .estimate = [](int, int) { return 120; },
    });
    list->view->setModel(&list->model, [raw](int row) { return raw->model.keyOf(row); });
    m_lists->addWidget(list->view);
    m_chatLists.insert(chat.get(), list);
    return *list;
}

void AiDevelopmentPage::pruneLists()
{
    for (auto it = m_chatLists.begin(); it != m_chatLists.end();) {
        if (it.value()->chat.expired()) {
            // The view outlives its rows' model until it is deleted: it binds nothing more.
            it.value()->view->setModel(nullptr, {});
            // Deferred, so a view that still has a call running is not destroyed under it.
            it.value()->view->deleteLater();
            // erase already returns the next entry, so the iterator moves on by itself only in the
            // other branch.
            it = m_chatLists.erase(it);
        } else {
            ++it;
        }
    }
}

// The row's kind is not known yet, so the holder starts empty and bindRow gives it a part.
QWidget *AiDevelopmentPage::createRow(ChatList &, QWidget *parent)
{
    return new WorkspaceRowHolder(parent);
}

// Reuses the holder's part when the kind matches, otherwise builds one, and then fills it again
// either way. Texts, fonts and colours are set on each bind of the hint and the projects header,
// which is why refreshTexts only has to bind again.
void AiDevelopmentPage::bindRow(ChatList &list, QWidget *widget, int row)
{
    auto *holder = static_cast<WorkspaceRowHolder *>(widget);
    const DevelopmentWorkspaceModel::Row &shown = list.model.rowAt(row);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    switch (shown.kind) {
    case Kind::turn: {
        auto *turnRow = static_cast<DevelopmentTurnRow *>(holder->part(Kind::turn));
        if (!turnRow) {
            turnRow = new DevelopmentTurnRow(m_clock, holder);
            WindowedListView *view = list.view;
            // A turn row that changes its own height must have its holder measured again, or the
            // rows below would keep their old places. The turn row is the holder's child, so the
            // captured holder lives as long as the signal's sender.
            connect(turnRow, &DevelopmentTurnRow::resized, view, [view, holder] {
                view->remeasure(holder);
            });
            holder->setPart(Kind::turn, turnRow);
        }
        // The chat may be gone while its rows are still bound; the turn is then shown as not
        // current.
        const std::shared_ptr<ProjectWorkspace> chat = list.chat.lock();
        turnRow->show(shown.turn, chat && chat->currentTurn == shown.turn);
        break;
    }
    case Kind::hint: {
        auto *hint = static_cast<QLabel *>(holder->part(Kind::hint));
        if (!hint) {
            hint = new QLabel(holder);
            hint->setObjectName(u"ai-development-hint"_s);
            hint->setAlignment(Qt::AlignCenter);
            hint->setWordWrap(true);
            hint->setContentsMargins(0, 48, 0, 48);
            holder->setPart(Kind::hint, hint);
        }
        hint->setText(texts.openProjectHint());
        hint->setFont(theme.textTheme.bodyLarge.font());
        setTextColor(hint, theme.scheme.onSurfaceVariant);
        break;
    }
    case Kind::footer: {
        auto *footer = static_cast<DevelopmentWorkspaceFooter *>(holder->part(Kind::footer));
        if (!footer) {
            footer = new DevelopmentWorkspaceFooter(m_clock, holder);
            holder->setPart(Kind::footer, footer);
        }
        const std::shared_ptr<ProjectWorkspace> chat = list.chat.lock();
        DevelopmentWorkspaceFooter::Lines lines;
        // Work shows while the page is busy, the chat is busy, or its current turn has not
        // finished.
        lines.working = m_state->busy() ||
                        (chat && (chat->busy || (chat->currentTurn && !chat->currentTurn->done)));
        // The page's own error goes before the chat's, which shows only when the page has none.
        // The notice follows the same rule.
        lines.error = m_state->error() ? m_state->error() : (chat ? chat->error : std::nullopt);
        lines.notice = m_state->notice() ? m_state->notice() : (chat ? chat->notice : std::nullopt);
        lines.progress = m_state->progress();
        footer->show(lines);
        break;
    }
    case Kind::projects:
        if (!holder->part(Kind::projects))
            holder->setPart(Kind::projects, projectsSection(holder));
        // findChild prefers the most direct match, so the section's own header is found before any
        // such button deeper inside the sidebar.
        if (auto *header =
                holder->part(Kind::projects)->findChild<DevelopmentDisclosureButton *>()) {
            header->setText(texts.projectsSection());
            header->setExpandedState(m_projectsExpanded);
            header->setGlyph(m_projectsExpanded ? DevelopmentWorkspaceGlyphs::Glyph::chevronDown
                                                : DevelopmentWorkspaceGlyphs::Glyph::chevronRight,
                             DevelopmentDisclosureButton::GlyphPlace::after);
            header->setColor(theme.scheme.onSurface);
            header->setTextFont(theme.textTheme.titleSmall.font());
        }
        if (auto *content = holder->part(Kind::projects)
                                ->findChild<QWidget *>(u"ai-development-projects-content"_s))
            content->setVisible(m_projectsExpanded);
        break;
    }
}

// Builds the bare structure only. Header text, glyph and the content's visibility are left to
// bindRow, which finds the content by its object name, so that name must stay the same in both
// places.
QWidget *AiDevelopmentPage::projectsSection(QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(u"ai-development-projects-section"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 8);
    auto *header = new DevelopmentDisclosureButton(section);
    header->setObjectName(u"ai-development-projects-toggle"_s);
    // A fixed vertical policy keeps the header at its own height whether or not the content below
    // it shows.
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(header);
    // The "New chat" row and the project sections go here.
    auto *content = new QWidget(section);
    content->setObjectName(u"ai-development-projects-content"_s);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(new DevelopmentProjectSidebar(m_state.get(), true, content));
    column->addWidget(content);
    // The flag belongs to the page, so all the lists are updated and the section looks the same
    // after a switch to another chat. Binding comes first, as it shows or hides the content, and
    // then the old row heights are thrown away.
    connect(header, &QAbstractButton::clicked, this, [this] {
        m_projectsExpanded = !m_projectsExpanded;
        for (const std::shared_ptr<ChatList> &list : std::as_const(m_chatLists)) {
            list->view->rebindVisible();
            list->view->invalidateLayouts();
        }
    });
    return section;
}
