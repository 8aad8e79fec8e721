/*
 * Keeps a column of notices, two production buttons and a list of job cards in step with the
 * workspace state. The labels and the two buttons are made once, and refresh() rewrites their
 * text, visibility and lock on each changed() or scope change. Job cards come and go with the
 * jobs, and refreshCards() rebuilds them only when the present ones no longer fit. A button press
 * starts a detached task on the state and does not wait for it.
 */
#include "features/studio/tavvi/tavvi_workspace_messages.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/strings/text_number_format.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/accessible_update.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/outlined_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Further code point of the compiled-in Lucide font.
constexpr char32_t kPauseGlyph = 57646;
constexpr int kIconSize = 18;

// Plain text shows any markup in a message as typed, and word wrap lets a long message grow
// downwards instead of widening the banner.
QLabel *messageLabel(const QString &key, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

double creditValue(const Json &credits, const char *key)
{
    const Json &value = tavviAt(credits, key);
    return value.is_number() ? value.get<double>() : 0;
}

// A job that locks the episode gets a card, but for the queued and paused steps of a
// production, which the progress line stands for; a script analysis always shows.
bool cardFor(const TavviJob &job, qint64 episode)
{
    if (job.episodeNumber != episode || !job.blocksEditing())
        return false;
    const bool waiting = job.status == u"queued" || job.status == u"paused";
    // A paused job of another kind than story gets no card inside a production but gets one
    // outside it; a paused story job gets one in both cases.
    return !(job.workflowId && waiting && job.kind != u"story");
}

// Decides whether a card is built with a recovery button. refreshCards() asks again on each
// refresh, because a kept card cannot gain or lose that button.
bool recoverable(const TavviJob &job)
{
    return job.kind == u"story" && job.status == u"needs_reconciliation";
}

} // namespace

TavviWorkspaceMessages::TavviWorkspaceMessages(TavviWorkspacePageState &state, QWidget *parent)
    : QWidget(parent), m_state(&state)
{
    setObjectName(u"tavvi-workspace-messages"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, VantleToken::kPaddingS);
    column->setSpacing(VantleToken::kPaddingS);
    m_readOnly = messageLabel(u"tavvi-read-only"_s, this);
    m_credits = messageLabel(u"tavvi-credits"_s, this);
    // A live line: assistive technology hears each new text.
    m_progress = messageLabel(u"tavvi-workflow-progress"_s, this);

    // Both buttons sit in one widget, so hiding it when there is no job to control takes them away
    // together.
    m_controls = new QWidget(this);
    auto *row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(VantleToken::kPaddingS);
    m_control = new QPushButton(m_controls);
    m_control->setObjectName(u"tavvi-workflow-control"_s);
    m_control->setIconSize(QSize(kIconSize, kIconSize));
    m_reject = new QPushButton(m_controls);
    m_reject->setObjectName(u"tavvi-workflow-reject"_s);
    m_reject->setProperty("variant", u"text"_s);
    row->addWidget(m_control);
    row->addWidget(m_reject);
    row->addStretch(1);
    connect(m_control, &QPushButton::clicked, this, [this] {
        // The pointer empties when the state is destroyed, so a later press does nothing.
        if (m_state)
            runDetached(m_state->controlWorkflow(), u"tavvi production control"_s);
    });
    connect(m_reject, &QPushButton::clicked, this, [this] {
        if (m_state)
            runDetached(m_state->controlWorkflow(true), u"tavvi production end"_s);
    });

    // With a layout of their own, new cards can be appended at its end and still stand above the
    // error line.
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(VantleToken::kPaddingS);
    m_error = messageLabel(u"tavvi-workspace-error"_s, this);

    column->addWidget(m_readOnly);
    column->addWidget(m_credits);
    column->addWidget(m_progress);
    column->addWidget(m_controls);
    column->addLayout(m_cardColumn);
    column->addWidget(m_error);
    connect(&state, &TavviWorkspacePageState::changed, this, [this] { refresh(); });
    refresh();
}

