/*
 * Builds the import page's controls once and maps a TavviImportPageState onto them. Clicks and
 * choices call the state, its changed signal leads to refresh(), and refresh() sets texts,
 * visibility and enabling again from what the state reports, so the controls hold no decisions of
 * their own. The editors work directly on the state's text documents, which ties the order of
 * construction and of teardown: the state exists before the editors, and the editors drop the
 * documents before the state deletes them. Requests that take time run as detached tasks and
 * report back through the state.
 */
#include "features/studio/tavvi/tavvi_import_page.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_import_progress_view.h"
#include "features/studio/tavvi/tavvi_import_queue_card.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_ui.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/file_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kInset = 16;

QPushButton *actionButton(const QString &key, const QString &variant = {})
{
    auto *button = new QPushButton;
    button->setObjectName(key);
    if (!variant.isEmpty())
        button->setProperty("variant", variant);
    return button;
}

QLabel *errorLabel(const QString &key)
{
    QLabel *label = tavviPlainLabel(key);
    label->setProperty("tone", u"error"_s);
    return label;
}

} // namespace

const QString &TavviImportPage::fileFilter()
{
    static const QString kFilter = u"Script (*.txt *.md *.markdown *.doc *.docx *.pdf)"_s;
    return kFilter;
}

TavviImportPage::TavviImportPage(TavviImportPageState::Inputs inputs,
                                 TavviAuthoringService authoring,
                                 Preferences &preferences,
                                 AppClock &clock,
                                 TavviStrings strings,
                                 QWidget *parent)
    : PageScaffold(new PageAppBar, new QScrollArea, parent)
    , m_authoring(std::move(authoring))
    , m_ui(std::make_unique<TavviWorkspacePageUi>(this))
{
    // The state gets a pointer to the page's own copy of the service, so this has to be set before
    // inputs is moved into the state.
    inputs.authoring = &m_authoring;
    setObjectName(u"tavvi-import-page"_s);
    TavviWorkspacePageUi *ui = m_ui.get();
    const TavviImportPageState::ConfirmOpener confirm =
        [ui](TavviImportPageState::Confirmation asked) {
            return ui->confirm(asked.title, asked.text, asked.cancel, asked.confirm);
        };
    m_state =
        new TavviImportPageState(std::move(inputs), preferences, clock, strings, confirm, this);
    const QPointer<TavviImportPage> self(this);
    // Runs each time the state asks for files; if the page is gone the answer is an empty list and
    // no dialog opens.
    m_state->setFilePicker([self]() -> QCoro::Task<QStringList> {
        if (!self)
            co_return QStringList();
        FileDialogOptions options;
        options.nameFilters = {fileFilter()};
        options.objectName = u"tavvi-import-files"_s;
        co_return co_await FileDialogs::openFiles(self, options);
    });

    m_cancelUpload = actionButton(u"tavvi-import-cancel-upload"_s, u"text"_s);
    connect(m_cancelUpload, &QPushButton::clicked, this, [this] { m_state->cancelUpload(); });
    m_cancelParsing = actionButton(u"tavvi-import-cancel-parsing"_s, u"text"_s);
    // The state decides what a cancel means: during the submit it only notes the wish, otherwise
    // it sends a cancel request.
    connect(m_cancelParsing, &QPushButton::clicked, this, [this] {
        runDetached(m_state->cancelJob(), u"tavvi import cancel"_s);
    });
    appBar()->addAction(m_cancelUpload);
    appBar()->addAction(m_cancelParsing);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(12);
    m_busyBar = new QProgressBar;
    m_busyBar->setObjectName(u"tavvi-import-busy"_s);
    // An empty range makes Qt draw a moving bar without a percentage, since the state knows only
    // busy or not.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setMaximumHeight(4);
    m_progress = new TavviImportProgressView;
    // An index without an action makes checkProgress() send "retry" for that batch alone.
    connect(m_progress, &TavviImportProgressView::batchRequested, this, [this](qint64 index) {
        runDetached(m_state->checkProgress(std::nullopt, index), u"tavvi import batch"_s);
    });
    m_error = errorLabel(u"tavvi-import-error"_s);
    column->addWidget(m_busyBar);
    // buildReview(), buildEdit() and buildActions() create the members that refresh() uses.
    // buildActions() has to stay the last of them, because refresh() takes a non-null m_back as
    // the sign that the other controls exist.
    column->addWidget(buildReview());
    column->addWidget(buildEdit());
    column->addWidget(m_progress);
    column->addWidget(m_error);
    column->addWidget(buildActions());
    column->addStretch(1);
    tavviScrollContent(static_cast<QScrollArea *>(body()), content);

    // The signals are connected before start(), so whatever the restore reports, even at once,
    // reaches the page.
    connect(m_state, &TavviImportPageState::changed, this, &TavviImportPage::refresh);
    connect(m_state, &TavviImportPageState::notice, this, [this](const QString &text) {
        AppToast::show(this, text, AppToastTone::info);
    });
    connect(m_state, &TavviImportPageState::closeRequested, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    // Fills the labels and hides what does not apply before the restore begins; the changes
    // start() brings then refresh the page again.
    refresh();
    m_state->start();
}

TavviImportPage::~TavviImportPage()
{
    // The editors let go of the state's documents before the state frees them.
    for (CountedTextField *field : m_fields) {
        // The replacement is a child of its field, so it lives as long as the editor that shows
        // it. QPlainTextEdit needs a QPlainTextDocumentLayout on its document, hence the layout
        // set before setDocument().
        auto *own = new QTextDocument(field);
        own->setDocumentLayout(new QPlainTextDocumentLayout(own));
        field->setDocument(own);
    }
    // The state is a child object and is deleted only by the base class, after this class's
    // members, m_authoring among them, are gone. Disposing it here stops its timer and its upload
    // while those members still exist.
    m_state->dispose();
}

QCoro::Task<> TavviImportPage::open(QWidget *context,
                                    TavviImportPageState::Inputs inputs,
                                    TavviAuthoringService authoring,
                                    Preferences &preferences,
                                    AppClock &clock,
                                    Wrap wrap)
{
    // Without a context or a navigator nothing is created and the task completes at once, with
    // inputs and authoring dropped.
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    auto *page = new TavviImportPage(
        std::move(inputs), std::move(authoring), preferences, clock, TavviStrings::of(context));
    // The wrapper's widget is what goes on the navigator, so wrap has to return a widget that
    // holds the page.
    QWidget *shown = wrap ? wrap(page) : page;
    QCoro::Task<AppNavigator::Result> pushed = navigator->push(AppRoute::page(shown));
    co_await std::move(pushed);
}

QWidget *TavviImportPage::buildReview()
{
    m_review = new QWidget;
    m_review->setObjectName(u"tavvi-import-review"_s);
    auto *column = new QVBoxLayout(m_review);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_reviewNote = tavviPlainLabel(u"tavvi-import-review-note"_s);
    m_reviewLines = tavviPlainLabel(u"tavvi-import-review-lines"_s);
    m_model = new ModalSelectField;
    m_model->setObjectName(u"tavvi-import-model"_s);
    m_model->setOnChanged([this](const QVariant &value) {
        const QString model = value.toString();
        tavviAfterChoice(this, [this, model] { m_state->setModel(model); });
    });
    column->addWidget(m_reviewNote);
    column->addWidget(m_reviewLines);
    column->addWidget(m_model);
    return m_review;
}

QWidget *TavviImportPage::buildEdit()
{
    m_edit = new QWidget;
    m_edit->setObjectName(u"tavvi-import-edit"_s);
    auto *column = new QVBoxLayout(m_edit);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_import = actionButton(u"tavvi-import-files"_s, u"outlined"_s);
    connect(m_import, &QPushButton::clicked, this, [this] {
        runDetached(m_state->importFiles(), u"tavvi import files"_s);
    });
    m_importHint = tavviPlainLabel(u"tavvi-import-files-hint"_s);
    m_fileErrors = errorLabel(u"tavvi-import-file-errors"_s);
    m_queue = new TavviImportQueueCard;
    connect(m_queue, &TavviImportQueueCard::categoryChosen, this, [this](const QString &key) {
        m_state->setFileCategory(key);
    });
    connect(m_queue, &TavviImportQueueCard::skipRequested, this, [this] { m_state->clearFile(); });
    connect(
        m_queue, &TavviImportQueueCard::assignRequested, this, [this] { m_state->assignFile(); });
    m_section = new ModalSelectField;
    m_section->setObjectName(u"tavvi-import-section"_s);
    m_section->setOnChanged([this](const QVariant &value) {
        const QString category = value.toString();
        tavviAfterChoice(this, [this, category] { m_state->setCategory(category); });
    });
    m_editors = new QStackedWidget;
    const auto &categories = TavviImportPageState::categories();
    // m_fields follows the order of categories(), and editor() and refreshEdit() look fields up by
    // that index. The array has five places, so a new category needs a larger array as well.
    for (size_t i = 0; i < categories.size(); ++i) {
        // The field counts UTF-16 units, the same unit as QString::size() in the state's
        // sections(), so the counter and the check before sending measure text alike. The largest
        // limit, 1,000,000, fits an int.
        auto *field = new CountedTextField(CountedTextField::Counting::utf16Units,
                                           int(TavviImportPageState::limit(categories[i])),
                                           kMinLines,
                                           kMaxLines);
        field->editor()->setObjectName(u"tavvi-import-text-"_s + categories[i]);
        // The field edits the state's document itself, so typed text is in the state at once and
        // text set by a restore shows in the editor without copying.
        field->setDocument(m_state->text(categories[i]));
        m_fields[i] = field;
        m_editors->addWidget(field);
    }
    for (QWidget *widget : {static_cast<QWidget *>(m_import),
                            static_cast<QWidget *>(m_importHint),
                            static_cast<QWidget *>(m_fileErrors),
                            static_cast<QWidget *>(m_queue),
                            static_cast<QWidget *>(m_section),
                            static_cast<QWidget *>(m_editors)})
        column->addWidget(widget);
    return m_edit;
}

QWidget *TavviImportPage::buildActions()
{
    auto *row = new QWidget;
    row->setObjectName(u"tavvi-import-actions"_s);
    auto *wrap = new WrapLayout(8, row);
    m_next = actionButton(u"tavvi-import-next"_s);
    connect(m_next, &QPushButton::clicked, this, [this] { m_state->next(); });
    m_status = actionButton(u"tavvi-import-status"_s, u"outlined"_s);
    // This button only shows a status text; it has no click handler and stays disabled through
    // every refresh.
    m_status->setEnabled(false);
    m_parse = actionButton(u"tavvi-import-parse"_s);
    connect(m_parse, &QPushButton::clicked, this, [this] {
        runDetached(m_state->parse(), u"tavvi import parse"_s);
    });
    m_refresh = actionButton(u"tavvi-import-refresh"_s, u"outlined"_s);
    // Without arguments checkProgress() sends "status", the same request the timer makes.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        runDetached(m_state->checkProgress(), u"tavvi import refresh"_s);
    });
    m_resume = actionButton(u"tavvi-import-resume"_s, u"outlined"_s);
    connect(m_resume, &QPushButton::clicked, this, [this] {
        runDetached(m_state->checkProgress(u"resume"_s), u"tavvi import resume"_s);
    });
    m_save = actionButton(u"tavvi-import-save"_s);
    connect(m_save, &QPushButton::clicked, this, [this] {
        runDetached(m_state->save(), u"tavvi import save"_s);
    });
    m_discard = actionButton(u"tavvi-import-discard"_s, u"text"_s);
    connect(m_discard, &QPushButton::clicked, this, [this] {
        runDetached(m_state->discard(), u"tavvi import discard"_s);
    });
    m_back = actionButton(u"tavvi-import-back"_s, u"text"_s);
    // Leaving the review changes only which part is shown; the texts stay in their documents.
    connect(m_back, &QPushButton::clicked, this, [this] { m_state->setReview(false); });
    for (QPushButton *button : actionButtons())
        wrap->addWidget(button);
    return row;
}

