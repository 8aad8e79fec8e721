/*
 * Builds the story workspace once and then redraws it from the page state. User actions run the
 * state's coroutines, whose changed() signal comes back through refresh(), which shows, hides and
 * enables widgets and ends by making, updating or dropping the workflow panel. Texts and colours
 * take a second path, refreshTexts(), which also ends in refresh(). The dialog callbacks must
 * reach the state before it starts, because it asks its questions through them. A shared flag per
 * panel cuts a dropped panel off from the state.
 */
#include "features/studio/studio_story_workspace_page.h"

#include "features/reporting/content_report_button.h"
#include "features/studio/shared/studio_service.h"
#include "features/studio/studio_record_editor.h"
#include "features/studio/studio_story_script_stage.h"
#include "features/studio/studio_story_workflow_panel.h"
#include "features/studio/studio_workflow_glyphs.h"
#include "features/studio/texts/studio_texts.h"
#include "features/studio/texts/studio_workflow_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/desktop_section_layout.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The tabs are appended in this order and later looked up with int(stage), so the order must match
// the enumerators' values, counted from 0. A new stage needs its place here as well as in the
// switches below.
constexpr StudioStoryStage kStages[] = {StudioStoryStage::script,
                                        StudioStoryStage::assets,
                                        StudioStoryStage::storyboard,
                                        StudioStoryStage::film};

QString stageLabel(const StudioTexts &texts, StudioStoryStage stage)
{
    switch (stage) {
    case StudioStoryStage::script:
        return texts.stageScript();
    case StudioStoryStage::assets:
        return texts.stageAssets();
    case StudioStoryStage::storyboard:
        return texts.stageStoryboard();
    case StudioStoryStage::film:
        return texts.stageFilm();
    }
    return {};
}

// The script glyph doubles as the fallback for a value outside the enumerators, so a tab gets some
// icon in that case too.
char32_t stageGlyph(StudioStoryStage stage)
{
    switch (stage) {
    case StudioStoryStage::script:
        return LucideGlyphs::kDocument;
    case StudioStoryStage::assets:
        return LucideGlyphs::kUser;
    case StudioStoryStage::storyboard:
        return LucideGlyphs::kLayoutGrid;
    case StudioStoryStage::film:
        return StudioWorkflowGlyphs::kFilm;
    }
    return LucideGlyphs::kDocument;
}

QPushButton *dialogButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("variant", u"text"_s);
    return button;
}

// Closes the dialog by popping the navigator found from it, with the value as the result. The
// value's type has to fit the showAppDialog call that opened the dialog: a bool for the discard
// question, a QString for the model choice. Without a navigator the click does nothing.
void answerDialog(QWidget *dialog, std::optional<QVariant> value)
{
    if (AppNavigator *navigator = AppNavigator::of(dialog))
        navigator->pop(std::move(value));
}

// Context and parent are separate because the dialog is built without a parent: the theme has to
// be looked up from the page that opens it, while the label belongs to the dialog.
QLabel *dialogTitle(const QString &text, QWidget *context, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setFont(ThemeScope::of(context).textTheme.titleLarge.font());
    return title;
}

