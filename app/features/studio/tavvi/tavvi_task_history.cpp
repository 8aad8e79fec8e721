/*
 * Lays out the task list once and then refills it from the workspace state. User input goes only
 * to the state; its changed signal leads back to refresh, which updates the header and pager each
 * time but rebuilds the job cards only when their signature differs. The cards hold copies of
 * their jobs and start previews and commands as detached tasks on the state, which must outlive
 * this widget.
 */
#include "features/studio/tavvi/tavvi_task_history.h"

#include "features/reporting/content_report_button.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/tavvi/tavvi_scroll_memory.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/outlined_card.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/modal_select_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kIconSize = 16;

// Kinds whose succeeded result the history can preview.
bool previewable(const QString &kind)
{
    // Built on the first call and shared after that. A kind missing here gets neither a preview
    // nor a report button in entryOf.
    static const QStringList kinds = {u"video"_s,
                                      u"image"_s,
                                      u"export"_s,
                                      u"audio"_s,
                                      u"bundle"_s,
                                      u"repair_audio"_s,
                                      u"jianying"_s,
                                      u"subtitles"_s};
    return kinds.contains(kind);
}

QPushButton *commandButton(const QString &key, const QString &label)
{
    auto *button = new QPushButton(tavviButtonText(label));
    button->setObjectName(key);
    return button;
}

} // namespace

TavviTaskHistory::TavviTaskHistory(TavviWorkspacePageState &state,
                                   TavviScrollMemory &memory,
                                   QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"tavvi-task-view"_s);
    auto *content = new QWidget;
    content->setObjectName(u"tavvi-task-content"_s);
    m_title = tavviPlainLabel(u"tavvi-task-title"_s);
    m_episode = new ModalSelectField;
    m_episode->setObjectName(u"tavvi-task-episode"_s);
    // The value 0 stands for all episodes and becomes no filter in the state; refresh maps it
    // back. An episode numbered 0 could therefore not be picked on its own.
    m_episode->setOnChangedAs<qint64>([this](qint64 number) {
        tavviAfterChoice(this, [this, number] {
            m_state.setTaskEpisode(number == 0 ? std::nullopt : std::optional(number));
        });
    });
    m_allVersions = new QCheckBox;
    m_allVersions->setObjectName(u"tavvi-task-history"_s);
    // setChecked in refresh also emits toggled. By then the state already has that value, so the
    // comparison stops the change from going round again.
    connect(m_allVersions, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_state.navigation().taskAllVersions)
            m_state.setTaskAllVersions(on);
    });
    m_empty = tavviPlainLabel(u"tavvi-task-empty"_s);
    m_entries = new QWidget;
    m_entryColumn = new QVBoxLayout(m_entries);
    m_entryColumn->setContentsMargins(0, 0, 0, 0);
    m_entryColumn->setSpacing(VantleToken::kPaddingS);

    m_pager = new QWidget;
    m_previous = commandButton(u"tavvi-task-previous"_s, QString());
    // The page is read at the click, not kept here. There is no range check: refresh disables each
    // button at its end of the list.
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_state.setTaskPage(m_state.taskPageShown() - 1);
    });
    m_pagerText = tavviPlainLabel(u"tavvi-task-page"_s);
    m_pagerText->setAlignment(Qt::AlignCenter);
    m_next = commandButton(u"tavvi-task-next"_s, QString());
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_state.setTaskPage(m_state.taskPageShown() + 1);
    });
    auto *pagerRow = new QHBoxLayout(m_pager);
    pagerRow->setContentsMargins(0, 0, 0, 0);
    pagerRow->addWidget(m_previous);
    pagerRow->addWidget(m_pagerText, 1);
    pagerRow->addWidget(m_next);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(
        VantleToken::kPaddingL, VantleToken::kPaddingS, VantleToken::kPaddingL, 0);
    column->setSpacing(VantleToken::kPaddingM);
    column->addWidget(m_title);
    column->addWidget(m_episode);
    column->addWidget(m_allVersions);
    column->addWidget(m_empty);
    column->addWidget(m_entries);
    column->addWidget(m_pager);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"tavvi-task-scroll"_s);
    tavviScrollContent(scroll, content);
    memory.follow(scroll, u"tavvi-task-scroll"_s);
    m_pull = new PullToRefresh(scroll, [this] { return m_state.manualRefresh(); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pull);

    // The direct call fills a history that is already open; a closed one stays without texts and
    // cards until a change arrives with tasksOpen set.
    connect(&m_state, &TavviWorkspacePageState::changed, this, &TavviTaskHistory::refresh);
    refresh();
}