QList<QPushButton *> TavviImportPage::actionButtons() const
{
    return {m_next, m_status, m_parse, m_refresh, m_resume, m_save, m_discard, m_back};
}

// Gives null for a key that is not in categories(), so a caller with a key from elsewhere has to
// check.
CountedTextField *TavviImportPage::editor(const QString &category) const
{
    const auto &categories = TavviImportPageState::categories();
    for (size_t i = 0; i < categories.size(); ++i) {
        if (categories[i] == category)
            return m_fields[i];
    }
    return nullptr;
}

QString TavviImportPage::errorText() const
{
    // isHidden() tells whether the label itself was hidden, so the text is also available while
    // the page is not on screen; isVisible() would be false then.
    return m_error->isHidden() ? QString() : m_error->text();
}

void TavviImportPage::refresh()
{
    // The scopes may call before the controls exist, and a disposed state shows nothing new.
    if (!m_back || m_state->isDisposed())
        return;
    // Read anew on each refresh, so a language change that arrives through m_scopes relabels the
    // controls.
    const TavviStrings texts = TavviStrings::of(this);
    const bool authoring = m_state->canAuthor();
    appBar()->setTitle(texts.importTitle());
    refreshBar(texts, authoring);
    m_busyBar->setVisible(m_state->isBusy());
    refreshReview(texts);
    refreshEdit(texts);
    // Without a job an empty object stands in, so the progress view gets an object to read.
    const Json job = m_state->job().value_or(Json::object());
    m_progress->setVisible(TavviImportProgressView::shows(job));
    // isVisibleTo() tells whether the view would show once the page does. It therefore also works
    // for the first refresh, which runs in the constructor before the page is on screen.
    if (m_progress->isVisibleTo(this))
        m_progress->refresh(texts, job, !m_state->isBusy() && authoring);
    m_error->setText(m_state->error().value_or(QString()));
    m_error->setVisible(m_state->error().has_value());
    refreshActions(texts, authoring);
}