// The question before unsaved timeline changes are dropped: "Keep editing" closes it with
// false, "Discard" with true.
QWidget *discardDialog(QWidget *context)
{
    const StudioTexts texts = StudioTexts::of(context);
    auto *dialog = new QWidget;
    dialog->setObjectName(u"studio-story-discard-dialog"_s);
    auto *text = new QLabel(texts.storyDiscardText(), dialog);
    text->setWordWrap(true);
    auto *keep = dialogButton(texts.storyKeepEditing(), u"studio-story-keep-editing"_s, dialog);
    auto *discard = dialogButton(texts.storyDiscard(), u"studio-story-discard"_s, dialog);
    QObject::connect(
        keep, &QPushButton::clicked, dialog, [dialog] { answerDialog(dialog, QVariant(false)); });
    QObject::connect(
        discard, &QPushButton::clicked, dialog, [dialog] { answerDialog(dialog, QVariant(true)); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(keep);
    buttons->addWidget(discard);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    column->addWidget(dialogTitle(texts.storyDiscardTitle(), context, dialog));
    column->addWidget(text);
    column->addLayout(buttons);
    dialog->setMinimumWidth(380);
    dialog->setMaximumWidth(520);
    return dialog;
}

// The story models to choose from; an option closes the dialog with its name, "Close"
// without a value.
QWidget *modelDialog(QWidget *context,
                     const QList<StudioStoryWorkspacePageState::ModelChoice> &choices)
{
    auto *dialog = new QWidget;
    dialog->setObjectName(u"studio-story-model-dialog"_s);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(4);
    column->addWidget(
        dialogTitle(studioLabel(context, &StudioWorkflowTexts::storyModelTitle), context, dialog));
    column->addSpacing(8);
    for (int i = 0; i < choices.size(); ++i) {
        auto *option =
            dialogButton(choices[i].label, u"studio-story-model-option-%1"_s.arg(i), dialog);
        option->setMinimumHeight(48);
        option->setStyleSheet(u"text-align: left;"_s);
        // The name is copied into the handler because the list is only borrowed while the dialog
        // is built, and the click comes later. The label is for display; the name is what the
        // caller gets back.
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, name = choices[i].name] {
            answerDialog(dialog, QVariant(name));
        });
        column->addWidget(option);
    }
    auto *close = dialogButton(studioLabel(context, &StudioWorkflowTexts::storyModelClose),
                               u"studio-story-model-close"_s,
                               dialog);
    // An empty answer, unlike an empty name, tells the caller that nothing was chosen.
    QObject::connect(
        close, &QPushButton::clicked, dialog, [dialog] { answerDialog(dialog, std::nullopt); });
    column->addWidget(close, 0, Qt::AlignRight);
    dialog->setMinimumWidth(320);
    dialog->setMaximumWidth(480);
    return dialog;
}

} // namespace

// Default inputs mean the system clock and the real file picker.
StudioStoryWorkspacePage::StudioStoryWorkspacePage(StudioProject project, StudioService &service)
    : StudioStoryWorkspacePage(std::move(project), service, Inputs())
{}