void TavviWorkspaceMessages::refresh()
{
    // m_error is the last label the constructor makes, so a null one means that the column is
    // still being built and the other widgets cannot be relied on either.
    if (!m_state || !m_error)
        return;
    const TavviWorkspacePageState &state = *m_state;
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const bool readOnly = state.session().readOnly;
    // One lock for both production buttons and the recovery buttons on the cards.
    const bool enabled = !state.busy() && !state.loading() && !readOnly;

    m_readOnly->setVisible(readOnly);
    m_readOnly->setText(texts.tavviReadOnly());
    const Json &credits = state.session().credits;
    m_credits->setText(texts.messagesCredits(TextNumberFormat::twoDecimals(
        creditValue(credits, "included") + creditValue(credits, "wallet"))));
    m_credits->setFont(theme.textTheme.bodySmall.font());

    const std::optional<QString> progress = state.workflowProgress();
    m_progress->setVisible(progress.has_value());
    // Named before its text changes, the line announces each new text exactly once.
    if (progress)
        AccessibleUpdate::setName(m_progress, *progress);
    m_progress->setText(progress.value_or(QString()));

    const std::optional<TavviJob> control = state.workflowControlJob();
    const std::optional<QString> review = state.workflowReviewStage();
    const bool paused = state.workflowPaused();
    m_controls->setVisible(control.has_value());
    // A review waiting on images or videos goes before the paused state in the text, while the
    // icon goes by paused alone: a paused images review reads as approval beside the play glyph.
    m_control->setText(review == u"images"   ? texts.controlApproveImages()
                       : review == u"videos" ? texts.controlApproveVideos()
                       : paused              ? texts.controlContinue()
                                             : texts.controlPause());
    const QColor ink = theme.components.filledButton.foreground;
    m_control->setIcon(
        LucideGlyphs::icon(paused ? LucideGlyphs::kPlay : kPauseGlyph, kIconSize, ink));
    m_control->setEnabled(enabled);
    // The button also needs a control job to be seen, since it sits inside m_controls.
    m_reject->setVisible(review.has_value());
    m_reject->setText(texts.controlReject());
    m_reject->setEnabled(enabled);

    refreshCards(enabled);

    const std::exception_ptr error = state.error();
    m_error->setVisible(bool(error));
    m_error->setText(error ? texts.tavviError(error) : QString());
    // The theme's style sheet colours every label; this one carries the error colour.
    m_error->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
}

// Works in two passes: the first decides which jobs to show and whether the present cards fit
// them, the second writes texts and locks into the cards.
void TavviWorkspaceMessages::refreshCards(bool enabled)
{
    const TavviWorkspacePageState &state = *m_state;
    const TavviStrings texts = TavviStrings::of(this);
    QList<TavviJob> shown;
    // With the task history open the list stays empty, so the present cards are deleted; closing
    // it builds them anew.
    if (!state.navigation().tasksOpen) {
        const qint64 episode = state.episodeNumber();
        for (const TavviJob &job : state.jobs()) {
            if (cardFor(job, episode))
                shown.append(job);
        }
    }
    // The cards stay while the same jobs are shown, so that focus stays on a pressed button.
    bool same = shown.size() == m_cards.size();
    // Cards are matched by position, job id and recovery button. Jobs A and B keep the cards A and
    // B, but the order B, A rebuilds them all. A change of status that leaves the recovery button
    // as it was only alters the label further down.
    for (qsizetype i = 0; same && i < shown.size(); ++i)
        same = shown.at(i).id == m_cards.at(i).jobId &&
               recoverable(shown.at(i)) == (m_cards.at(i).recover != nullptr);
    if (!same) {
        // Deleting a frame takes its label and button along and removes it from the column. The
        // pointers in m_cards are dead from then on, hence the clear.
        for (const Card &card : std::as_const(m_cards))
            delete card.frame;
        m_cards.clear();
        for (const TavviJob &job : std::as_const(shown)) {
            auto *frame =
                new OutlinedCard(u"tavvi-job-message-"_s + job.id, VantleToken::kPaddingS, 0, this);
            Card card{.jobId = job.id, .frame = frame};
            auto *row = new QHBoxLayout;
            row->setContentsMargins(VantleToken::kPaddingXs, 0, 0, 0);
            row->setSpacing(VantleToken::kPaddingS);
            frame->column()->addLayout(row);
            card.label = messageLabel(u"tavvi-job-message-label-"_s + job.id, card.frame);
            row->addWidget(card.label, 1);
            if (recoverable(job)) {
                // Styled by its variant before it joins the shown banner.
                card.recover = new QPushButton;
                card.recover->setObjectName(u"tavvi-recover-"_s + job.id);
                card.recover->setProperty("variant", u"text"_s);
                row->addWidget(card.recover);
                // The handler holds its own copy of the job, because the list it comes from is
                // gone when the button is pressed.
                connect(card.recover, &QPushButton::clicked, this, [this, job] {
                    if (m_state)
                        runDetached(m_state->recoverStory(job), u"tavvi story recovery"_s);
                });
            }
            m_cardColumn->addWidget(card.frame);
            m_cards.append(card);
        }
    }
    // Kept or rebuilt, the cards now have the length and order of shown, so one index serves both
    // lists.
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const TavviJob &job = shown.at(i);
        const Card &card = m_cards.at(i);
        card.label->setText(texts.tavviKind(job.kind) + u" · "_s + texts.tavviStatus(job.status));
        if (card.recover) {
            card.recover->setText(texts.recoverAnalysis());
            card.recover->setEnabled(enabled);
        }
    }
}
