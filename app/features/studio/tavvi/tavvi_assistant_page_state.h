#pragma once

#include "features/studio/shared/tavvi/tavvi_model.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_tool_state.h"

#include "core/cancel_token.h"
#include "core/json.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Preferences;
class QTextDocument;
class TavviAuthoringService;

// The state of the writing assistant page: the apply targets built from the draft copy it was
// opened with, the conversations of this user, organisation and project kept in the
// preferences under "kestrin-comic-chat:<user>:<org>:<project>", and one streamed answer at a
// time. It never changes the workspace itself: answers go back through onApply. Every step
// after a wait runs only while the state is not disposed; nothing is requested or applied
// while canAuthor() is false.
class TavviAssistantPageState : public QObject
{
    Q_OBJECT

public:
    // What the workspace gives the page, fixed for its life.
    struct Inputs
    {
        TavviAuthoringService *authoring = nullptr;
        Json document;
        QString orgId;
        QString userId;
        QString projectId;
        QList<TavviModel> chatModels;
        std::function<bool()> canAuthor;
        // Applies an answer to the draft; fails with the text the page shows.
        std::function<QCoro::Task<>(Json target, QString answer)> onApply;
    };

    // The confirmation before an answer is applied.
    using Confirmation = TavviToolConfirmation;
    using ConfirmOpener = TavviToolConfirmOpener;

    // The ready-made instructions, in their order.
    enum class Quick { Polish, Expand, Continue, Review };

    // The longest scripts sent, and the longest context and script excerpt, in UTF-16 units.
    static constexpr qsizetype kBookLimit = 60'000;
    static constexpr qsizetype kScriptLimit = 40'000;
    static constexpr qsizetype kExcerptLimit = 12'000;
    static constexpr qsizetype kSessionLimit = 20;
    static constexpr qsizetype kTitleLength = 18;

    TavviAssistantPageState(Inputs inputs,
                            Preferences &preferences,
                            TavviStrings strings,
                            ConfirmOpener confirm,
                            QObject *parent = nullptr);
    ~TavviAssistantPageState() override;

    // Opens the stored or a new conversation; once only.
    void start();
    // Cancels the request in flight and frees the instruction; later answers are ignored.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    QString key() const;
    QString sessionsKey() const;
    // Every apply target, in order.
    const Json &targets() const { return m_targets; }
    // The targets the select offers: those without a number or with one of at most 100.
    Json offeredTargets() const;
    // The chosen target, a copy; an empty map when the id names none.
    Json target() const;
    const QString &targetId() const { return m_targetId; }
    void setTargetId(const QString &id);
    const QList<TavviModel> &chatModels() const { return m_inputs.chatModels; }
    // The chosen chat model, computed on first read.
    QString model() const;
    void setModel(const QString &model);
    // Replaces the instruction with a ready-made one, and for two of them chooses the target.
    void useQuick(Quick quick);
    QString quickLabel(Quick quick) const;

    // The instruction being written; null once disposed.
    QTextDocument *input() const { return m_input; }
    const Json &messages() const { return m_messages; }
    const Json &sessions() const { return m_sessions; }
    const QString &sessionId() const { return m_sessionId; }
    const QString &streaming() const { return m_streaming; }
    const QString &progress() const { return m_progress; }
    const std::optional<QString> &notice() const { return m_notice; }
    bool isBusy() const { return m_busy; }
    // A request is in flight and can be stopped.
    bool isWaiting() const { return m_cancel != nullptr; }
    // The answer has a target it can be applied to.
    static bool canApply(const Json &message);

    // The text sent for instruction towards target, or the refusal's text when the script is
    // over its limit.
    QString content(const QString &instruction, const Json &target) const;

    QCoro::Task<> load(std::optional<QString> session = {});
    QCoro::Task<> send();
    // Cancels the request in flight; the send ends with the resend warning.
    void stopWaiting();
    QCoro::Task<> apply(Json message);

Q_SIGNALS:
    void changed();
    // A part of the answer was appended to streaming().
    void streamAppended(const QString &part);
    // An answer was applied: the brief line at the foot of the page.
    void applied(const QString &text);

private:
    bool isShown() const { return !m_disposed; }
    bool canWork() const;
    void update();
    void setNotice(const std::exception_ptr &failure, const QString &suffix = {});
    Json buildTargets() const;
    QString script(const Json &target) const;
    void storeSessions();
    // Handles one event of the answer; true when it added an answer.
    bool receive(const Json &event, const Json &target);

    Inputs m_inputs;
    Preferences &m_preferences;
    TavviStrings m_strings;
    ConfirmOpener m_confirm;

    Json m_targets;
    QTextDocument *m_input = nullptr;
    Json m_messages = Json::array();
    Json m_sessions = Json::array();
    QString m_sessionId;
    QString m_streaming;
    QString m_progress;
    QString m_targetId;
    mutable std::optional<QString> m_model;
    std::optional<QString> m_notice;
    bool m_busy = true;
    bool m_started = false;
    bool m_disposed = false;
    std::shared_ptr<CancelToken> m_cancel;
    TaskOwner m_tasks;
};