// The order matters: the state comes first because the buttons, tabs and script stage use it, then
// the widgets, then the dialogs and the changed() connection, then the texts, and the first load
// last. Texts and theme colours are left out of the building steps, since refreshTexts() sets them
// and can do so again.
StudioStoryWorkspacePage::StudioStoryWorkspacePage(StudioProject project,
                                                   StudioService &service,
                                                   Inputs inputs,
                                                   QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent), m_inputs(std::move(inputs))
{
    setObjectName(u"studio-story-workspace"_s);
    m_state = new StudioStoryWorkspacePageState(std::move(project), service, *m_inputs.clock, this);
    m_state->setStrings(strings(this));

    // The target is put together when the button asks for it, so a report carries the workspace as
    // it is then and not as it was at construction.
    m_report = new ContentReportButton([this] { return m_state->reportTarget(); });
    m_report->setObjectName(u"studio-story-report"_s);
    appBar()->addAction(m_report);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(u"studio-story-refresh"_s);
    m_refresh->setAutoRaise(true);
    m_refresh->setIconSize(QSize(20, 20));
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        runDetached(m_state->reload(), u"studio story reload"_s);
    });
    appBar()->addAction(m_refresh);

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(24, 16, 24, 24);
    m_column->setSpacing(16);
    m_errorCard = buildErrorCard();
    m_column->addWidget(m_errorCard);
    m_spinner = new CircularProgressIndicator;
    m_spinner->setObjectName(u"studio-story-loading"_s);
    m_column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_script = new StudioStoryScriptStage(*m_state);
    m_column->addWidget(m_script);
    m_column->addStretch(1);
    m_list = new QScrollArea;
    m_list->setObjectName(u"studio-story-content-list"_s);
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidget(content);
    // The page frame paints the surface behind the list.
    content->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    // The pull hands back the reload's task itself, whereas the toolbar and retry buttons run the
    // same reload detached.
    m_pull = new PullToRefresh(m_list, [this] { return m_state->reload(); });

    QList<QWidget *> tabs;
    for (const StudioStoryStage stage : kStages) {
        auto *tab = new DesktopSectionTab({}, false, [this, stage] {
            runDetached(m_state->selectStage(stage), u"studio story stage"_s);
        });
        tab->setObjectName(u"studio-story-stage-"_s +
                           StudioStoryWorkspacePageState::stageKey(stage));
        m_tabs.append(tab);
        tabs.append(tab);
    }
    m_sections = new DesktopSectionLayout(u"studio-story-stage-bar"_s, tabs, m_pull);
    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_sections);

    StudioStoryWorkspacePageState::Dialogs dialogs;
    dialogs.confirmDiscard = [this]() -> QCoro::Task<bool> {
        QCoro::Task<std::optional<bool>> showing = showAppDialog<bool>(this, discardDialog(this));
        const std::optional<bool> answer = co_await std::move(showing);
        // A dialog closed without an answer counts as "Keep editing", so changes are dropped only
        // on an explicit yes.
        co_return answer.value_or(false);
    };
    dialogs.chooseStoryModel = [this](QList<StudioStoryWorkspacePageState::ModelChoice> choices)
        -> QCoro::Task<std::optional<QString>> {
        QCoro::Task<std::optional<QString>> showing =
            showAppDialog<QString>(this, modelDialog(this, choices));
        co_return co_await std::move(showing);
    };
    dialogs.openFile = [this](FileDialogOptions options) {
        return m_inputs.openFile(this, std::move(options));
    };
    // Pops only while this page is the navigator's current one; otherwise the pop would take away
    // whatever lies on top of it.
    dialogs.close = [this] {
        if (AppNavigator *navigator = AppNavigator::of(this);
            navigator && navigator->isCurrent(this))
            navigator->pop();
    };
    m_state->setDialogs(std::move(dialogs));
    connect(m_state, &StudioStoryWorkspacePageState::changed, this, [this] { refresh(); });
    refreshTexts();
    // Comes last because the load can emit changed() before this call returns, and refresh() then
    // needs the widgets, the tabs and the signal connection in place.
    m_state->start();
}

StudioStoryWorkspacePage::~StudioStoryWorkspacePage()
{
    // The pointer is null until a first panel has been made. Clearing the flag before the widgets
    // go keeps a panel that reports during its own destruction from changing the state and setting
    // off a refresh of a half-destroyed page.
    if (m_panelCurrent)
        *m_panelCurrent = false;
    // The stages refer to the state, which as the first child would otherwise go first.
    delete m_sections;
}

AppRoute StudioStoryWorkspacePage::route(StudioStoryWorkspacePage *page)
{
    AppRoute route = AppRoute::page(page, u"studio-story-workspace"_s);
    QPointer<StudioStoryWorkspacePage> guarded(page);
    // The route may outlive the page, hence the guarded pointer; once the page is gone nothing is
    // left to protect and the pop is allowed.
    route.allowPop = [guarded] {
        return !guarded || guarded->state().allowsPop();
    };
    // A refused pop turns into the question about unsaved changes. If the user agrees,
    // confirmLeave() closes the page through the close callback set in the constructor.
    route.onPopRefused = [guarded] {
        if (guarded)
            runDetached(guarded->state().confirmLeave(), u"studio story leave"_s);
    };
    return route;
}

// Defined here because turning the QPointer into a plain pointer needs the full panel type, which
// the header only declares; reportButton() is here for the same reason.
StudioStoryWorkflowPanel *StudioStoryWorkspacePage::panel() const
{
    return m_panel;
}

ContentReportButton *StudioStoryWorkspacePage::reportButton() const
{
    return m_report;
}

