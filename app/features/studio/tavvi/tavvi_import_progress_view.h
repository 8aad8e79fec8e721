#pragma once

#include "features/studio/tavvi/tavvi_strings.h"

#include "core/json.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QVBoxLayout;

// The background parse's progress on the import page: the identified episodes, how many asset
// batches are complete, what the job does now, and the batches that need the user, each with
// its retry or recover button.
class TavviImportProgressView : public QWidget
{
    Q_OBJECT

public:
    explicit TavviImportProgressView(QWidget *parent = nullptr);

    // Whether a job shows at all: only with at least one batch.
    static bool shows(const Json &job);
    // The episode heading, empty when the job names no episodes.
    static QString heading(const TavviStrings &texts, const Json &job);
    // The batches that failed or need checking, in the job's order.
    static Json attention(const Json &job);
    static QString batchName(const TavviStrings &texts, const Json &batch);

    // actable: the batch buttons may act (not busy, authoring allowed).
    void refresh(const TavviStrings &texts, const Json &job, bool actable);

Q_SIGNALS:
    // The user asked for this batch to be retried or recovered.
    void batchRequested(qint64 index);

private:
    void rebuildRows(const TavviStrings &texts, const Json &batches, bool actable);

    QLabel *m_heading = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_batches = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_activity = nullptr;
    QLabel *m_attention = nullptr;
    QLabel *m_attentionNote = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowLayout = nullptr;
    QString m_rowsKey;
};