// Joins what can change on the cards into one string. A single queued job j7 with no error,
// dependencies or request id, in an idle, writable session, gives "00|j7:queued::0::". Whatever
// entryOf newly shows or depends on belongs in here too if it can change, or the old card stays.
QString TavviTaskHistory::signature(const QList<TavviJob> &jobs) const
{
    QString key = QString::number(int(m_state.busy() || m_state.loading())) +
                  QString::number(int(m_state.session().readOnly));
    for (const TavviJob &job : jobs)
        key += u'|' + job.id + u':' + job.status + u':' + job.error.value_or(QString()) + u':' +
               QString::number(int(m_state.taskHidden(job))) + u':' +
               job.dependencyJobIds.join(u',') + u':' + job.gatewayRequestId.value_or(QString());
    return key;
}

void TavviTaskHistory::refresh()
{
    // The cards and m_signature are left as they are while closed, so reopening with the same jobs
    // reuses them.
    if (!m_state.navigation().tasksOpen)
        return;
    const TavviStrings texts = TavviStrings::of(this);
    const TavviWorkspaceNavigation &navigation = m_state.navigation();
    m_title->setText(texts.deskProjectTasks());
    m_title->setFont(ThemeScope::of(this).textTheme.titleMedium.font());

    // Typed as qint64 to match the type the change handler reads.
    QList<ModalSelectOption> episodes{ModalSelectOption::of(qint64(0), texts.taskAllEpisodes())};
    for (const Json &episode : tavviEpisodes(m_state.draft()))
        episodes.append(ModalSelectOption::of(JsonRead::integer(episode, "number"),
                                              m_state.episodeLabel(episode)));
    m_episode->setLabel(texts.taskEpisodeFilter());
    m_episode->setOptions(episodes);
    m_episode->setValue(navigation.taskEpisode.value_or(0));
    m_allVersions->setText(tavviButtonText(texts.taskAllVersions()));
    m_allVersions->setChecked(navigation.taskAllVersions);

    const TavviWorkspacePageState::TaskPage page = m_state.taskPage();
    const QList<TavviJob> &jobs = page.jobs;
    m_empty->setVisible(jobs.isEmpty());
    m_empty->setText(texts.taskNoMatches());
    const QString current = signature(jobs);
    // Keeping the cards while nothing differs spares their widgets on each state change. The key
    // has at least its two leading digits, so an empty m_signature matches nothing: the first
    // refresh builds the cards, and clearing the member forces a rebuild, as the scope follower
    // does when the jobs are the same.
    if (current != m_signature) {
        m_signature = current;
        // takeAt hands over the layout item, and deleting that does not delete its widget, so both
        // are deleted.
        while (QLayoutItem *item = m_entryColumn->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const TavviJob &job : jobs) {
            QWidget *entry = entryOf(job);
            m_entryColumn->addWidget(entry);
            // Sized by the theme's style sheet before the first layout, not after it.
            entry->ensurePolished();
        }
    }

    // The shown page counts from 0: page 0 of 3 reads "1 / 3" with only next enabled, page 2 reads
    // "3 / 3" with only previous enabled.
    const int pages = page.count;
    const int shown = page.shown;
    m_pager->setVisible(pages > 1);
    m_previous->setText(texts.taskPrevious());
    m_previous->setEnabled(shown > 0);
    m_pagerText->setText(u"%1 / %2"_s.arg(shown + 1).arg(pages));
    m_next->setText(texts.taskNext());
    m_next->setEnabled(shown + 1 < pages);
}