void TavviImportPage::refreshBar(const TavviStrings &texts, bool authoring)
{
    const TavviImportPageState &state = *m_state;
    const QString status = JsonRead::string(state.job().value_or(Json::object()), "status");
    m_cancelUpload->setText(tavviButtonText(texts.importCancelUpload()));
    m_cancelUpload->setVisible(state.isUploading());
    m_cancelParsing->setText(tavviButtonText(texts.importCancelParsing()));
    // Offered in three cases: a submit that has not been cancelled yet, a job that is queued or
    // running, and a cancel that ended in an error and can be tried again. A job whose status is
    // "cancelling" matches none of them by its status, so the button goes away while the service
    // winds it down.
    m_cancelParsing->setVisible(
        (state.isSubmitting() && !state.isCancelling()) || status == u"queued" ||
        status == u"running" ||
        (state.isCancelling() && !state.isSubmitting() && state.error().has_value()));
    // A submit also makes the state busy, yet cancelling has to stay possible then, because
    // cancelJob() just leaves a mark for parse() to act on. Outside a submit the button waits
    // until the state is idle.
    m_cancelParsing->setEnabled(authoring && (state.isSubmitting() || !state.isBusy()));
}

void TavviImportPage::refreshReview(const TavviStrings &texts)
{
    const TavviImportPageState &state = *m_state;
    // Once the service has confirmed the job the review is over: the record kept from then on has
    // no source texts, and the progress view and the action row take its place.
    m_review->setVisible(state.isReview() && !state.isPendingConfirmed());
    if (!m_review->isVisibleTo(this))
        return;
    m_reviewNote->setText(texts.importReviewNote());
    QStringList lines;
    for (const QString &category : TavviImportPageState::categories()) {
        const QString text = state.text(category)->toPlainText();
        // Blank sections are left out by their trimmed text, but the count shown is that of the
        // raw text: two spaces followed by "ab" count as 4.
        if (!tavviTrimmed(text).isEmpty())
            lines.append(texts.importCharacters(TavviImportPageState::label(texts, category),
                                                qint64(text.size())));
    }
    m_reviewLines->setText(lines.join(u'\n'));
    QList<ModalSelectOption> options;
    for (const TavviModel &model : state.chatModels())
        options.append(ModalSelectOption::of(model.name, model.displayName));
    m_model->setLabel(strings(this).modelLabel());
    m_model->setOptions(options);
    m_model->setValue(state.model());
    // A pending record already names its model and parse() sends that record again as it is, so a
    // choice made now would have no effect on it.
    m_model->setEnabled(!state.isBusy() && !state.pending());
}