// value() gives null for an index outside the list instead of asserting.
DesktopSectionTab *StudioStoryWorkspacePage::tab(StudioStoryStage stage) const
{
    return m_tabs.value(int(stage));
}

// Makes the card without texts, icon or colours; refreshTexts() fills those in, and refresh() sets
// the message and shows the card while the state has an error.
QWidget *StudioStoryWorkspacePage::buildErrorCard()
{
    auto *card = new QWidget;
    card->setObjectName(u"studio-story-error"_s);
    // Lets the plain widget paint the background that refreshTexts() gives it by stylesheet.
    card->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    m_errorIcon = new QLabel(card);
    row->addWidget(m_errorIcon, 0, Qt::AlignTop);
    m_errorText = new QLabel(card);
    m_errorText->setObjectName(u"studio-story-error-text"_s);
    m_errorText->setWordWrap(true);
    // The message is shown literally, so characters such as < in it aren't taken for markup.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_errorText, 1);
    m_retry = new QPushButton(card);
    m_retry->setObjectName(u"studio-story-retry"_s);
    m_retry->setProperty("variant", u"text"_s);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        runDetached(m_state->reload(), u"studio story reload"_s);
    });
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    return card;
}

// Runs once from the constructor and again through the scope follower. The state gets the new
// strings too, since it words its own error messages; an error already stored keeps its old
// wording.
void StudioStoryWorkspacePage::refreshTexts()
{
    m_state->setStrings(strings(this));
    const StudioTexts texts = StudioTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_refresh->setToolTip(texts.refreshTooltip());
    m_refresh->setAccessibleName(texts.refreshTooltip());
    m_refresh->setIcon(LucideGlyphs::icon(LucideGlyphs::kRestore, 20, theme.scheme.onSurface));
    for (const StudioStoryStage stage : kStages) {
        DesktopSectionTab *stageTab = m_tabs[int(stage)];
        stageTab->setText(stageLabel(texts, stage));
        stageTab->setAccessibleName(stageTab->text());
        stageTab->setIcon(LucideGlyphs::icon(
            stageGlyph(stage), DesktopSectionTab::kIconSize, theme.scheme.onSurfaceVariant));
    }
    m_retry->setText(strings(this).retryLabel());
    // Both rules start from the card's object name, so the name given in buildErrorCard() and the
    // one here must stay the same.
    m_errorCard->setStyleSheet(
        u"#studio-story-error { background: %1; border-radius: 12px; }"
        u" #studio-story-error QLabel { color: %2; }"_s.arg(theme.scheme.errorContainer.name(),
                                                            theme.scheme.onErrorContainer.name()));
    m_errorIcon->setPixmap(
        LucideGlyphs::icon(LucideGlyphs::kAlert, 20, theme.scheme.onErrorContainer).pixmap(20, 20));
    refresh();
}

// Copies the whole state onto the widgets each time instead of tracking what changed, so it can be
// called at any moment after construction and as often as needed.
void StudioStoryWorkspacePage::refresh()
{
    const StudioStoryWorkspacePageState &state = *m_state;
    const StudioTexts texts = StudioTexts::of(this);
    // Shortened before it is escaped: measured the other way round, "A & B" would count as "A
    // &amp; B", and the cut could fall inside the entity.
    const QString title = QFontMetrics(ThemeScope::of(this).textTheme.titleMedium.font())
                              .elidedText(state.project().title, Qt::ElideRight, 480);
    // One arg() call fills both places in a single pass, so a project title that itself contains
    // %2 stays as it is. Both texts are escaped because the title is given as markup.
    appBar()->setTitle(
        u"<div>%1</div><div style=\"font-size: small; font-weight: normal;\">%2</div>"_s.arg(
            title.toHtmlEscaped(), texts.storyWorkspaceSubtitle().toHtmlEscaped()));
    // Disabling the controls mirrors the busy checks in reload() and selectStage(), which would
    // ignore the click anyway.
    const bool busy = state.busy();
    m_report->setVisible(state.workspace().has_value());
    m_refresh->setEnabled(!busy);
    for (const StudioStoryStage stage : kStages) {
        DesktopSectionTab *stageTab = m_tabs[int(stage)];
        stageTab->setSelected(stage == state.stage());
        stageTab->setEnabled(!busy);
    }
    m_errorCard->setVisible(state.error().has_value());
    m_errorText->setText(state.error().value_or(QString()));
    m_retry->setEnabled(!busy);
    m_spinner->setVisible(state.loading());
    m_script->setVisible(!state.loading() && state.stage() == StudioStoryStage::script);
    // Asks about visibility relative to the page, which can be true before the page itself is on
    // screen; isVisible() would be false then and the first fill would be skipped.
    if (m_script->isVisibleTo(this))
        m_script->refresh();
    refreshPanel();
}