// Returns a card without a parent, which the caller must put into a layout. Texts and theme are
// therefore looked up from this widget and not from the card.
QWidget *TavviTaskHistory::entryOf(const TavviJob &job)
{
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    auto *card = new OutlinedCard(
        u"tavvi-task-"_s + job.id, VantleToken::kPaddingM, VantleToken::kPaddingXs);
    QString title = texts.deskEpisode(job.episodeNumber) + u" · "_s + texts.tavviKind(job.kind);
    if (job.shotId)
        title += u" · "_s + QString::number(*job.shotId);
    QLabel *heading = tavviPlainLabel();
    heading->setText(title);
    heading->setFont(theme.textTheme.titleSmall.font());
    card->column()->addWidget(heading);

    // Hiding wins over everything else: the status and any error text give way to the hidden
    // notice, and the preview and report buttons are left out.
    const bool hidden = m_state.taskHidden(job);
    QString status = texts.tavviStatus(job.status);
    if (hidden)
        status = texts.mediaHidden();
    else if (job.error)
        status += u'\n' + texts.tavviError(*job.error);
    QLabel *statusLine = tavviPlainLabel(u"tavvi-task-status-"_s + job.id);
    statusLine->setText(status);
    card->column()->addWidget(statusLine);
    // Selectable so that both ids can be copied; a dash stands in for a missing request id.
    if (job.status == u"needs_reconciliation") {
        QLabel *ids = tavviPlainLabel(u"tavvi-task-ids-"_s + job.id);
        ids->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        ids->setText(texts.taskId() + u": "_s + job.id + u'\n' + texts.taskRequestId() + u": "_s +
                     job.gatewayRequestId.value_or(u"—"_s));
        card->column()->addWidget(ids);
    }
    if (!job.dependencyJobIds.isEmpty()) {
        QLabel *waiting = tavviPlainLabel();
        waiting->setText(texts.taskWaiting() + job.dependencyJobIds.join(u", "_s));
        card->column()->addWidget(waiting);
    }

    // Built without a parent, since it is known only at the end whether any button goes in.
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, VantleToken::kPaddingXs, 0, 0);
    row->setSpacing(VantleToken::kPaddingS);
    TavviWorkspacePageState *state = &m_state;
    if (job.status == u"succeeded" && previewable(job.kind) && !hidden) {
        QPushButton *preview =
            commandButton(u"tavvi-task-preview-"_s + job.id, texts.tavviPreview());
        preview->setIcon(LucideGlyphs::icon(
            LucideGlyphs::kPlay, kIconSize, theme.scheme.primary, devicePixelRatioF()));
        // The job is copied into the handler because the reference points into the page list of
        // refresh, which is gone by the time of a click.
        connect(preview, &QPushButton::clicked, this, [state, job] {
            runDetached(state->preview(job), u"tavvi task preview"_s);
        });
        row->addWidget(preview);
        auto *report = new ContentReportButton([state, job] { return state->reportTarget(job); });
        report->setObjectName(u"tavvi-report-history-"_s + job.id);
        row->addWidget(report);
    }
    // A read-only session loses the commands but keeps preview and report.
    if (!m_state.session().readOnly) {
        // Fixed when the card is built; the signature includes the same busy and loading flags, so
        // a change of either makes new buttons.
        const bool idle = !m_state.busy() && !m_state.loading();
        // The helper may capture by reference as it runs only within this call, while the click
        // handler inside it lives on and takes copies.
        const auto command = [&](const QString &key, const QString &label, const QString &action) {
            QPushButton *button = commandButton(key + job.id, label);
            button->setEnabled(idle);
            connect(button, &QPushButton::clicked, this, [state, job, action] {
                runDetached(state->controlJob(job, action), u"tavvi task command"_s);
            });
            row->addWidget(button);
        };
        // The three conditions ask for different statuses, so a card gets at most one of these
        // commands. The retry also needs a source job.
        if (job.status == u"queued" || job.status == u"paused")
            command(u"tavvi-task-cancel-"_s, texts.cancelQueuedTitle(), u"cancel-queued"_s);
        if (job.status == u"needs_reconciliation")
            command(u"tavvi-task-close-"_s, texts.closeUncertainTitle(), u"close-uncertain"_s);
        if (job.kind == u"subtitles" && job.status == u"failed" && job.sourceJobId)
            command(u"tavvi-task-retry-"_s, texts.taskRetrySubtitles(), u"retry-subtitles"_s);
    }
    row->addStretch(1);
    // The stretch counts as one item, so more than one means at least one button; a row with none
    // is deleted to leave no empty gap under the text.
    if (row->count() > 1)
        card->column()->addWidget(actions);
    else
        delete actions;
    return card;
}