void TavviImportPage::refreshEdit(const TavviStrings &texts)
{
    const TavviImportPageState &state = *m_state;
    m_edit->setVisible(!state.isReview());
    if (!m_edit->isVisibleTo(this))
        return;
    const bool idle = !state.isBusy();
    // While imported pieces wait for a section, further imports and typing are blocked; assigning
    // or skipping the pieces comes first.
    const bool queued = !state.queue().isEmpty();
    m_import->setText(tavviButtonText(texts.importFiles()));
    m_import->setEnabled(idle && !queued);
    m_importHint->setText(state.isUploading() ? texts.importUploading() : texts.importFilesHint());
    m_fileErrors->setText(state.fileErrors().join(u'\n'));
    m_fileErrors->setVisible(!state.fileErrors().isEmpty());

    const TavviImportPageState::Piece *piece = state.unassignedFile();
    m_queue->setVisible(!state.isUploading() && piece);
    // The card is refreshed only with a piece at hand, since piece is null when nothing waits.
    if (piece && !state.isUploading()) {
        const std::optional<QString> &category = state.fileCategory();
        // True when the chosen section already has text that is not blank, so the card can tell
        // that assigning affects existing text; with no section chosen it is false.
        const bool replaces =
            category && !tavviTrimmed(state.text(*category)->toPlainText()).isEmpty();
        m_queue->refresh(texts, *piece, state.queue().size(), category, replaces);
    }

    QList<ModalSelectOption> options;
    for (const QString &key : TavviImportPageState::categories())
        options.append(ModalSelectOption::of(key, TavviImportPageState::label(texts, key)));
    m_section->setLabel(texts.importSection());
    m_section->setOptions(options);
    m_section->setValue(state.category());
    m_section->setEnabled(idle);
    const auto &categories = TavviImportPageState::categories();
    // All the fields are updated, not only the shown one, so switching the section needs no
    // further work.
    for (size_t i = 0; i < categories.size(); ++i) {
        m_fields[i]->setLabel(TavviImportPageState::label(texts, categories[i]));
        m_fields[i]->setEnabled(idle && !queued);
        if (categories[i] == state.category())
            m_editors->setCurrentWidget(m_fields[i]);
    }
}