// Keeps at most one current panel, matching the state's stage. Going from assets to storyboard,
// the loading phase makes shown false and the assets panel is dropped; when loading ends, a
// storyboard panel is made. A reload passes through the same loading phase, so it also ends with a
// new panel.
void StudioStoryWorkspacePage::refreshPanel()
{
    const StudioStoryWorkspacePageState &state = *m_state;
    const bool shown = !state.loading() && state.stage() != StudioStoryStage::script;
    if (m_panel && (!shown || m_panelStage != state.stage())) {
        // Let go first: the panel may be the one whose report brought us here.
        *m_panelCurrent = false;
        m_panel->hide();
        // Deletion waits for the event loop because a callback of this panel may still be on the
        // call stack; clearing the pointer lets the code below make a successor at once.
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (!shown) {
        return;
    }
    const QString key = StudioStoryWorkspacePageState::stageKey(state.stage());
    // Same stage and still shown: the panel is kept and handed the latest project, so a busy or
    // unsaved report doesn't cost it its own state.
    if (m_panel) {
        m_panel->setProject(state.project(), key);
        return;
    }
    m_panelStage = state.stage();
    // Each panel gets a flag of its own, shared with its callbacks. Reusing one flag would bring a
    // dropped panel's callbacks back to life when the next panel sets it to true.
    m_panelCurrent = std::make_shared<bool>(true);
    // The callbacks test two things: that the state still exists, and that their panel is still
    // the current one.
    QPointer<StudioStoryWorkspacePageState> target(m_state);
    const std::shared_ptr<bool> current = m_panelCurrent;
    StudioStoryWorkflowPanelInputs inputs;
    inputs.project = state.project();
    inputs.stage = key;
    inputs.service = &m_state->workflow();
    inputs.clock = m_inputs.clock;
    inputs.openFile = m_inputs.openFile;
    inputs.onBusyChanged = [target, current](bool busy) {
        if (target && *current)
            target->setBusy(busy);
    };
    inputs.onUnsavedChanged = [target, current](bool unsaved) {
        if (target && *current)
            target->setUnsavedChanges(unsaved);
    };
    // Assets leads to storyboard and storyboard to film. Film is the last stage, so it gets no
    // onContinue, and the value computed for it isn't used.
    const StudioStoryStage next = state.stage() == StudioStoryStage::assets
                                      ? StudioStoryStage::storyboard
                                      : StudioStoryStage::film;
    if (state.stage() != StudioStoryStage::film) {
        inputs.onContinue = [target, current, next] {
            if (target && *current)
                runDetached(target->selectStage(next), u"studio story stage"_s);
        };
    }
    m_panel = new StudioStoryWorkflowPanel(std::move(inputs));
    m_panel->setObjectName(u"studio-workflow-"_s + key);
    // Placed right behind the script stage and before the stretch: with the error card at 0, the
    // spinner at 1 and the script at 2, the panel goes in at 3 and the stretch moves to 4, still
    // pushing everything up.
    m_column->insertWidget(m_column->indexOf(m_script) + 1, m_panel);
}
