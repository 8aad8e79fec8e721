#pragma once

#include "core/shared_task.h"
#include "core/task_owner.h"
#include "platform/controls/outlined_card.h"
#include "platform/scope_follower.h"

#include <QList>

#include <optional>

class ModalSelectField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class VideoCreationPageState;

// The choice between custom production and a video effect template: the selector, the list's
// status, the chosen template's name, its sample, its prompt (loaded once per choice) and its
// text lines, each checked against the width rule.
class VideoEffectTemplatesPanel : public OutlinedCard
{
    Q_OBJECT

public:
    static constexpr int kMaxPromptLength = 6000;
    static constexpr int kMaxLineLength = 20;

    explicit VideoEffectTemplatesPanel(VideoCreationPageState &state, QWidget *parent = nullptr);

    void refresh();
    ModalSelectField *selector() const { return m_selector; }
    QPlainTextEdit *promptField() const { return m_prompt; }
    const QList<QLineEdit *> &lineFields() const { return m_lines; }

private:
    struct Line
    {
        QWidget *box = nullptr;
        QLabel *error = nullptr;
    };

    void refreshTexts();
    void refreshPrompt();
    void refreshLines();
    QCoro::Task<> awaitPrompt(SharedTask<std::optional<QString>> pending);

    VideoCreationPageState &m_state;
    QLabel *m_title = nullptr;
    ModalSelectField *m_selector = nullptr;
    QWidget *m_status = nullptr;
    QLabel *m_statusText = nullptr;
    QPushButton *m_statusRetry = nullptr;
    QLabel *m_name = nullptr;
    QPushButton *m_sample = nullptr;
    QLabel *m_promptLoading = nullptr;
    QWidget *m_promptFailed = nullptr;
    QPushButton *m_promptRetry = nullptr;
    QLabel *m_promptFailedText = nullptr;
    QWidget *m_promptBox = nullptr;
    QLabel *m_promptLabel = nullptr;
    QLabel *m_promptHelp = nullptr;
    QPlainTextEdit *m_prompt = nullptr;
    QLabel *m_linesHint = nullptr;
    QWidget *m_linesBox = nullptr;
    QList<QLineEdit *> m_lines;
    QList<Line> m_lineParts;
    // The prompt load the area was drawn for, and its answer once it came.
    std::optional<SharedTask<std::optional<QString>>> m_promptFor;
    std::optional<std::optional<QString>> m_loadedPrompt;
    QString m_promptKey;
    QString m_linesKey;
    TaskOwner m_tasks;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
