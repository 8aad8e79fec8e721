/*
 * Shows the progress of an import job from its JSON: an episode heading, a batch count with a bar,
 * an activity line and one row with a button for each batch that needs attention. refresh() drives
 * it all and recomputes the labels on each call, while the rows are rebuilt only when their
 * content or the language changes. A click leaves through batchRequested with the batch's index,
 * and the widget itself changes nothing in the job.
 */
#include "features/studio/tavvi/tavvi_import_progress_view.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_import_page_state.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/json.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// A string "2" or a float 2.0 gives none, just like a missing number, so each caller picks its own
// fallback: 0 for the episode count, -1 for a batch index.
std::optional<qint64> integerOf(const Json &value, std::string_view key)
{
    const Json &found = tavviAt(value, key);
    if (found.is_number_integer())
        return found.get<qint64>();
    return std::nullopt;
}

const Json &batchesOf(const Json &job)
{
    return tavviAt(job, "batches");
}

// These are the states in which the activity line describes ongoing work; completed and cancelled
// have their own texts in refresh().
bool jobRuns(const QString &status)
{
    return status == u"queued" || status == u"running" || status == u"cancelling";
}

} // namespace

TavviImportProgressView::TavviImportProgressView(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"tavvi-import-progress"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_heading = tavviPlainLabel(u"tavvi-import-episodes"_s);
    m_note = tavviPlainLabel();
    m_batches = tavviPlainLabel(u"tavvi-import-batches"_s);
    m_bar = new QProgressBar;
    m_bar->setObjectName(u"tavvi-import-batch-progress"_s);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(6);
    m_activity = tavviPlainLabel(u"tavvi-import-activity"_s);
    m_attention = tavviPlainLabel(u"tavvi-import-attention"_s);
    m_attentionNote = tavviPlainLabel();
    m_rows = new QWidget;
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(6);
    // The casts give the braced list a single element type. Adding a widget to the installed
    // layout also makes this view its parent, which then owns it.
    for (QWidget *widget : {static_cast<QWidget *>(m_heading),
                            static_cast<QWidget *>(m_note),
                            static_cast<QWidget *>(m_batches),
                            static_cast<QWidget *>(m_bar),
                            static_cast<QWidget *>(m_activity),
                            static_cast<QWidget *>(m_attention),
                            static_cast<QWidget *>(m_attentionNote),
                            m_rows})
        column->addWidget(widget);
}

bool TavviImportProgressView::shows(const Json &job)
{
    const Json &batches = batchesOf(job);
    return batches.is_array() && !batches.empty();
}

// Gives a range only when the batches cover exactly the stated number of consecutive episodes;
// otherwise just the count, and an empty string when there is no positive count.
QString TavviImportProgressView::heading(const TavviStrings &texts, const Json &job)
{
    const qint64 count = integerOf(job, "episodeCount").value_or(0);
    if (count <= 0)
        return {};
    // A set, so an episode spread over several batches counts once and the two ends give the
    // range.
    std::set<qint64> episodes;
    const Json &batches = batchesOf(job);
    // Both arms combine into one temporary array that lives as long as the loop, and a value that
    // is not an array gives no rounds.
    for (const Json &batch : batches.is_array() ? batches : Json::array()) {
        if (const std::optional<qint64> episode = integerOf(batch, "episode"))
            episodes.insert(*episode);
    }
    // With a count of 3, episodes 4, 5, 6 give 6 - 4 + 1 = 3 and read as a range, while 4, 5, 7
    // give 4 and fall back to the count. The size test must come first: count is positive here, so
    // an empty set fails it before rbegin() is dereferenced.
    if (qint64(episodes.size()) != count || *episodes.rbegin() - *episodes.begin() + 1 != count)
        return texts.importEpisodesKept(count);
    const qint64 first = *episodes.begin();
    const qint64 last = *episodes.rbegin();
    const QString range = first == last ? QString::number(first)
                                        : QString::number(first) + u"–"_s + QString::number(last);
    return texts.importEpisodeRange(count, range);
}

// Collects copies of the failed and uncertain batches in the job's order, which is also the order
// of the rows.
Json TavviImportProgressView::attention(const Json &job)
{
    Json found = Json::array();
    const Json &batches = batchesOf(job);
    for (const Json &batch : batches.is_array() ? batches : Json::array()) {
        const QString state = JsonRead::string(batch, "state");
        if (state == u"failed" || state == u"uncertain")
            found.push_back(batch);
    }
    return found;
}

