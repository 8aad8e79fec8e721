#pragma once

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/tavvi/tavvi_import_page_state.h"

#include "platform/desktop/page_scaffold.h"
#include "platform/scope_follower.h"

#include <QCoroTask>

#include <array>
#include <functional>
#include <memory>

class CountedTextField;
class ModalSelectField;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TavviImportProgressView;
class TavviImportQueueCard;
class TavviWorkspacePageUi;

// The material import page: five source texts filled by typing or from files the service
// reads, a review of what goes to the parse, the background job's progress, and saving its
// result into the project. Built once; every change of the state refreshes it.
class TavviImportPage : public PageScaffold
{
    Q_OBJECT

public:
    using Wrap = std::function<QWidget *(QWidget *page)>;

    static constexpr int kMinLines = 10;
    static constexpr int kMaxLines = 20;
    // Picks several files of the accepted kinds.
    static const QString &fileFilter();

    // The page keeps authoring for the state's requests. strings: the language of the
    // state's own messages, the one the page opened in.
    TavviImportPage(TavviImportPageState::Inputs inputs,
                    TavviAuthoringService authoring,
                    Preferences &preferences,
                    AppClock &clock,
                    TavviStrings strings,
                    QWidget *parent = nullptr);
    ~TavviImportPage() override;

    // Pushes the page, wrapped by wrap when given, on context's navigator; completes when it
    // closes, by saving or by the back control.
    static QCoro::Task<> open(QWidget *context,
                              TavviImportPageState::Inputs inputs,
                              TavviAuthoringService authoring,
                              Preferences &preferences,
                              AppClock &clock,
                              Wrap wrap = {});

    TavviImportPageState &state() const { return *m_state; }
    // The category's editor.
    CountedTextField *editor(const QString &category) const;
    TavviImportQueueCard *queueCard() const { return m_queue; }
    TavviImportProgressView *progressView() const { return m_progress; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *cancelUploadButton() const { return m_cancelUpload; }
    QPushButton *cancelParsingButton() const { return m_cancelParsing; }
    // The action row, in its order.
    QList<QPushButton *> actionButtons() const;
    QString errorText() const;

private:
    QWidget *buildEdit();
    QWidget *buildReview();
    QWidget *buildActions();
    void refresh();
    void refreshBar(const TavviStrings &texts, bool canAuthor);
    void refreshReview(const TavviStrings &texts);
    void refreshEdit(const TavviStrings &texts);
    void refreshActions(const TavviStrings &texts, bool canAuthor);

    TavviAuthoringService m_authoring;
    std::unique_ptr<TavviWorkspacePageUi> m_ui;
    TavviImportPageState *m_state = nullptr;
    QPushButton *m_cancelUpload = nullptr;
    QPushButton *m_cancelParsing = nullptr;
    QProgressBar *m_busyBar = nullptr;
    QWidget *m_review = nullptr;
    QLabel *m_reviewNote = nullptr;
    QLabel *m_reviewLines = nullptr;
    ModalSelectField *m_model = nullptr;
    QWidget *m_edit = nullptr;
    QPushButton *m_import = nullptr;
    QLabel *m_importHint = nullptr;
    QLabel *m_fileErrors = nullptr;
    TavviImportQueueCard *m_queue = nullptr;
    ModalSelectField *m_section = nullptr;
    QStackedWidget *m_editors = nullptr;
    std::array<CountedTextField *, 5> m_fields{};
    TavviImportProgressView *m_progress = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_status = nullptr;
    QPushButton *m_parse = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_resume = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_back = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
