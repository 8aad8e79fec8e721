/*
 * Draws the current page of the recent creations and throws the whole section away whenever its
 * state reports a change. Clicks travel the other way: a card calls one of the given actions or
 * starts a deletion on the state, and the page bar and error banner start paging or a refresh
 * there, which come back as a change and another rebuild. No list data is held here, so what is on
 * screen follows from the state, the string table and the clock at the last rebuild.
 */
#include "features/studio/studio_recent_creations.h"

#include "features/studio/desktop/studio_desktop_recent.h"
#include "features/studio/studio_creation_card.h"
#include "features/studio/studio_creation_labels.h"
#include "features/studio/studio_empty_state.h"
#include "features/studio/studio_inline_error.h"
#include "features/studio/texts/studio_texts.h"

#include "core/app_clock.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "platform/controls/history_pagination_bar.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StudioRecentCreations::StudioRecentCreations(StudioService &service,
                                             StudioRecentCreationsState::Workspace workspace,
                                             StudioRecentCreationsState::Callbacks callbacks,
                                             Actions actions,
                                             AppClock &clock,
                                             QWidget *parent)
    : QWidget(parent), m_clock(clock), m_actions(std::move(actions))
{
    setObjectName(u"studio-recent-section"_s);
    // The state is a child of this widget, so it lives as long as the cards that call into it.
    m_state =
        new StudioRecentCreationsState(service, std::move(workspace), std::move(callbacks), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The state fills its lists in its constructor, before this connection exists, so the first
    // drawing needs its own call. The layout has to be in place by then, because rebuild adds the
    // section to it.
    connect(m_state, &StudioRecentCreationsState::changed, this, [this] { rebuild(); });
    rebuild();
}

StudioRecentCreations::~StudioRecentCreations() = default;

QWidget *StudioRecentCreations::cardFor(const StudioCreationListItem &item)
{
    const AppStrings &table = strings(this);
    const QString separator = StudioTexts(table).subtitleSeparator();
    // The time is read once per card, so the label stays as it is until the next rebuild.
    const QString updated =
        StudioCreationLabels::updatedLabel(table, item.updatedAt, m_clock.wallTime());
    StudioCreationCard *card = nullptr;
    if (item.project) {
        // A copy, because the card and its handlers outlive the item, which belongs to a temporary
        // list in rebuild.
        const StudioProject project = *item.project;
        // Left empty when the project may not be deleted; the card then receives no delete
        // function.
        std::function<void()> onDelete;
        if (project.canDelete)
            onDelete = [this, project] {
                runDetached(m_state->deleteProject(project), u"studio project deletion"_s);
            };
        card = new StudioCreationCard(
            item,
            StudioCreationLabels::projectStageLabel(table, project.lastStageKey) + separator +
                updated,
            std::move(onDelete));
        connect(card, &QAbstractButton::clicked, this, [this, project] {
            if (m_actions.openProject)
                m_actions.openProject(project);
        });
    } else {
        // An item without a project must hold a canvas, as this is dereferenced unchecked.
        const StudioCanvas canvas = *item.canvas;
        std::function<void()> onDelete;
        if (canvas.canDelete)
            onDelete = [this, canvas] {
                runDetached(m_state->deleteCanvas(canvas), u"studio canvas deletion"_s);
            };
        card = new StudioCreationCard(
            item,
            StudioCreationLabels::canvasTemplateTitle(table, canvas.canvasTemplate) + separator +
                updated,
            std::move(onDelete));
        connect(card, &QAbstractButton::clicked, this, [this, canvas] {
            if (m_actions.openCanvas)
                m_actions.openCanvas(canvas);
        });
    }
    return card;
}

void StudioRecentCreations::rebuild()
{
    m_state->setStrings(strings(this));
    // Keep the keyboard where it was: a rebuild replaces every button.
    const QString focused =
        focusWidget() && isAncestorOf(focusWidget()) ? focusWidget()->objectName() : QString();
    // The old section may be mid-signal (its page bar's click): it goes later.
    if (m_recent) {
        // Taking the parent away removes the old section from the layout at once, so the new one
        // does not share space with it while the deletion waits for the event loop.
        m_recent->hide();
        m_recent->setParent(nullptr);
        m_recent->deleteLater();
    }
    StudioDesktopRecent::Parts parts;
    for (const StudioCreationListItem &item : m_state->visibleItems())
        parts.cards.append(cardFor(item));
    parts.onCreate = m_actions.create;
    // Made on every rebuild, even when there are cards; whether it shows is not decided here.
    parts.emptyState = new StudioEmptyState(m_actions.create);
    if (m_state->error())
        parts.error = new StudioInlineError(*m_state->error(), [this] {
            // The refresh emits changed before it first waits, so this banner is replaced while
            // its own click is still running.
            runDetached(m_state->refresh(), u"studio recent refresh"_s);
        });
    if (m_state->showsPagination()) {
        auto *bar = new HistoryPaginationBar;
        bar->setBackKey(u"studio-history-previous"_s);
        bar->setForwardKey(u"studio-history-next"_s);
        // The state counts pages from 0 and the bar from 1: page 0 is shown as 1, and there is no
        // going back from it.
        bar->setPage(m_state->page() + 1);
        bar->setCanGoBack(m_state->page() > 0);
        bar->setCanGoForward(m_state->hasNextPage());
        bar->setLoading(m_state->loadingMore());
        connect(
            bar, &HistoryPaginationBar::backRequested, this, [this] { m_state->previousPage(); });
        connect(bar, &HistoryPaginationBar::forwardRequested, this, [this] {
            runDetached(m_state->nextPage(), u"studio recent next page"_s);
        });
        parts.pagination = bar;
    }
    // Read before parts is moved away. Without a bar the cast of null gives null, which also
    // clears the pointer to the previous one.
    m_pagination = qobject_cast<HistoryPaginationBar *>(parts.pagination);
    m_recent = new StudioDesktopRecent(std::move(parts), this);
    layout()->addWidget(m_recent);
    // The match is by object name, so focus returns only if the new section has a widget of that
    // name; after the focused card is deleted, for instance, it may not.
    if (!focused.isEmpty()) {
        if (auto *again = m_recent->findChild<QWidget *>(focused))
            again->setFocus();
    }
}