// An episode number takes precedence over the kind; a kind outside the known categories reads as
// the script.
QString TavviImportProgressView::batchName(const TavviStrings &texts, const Json &batch)
{
    if (const std::optional<qint64> episode = integerOf(batch, "episode"))
        return texts.importBatchEpisode(*episode);
    return TavviImportPageState::label(texts, JsonRead::string(batch, "kind"));
}

void TavviImportProgressView::refresh(const TavviStrings &texts, const Json &job, bool actable)
{
    const QString heading = TavviImportProgressView::heading(texts, job);
    m_heading->setText(heading);
    m_heading->setVisible(!heading.isEmpty());
    m_note->setText(texts.importEpisodesNote());
    m_note->setVisible(!heading.isEmpty());

    const Json &batches = batchesOf(job);
    const qint64 total = batches.is_array() ? qint64(batches.size()) : 0;
    qint64 completed = 0;
    for (const Json &batch : batches.is_array() ? batches : Json::array())
        completed += JsonRead::string(batch, "state") == u"completed" ? 1 : 0;
    m_batches->setText(texts.importBatches(completed, total));
    // The maximum is at least 1 because QProgressBar shows a busy animation for the range 0 to 0.
    // The range is set before the value, since a value outside the current range is ignored.
    m_bar->setRange(0, int(std::max<qint64>(total, 1)));
    m_bar->setValue(int(completed));
    m_bar->setAccessibleName(texts.importBatchesProgress());

    const QString status = JsonRead::string(job, "status");
    QString activity;
    if (jobRuns(status)) {
        // The type is tested before get<bool>(), which throws on anything but a boolean.
        // Cancelling takes precedence over reconciling.
        const Json &reconciling = tavviAt(job, "reconciling");
        activity = status == u"cancelling" ? texts.importJobCancelling()
                   : reconciling.is_boolean() && reconciling.get<bool>()
                       ? texts.importJobReconciling()
                       : texts.importJobRunning();
    } else if (status == u"completed") {
        activity = texts.importJobCompleted();
    } else if (status == u"cancelled") {
        activity = texts.importJobCancelled();
    }
    m_activity->setText(activity);
    m_activity->setVisible(!activity.isEmpty());

    // Batches are offered for action only once the whole job needs attention; one that has failed
    // while the job still runs gets no row yet.
    const Json needing = status == u"needs_attention" ? attention(job) : Json::array();
    const bool attends = !needing.empty();
    m_attention->setText(texts.importAttention(qint64(needing.size())));
    m_attention->setVisible(attends);
    m_attentionNote->setText(texts.importAttentionSave());
    m_attentionNote->setVisible(attends && !heading.isEmpty());
    rebuildRows(texts, needing, actable);
    m_rows->setVisible(attends);
}

void TavviImportProgressView::rebuildRows(const TavviStrings &texts,
                                          const Json &batches,
                                          bool actable)
{
    // Rebuilt only when the rows change, so a poll keeps the focus on a batch's button.
    const QString key =
        QString::fromStdString(batches.dump()) + (texts.isChinese() ? u"zh"_s : u"en"_s);
    // The key holds the full content of the batches and the language, because both are baked into
    // the labels. It leaves out actable, which is applied separately below.
    if (key != m_rowsKey) {
        m_rowsKey = key;
        // takeAt() hands over the layout item but does not delete its widget, so both are deleted
        // here.
        while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const Json &batch : batches) {
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            const bool uncertain = JsonRead::string(batch, "state") == u"uncertain";
            QLabel *name = tavviPlainLabel();
            name->setText(batchName(texts, batch) + u" · "_s +
                          (uncertain ? texts.importBatchUncertain() : texts.importBatchFailed()));
            auto *button = new QPushButton(
                tavviButtonText(uncertain ? texts.importBatchRecover() : texts.importBatchRetry()));
            // This is the batch's own index, not the row's position: if only batch 3 failed, the
            // first row emits 3. The lambda captures it by value, as the batch is gone by the time
            // of a click.
            const qint64 index = integerOf(batch, "index").value_or(-1);
            button->setObjectName(u"tavvi-import-batch-"_s + QString::number(index));
            button->setProperty("variant", u"outlined"_s);
            connect(button, &QPushButton::clicked, this, [this, index] {
                Q_EMIT batchRequested(index);
            });
            line->addWidget(name, 1);
            line->addWidget(button);
            m_rowLayout->addWidget(row);
        }
    }
    // Runs on each refresh, even when the rows were kept, because actable can change while the
    // batches stay the same.
    for (QPushButton *button : m_rows->findChildren<QPushButton *>())
        button->setEnabled(actable);
}