void TavviImportPage::refreshActions(const TavviStrings &texts, bool authoring)
{
    const TavviImportPageState &state = *m_state;
    const Json job = state.job().value_or(Json::object());
    const QString status = JsonRead::string(job, "status");
    const bool idle = !state.isBusy();
    const bool review = state.isReview();
    const bool hasResult = state.result().has_value();

    m_next->setVisible(!review);
    m_next->setText(tavviButtonText(texts.importNext()));
    // The review opens only after the queue is empty, so no imported piece is left without a
    // section.
    m_next->setEnabled(idle && state.queue().isEmpty());

    // In the review the status button replaces the parse button while a job runs, a cancel is
    // under way, or a confirmed job has no result here. The last case covers a restored record:
    // right after the restore m_job is still empty, so isRunning() is false although the service
    // may be working.
    const bool waits = review && (state.isRunning() || state.isCancelling() ||
                                  (state.isPendingConfirmed() && !hasResult));
    m_status->setVisible(waits);
    // Cancelling is tested first because the state also counts the status "cancelling" as running.
    // Without a running job the label depends on the last request: checking while there is no
    // error, unavailable after one.
    m_status->setText(tavviButtonText(state.isCancelling() || status == u"cancelling"
                                          ? texts.importStatusCancelling()
                                      : state.isRunning() ? texts.importStatusProcessing()
                                      : !state.error()    ? texts.importStatusChecking()
                                                          : texts.importStatusUnavailable()));

    m_parse->setVisible(review && !waits && !hasResult);
    // A pending record that reaches this button is unconfirmed: it was prepared, but no answer
    // with a job was taken over. parse() then sends the same record again, hence the recover
    // label.
    m_parse->setText(tavviButtonText(state.isSubmitting() ? texts.importSubmitting()
                                     : !state.pending()   ? texts.importParse()
                                                          : texts.importRecover()));
    m_parse->setEnabled(idle && !state.model().isEmpty());

    // Polling goes on only after a successful answer, so a failed status request ends it. This
    // button then restarts it: the next answer that reports a running job schedules the timer
    // again.
    m_refresh->setVisible(state.isPendingConfirmed() && !hasResult && state.error().has_value());
    m_refresh->setText(tavviButtonText(texts.importRefresh()));
    m_refresh->setEnabled(idle);

    // The job can go on if a batch is not completed. With states completed, cancelled and queued
    // both flags are set and the label is the resume one; with completed and failed only
    // unfinished is set, giving the other label. With no batches the loop does not run and the
    // button stays hidden.
    bool unfinished = false;
    bool cancelledBatch = false;
    const Json &batches = tavviAt(job, "batches");
    for (const Json &batch : batches.is_array() ? batches : Json::array()) {
        const QString batchState = JsonRead::string(batch, "state");
        unfinished = unfinished || batchState != u"completed";
        cancelledBatch = cancelledBatch || batchState == u"cancelled";
    }
    m_resume->setVisible(status == u"cancelled" && unfinished);
    m_resume->setText(
        tavviButtonText(cancelledBatch ? texts.importResume() : texts.importReviewUnfinished()));
    m_resume->setEnabled(idle && authoring);

    // A completed job is applied by the state itself, so this button matters for results that
    // ended as "needs_attention" or "cancelled", and for a completed one whose saving failed.
    m_save->setVisible(hasResult);
    m_save->setText(tavviButtonText(status == u"needs_attention" || status == u"cancelled"
                                        ? texts.importSavePartial()
                                        : texts.importSaveFree()));
    m_save->setEnabled(idle && authoring);

    // A confirmed record can be dropped only once its job is known, because until the first answer
    // the job may still be running. An unconfirmed record has no job to wait for.
    m_discard->setVisible(state.pending() && !state.isRunning() && !state.isCancelling() &&
                          (!state.isPendingConfirmed() || state.job()));
    m_discard->setText(tavviButtonText(texts.importDiscardPending()));
    m_discard->setEnabled(idle);

    // With a pending record there is no way back to editing, since changed texts would no longer
    // match what was recorded for sending; discarding the record opens the editors again.
    m_back->setVisible(review && !state.pending());
    m_back->setText(tavviButtonText(texts.importBack()));
    m_back->setEnabled(idle);
}
