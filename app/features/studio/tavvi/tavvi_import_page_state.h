#pragma once

#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_session.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_tool_state.h"

#include "core/app_clock.h"
#include "core/cancel_token.h"
#include "core/json.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Preferences;
class QTextDocument;
class TavviAuthoringService;

// The state of the material import page: five source texts, the pending parse request kept in
// the preferences under "tavvi-import:<user>:<org>:<project>" so that a parse survives the
// page and the application, the background job's progress polled every 4 s, and the hand-over
// of a finished result to the workspace. Every step after a wait runs only while the state is
// not disposed; requests and answers are also skipped while canAuthor() is false.
class TavviImportPageState : public QObject
{
    Q_OBJECT

public:
    // What the workspace gives the page, fixed for its life.
    struct Inputs
    {
        TavviAuthoringService *authoring = nullptr;
        TavviProject project;
        TavviSession session;
        QString userId;
        std::function<bool()> canAuthor;
        // Merges the payload into the project and saves it; a failure keeps the result here.
        std::function<QCoro::Task<>(Json payload)> onApply;
        // Called once a start request has come back with a background job.
        std::function<void()> onBackground;
    };

    // The confirmation before a pending import is forgotten.
    using Confirmation = TavviToolConfirmation;
    using ConfirmOpener = TavviToolConfirmOpener;

    // A part of an imported file: its category, none when the service named none of the
    // five, the file's name and the text.
    struct Piece
    {
        std::optional<QString> kind;
        QString name;
        QString text;
    };
    // The paths the user picked, in the picker's order; empty when nothing was chosen.
    using FilePicker = std::function<QCoro::Task<QStringList>()>;
    static constexpr qint64 kFileLimit = 10'485'760;

    // The five category keys in their fixed order.
    static const std::array<QString, 5> &categories();
    // The longest text of a category, in UTF-16 units.
    static qsizetype limit(const QString &category);

    TavviImportPageState(Inputs inputs,
                         Preferences &preferences,
                         AppClock &clock,
                         TavviStrings strings,
                         ConfirmOpener confirm,
                         QObject *parent = nullptr);
    ~TavviImportPageState() override;

    // Adopts the stored record, or the service's latest import of the project; once only.
    void start();
    // Stops the poll and the upload and frees the texts; later answers are ignored.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    QString key() const;
    QString dismissedKey() const;

    // The editable text of a category; null once disposed.
    QTextDocument *text(const QString &category) const;
    QString model() const;
    void setModel(const QString &model);
    const QString &category() const { return m_category; }
    void setCategory(const QString &category);
    bool isBusy() const { return m_busy; }
    bool isReview() const { return m_review; }
    void setReview(bool review);
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &fileCategory() const { return m_fileCategory; }
    const QStringList &fileErrors() const { return m_fileErrors; }
    bool isUploading() const { return m_uploading; }
    bool isSubmitting() const { return m_submitting; }
    bool isCancelling() const { return m_cancelling; }
    const std::optional<Json> &pending() const { return m_pending; }
    const std::optional<Json> &result() const { return m_result; }
    const std::optional<Json> &job() const { return m_job; }
    // The job is queued, running or cancelling.
    bool isRunning() const;
    // The pending record is one the service has acknowledged.
    bool isPendingConfirmed() const;
    // The workspace still allows authoring.
    bool canAuthor() const { return m_inputs.canAuthor && m_inputs.canAuthor(); }
    // The session's chat models, in its order.
    QList<TavviModel> chatModels() const
    {
        return m_inputs.session.modelsOf(QStringLiteral("chat"));
    }
    bool isPollScheduled() const { return m_poll.isActive(); }

    // The sections map of the five texts; throws the format error when they are invalid.
    Json sections() const;
    // A new request record over the sections, with a new request id.
    Json requestRecord() const;
    // The text of a failure for the error line.
    static QString errorMessage(const std::exception_ptr &failure);

    // Sends a new parse request, or resends the stored one with its request id.
    QCoro::Task<> parse();
    // A status query, or with action "cancel", "resume" or a batch a job request.
    QCoro::Task<> checkProgress(std::optional<QString> action = {},
                                std::optional<qint64> batch = {});
    QCoro::Task<> cancelJob();
    // Forgets the pending import after the confirmation; the texts stay.
    QCoro::Task<> discard();
    // Hands the result to the workspace; a failure goes to the error line.
    QCoro::Task<> save();

    // The label of a category key; any other key reads as the script.
    static QString label(const TavviStrings &strings, const QString &category);
    void setFilePicker(FilePicker picker) { m_picker = std::move(picker); }
    const QList<Piece> &queue() const { return m_queue; }
    // The first queued piece, or none.
    const Piece *unassignedFile() const;
    // The category for the first queued piece; a choice clears the error line.
    void setFileCategory(std::optional<QString> category);
    // Picks files and reads them one after another: each fills a blank category or waits in
    // the queue.
    QCoro::Task<> importFiles();
    // Puts the first queued piece into the chosen category, replacing its text.
    void assignFile();
    // Drops the first queued piece.
    void clearFile();
    // From editing to review when the sections are valid; else their error.
    void next();
    // Stops the upload: the running extraction ends, what was read stays.
    void cancelUpload();

Q_SIGNALS:
    void changed();
    // The result was saved into the project: the page closes.
    void closeRequested();
    // A short notice for the user.
    void notice(const QString &text);

private:
    bool isShown() const { return !m_disposed; }
    bool canView() const;
    void update();
    void fail(const std::exception_ptr &failure);
    void persist(const QString &key, const Json &record);
    void schedulePoll(std::chrono::milliseconds delay);

    QCoro::Task<> restore();
    QCoro::Task<> restoreLatest();
    void adopt(const QString &stored);
    QCoro::Task<Json> send(Json body);
    Json jobBody(const QString &action) const;
    QCoro::Task<> receiveProgress(Json answer);
    QCoro::Task<> apply();
    // Reads one file into pieces; fills blank categories and queues the rest.
    QCoro::Task<> importFile(QString path,
                             std::shared_ptr<CancelToken> token,
                             std::shared_ptr<QStringList> assigned);
    void notifyAssigned(const QStringList &categories);
    bool isBlank(const QString &category) const;

    Inputs m_inputs;
    Preferences &m_preferences;
    AppClock &m_clock;
    TavviStrings m_strings;
    ConfirmOpener m_confirm;

    std::array<QTextDocument *, 5> m_texts{};
    std::optional<QString> m_model;
    QString m_category;
    bool m_started = false;
    bool m_disposed = false;
    bool m_busy = true;
    bool m_review = false;
    std::optional<QString> m_error;
    std::optional<QString> m_fileCategory;
    QStringList m_fileErrors;
    std::shared_ptr<CancelToken> m_uploadToken;
    bool m_uploading = false;
    bool m_submitting = false;
    bool m_cancelling = false;
    std::optional<Json> m_pending;
    std::optional<Json> m_result;
    std::optional<Json> m_job;
    AppClock::Timer m_poll;
    QList<Piece> m_queue;
    FilePicker m_picker;
    TaskOwner m_tasks;
};
