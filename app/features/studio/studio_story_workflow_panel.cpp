/*
 * Lays out one stage of a story project and keeps its widgets in step with the
 * StudioStoryWorkflowPanelState it owns. The constructor builds the error card, spinner, one stage
 * view, busy bar and continue button, then connects the state's changed() and starts the first
 * load. A changed() signal runs refreshStage(), which sets visibility, refreshes the stage view
 * and ends in refreshControls(). The scope follower runs the wider refresh(), which also renews
 * texts and icons. Clicks go the other way: button() hands its action to the state's run(), whose
 * signals bring the result back here.
 */
#include "features/studio/studio_story_workflow_panel.h"

#include "features/studio/desktop/studio_desktop_story_layout.h"
#include "features/studio/studio_assets_stage_view.h"
#include "features/studio/studio_film_stage_view.h"
#include "features/studio/studio_record_editor.h"
#include "features/studio/studio_storyboard_stage_view.h"
#include "features/studio/studio_workflow_glyphs.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The error card: the theme's error container behind the text and "Reload".
class ErrorCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Looked up at each paint, so a repaint is enough to pick up another theme.
        painter.setBrush(ThemeScope::of(this).scheme.errorContainer);
        painter.drawRoundedRect(rect(), 12, 12);
    }
};

} // namespace

StudioStoryWorkflowPanel::StudioStoryWorkflowPanel(StudioStoryWorkflowPanelInputs inputs,
                                                   QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<StudioStoryWorkflowPanelState>(std::move(inputs)))
{
    setObjectName(u"studio-workflow-panel"_s);
    // Must come before start(): a failed load already takes its message text from the context
    // widget.
    m_state->setContext(this,
                        [this](QString title,
                               Json value,
                               std::span<const StudioEditField> fields,
                               std::span<const StudioEditRows> rows) {
                            return showStudioRecordEditor(
                                this, fields, std::move(value), std::move(title), rows);
                        });
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);

    m_errorCard = new ErrorCard(this);
    m_errorCard->setObjectName(u"studio-workflow-error"_s);
    auto *errorRow = new QHBoxLayout(m_errorCard);
    errorRow->setContentsMargins(16, 12, 12, 12);
    m_errorText = new QLabel(m_errorCard);
    m_errorText->setObjectName(u"studio-workflow-error-text"_s);
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorRow->addWidget(m_errorText, 1);
    m_reload = new QPushButton(m_errorCard);
    m_reload->setObjectName(u"studio-workflow-reload"_s);
    m_reload->setProperty("variant", u"text"_s);
    connect(m_reload, &QPushButton::clicked, this, [this] {
        // Not a quiet load, so the spinner replaces the stage until the answer is in.
        runDetached(m_state->load(), u"studio workflow reload"_s);
    });
    errorRow->addWidget(m_reload);
    m_column->addWidget(m_errorCard);

    m_spinner = new CircularProgressIndicator(this);
    m_spinner->setObjectName(u"studio-workflow-loading"_s);
    m_column->addWidget(m_spinner, 0, Qt::AlignHCenter);

    // Exactly one of the three stage pointers is set here and the others stay null, which is why
    // later code tests each of them. The views get this panel while m_continue is still null, so
    // their constructors must not call refreshControls().
    if (m_state->isFilm()) {
        m_film = new StudioFilmStageView(*this, this);
        m_stageBody = m_film;
    } else if (m_state->stage() == u"storyboard") {
        m_storyboard = new StudioStoryboardStageView(*this, this);
        m_stageBody = m_storyboard;
    } else {
        m_assets = new StudioAssetsStageView(*this, this);
        m_stageBody = m_assets;
    }
    m_column->addWidget(m_stageBody);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"studio-workflow-busy"_s);
    // An empty range makes the bar run without a percentage, as the length of an action is
    // unknown.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    m_column->addWidget(m_progress);

    m_continue = new QPushButton(this);
    m_continue->setObjectName(u"studio-workflow-continue"_s);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (m_state->inputs().onContinue)
            m_state->inputs().onContinue();
    });
    m_column->addWidget(studioStoryAction(m_continue));
    m_column->addStretch(1);

    connect(
        m_state.get(), &StudioStoryWorkflowPanelState::changed, this, [this] { refreshStage(); });
    // The state begins as loading, so this first pass fills in texts and shows the spinner without
    // refreshing the stage view. start() follows the connection above so that no changed() is
    // missed.
    refresh();
    m_state->start();
}

// Members are destroyed before QWidget deletes its children, so a stage view left to the base
// class would outlive m_state.
StudioStoryWorkflowPanel::~StudioStoryWorkflowPanel()
{
    // The stage's widgets refer to the state: they go first.
    delete m_stageBody;
}

void StudioStoryWorkflowPanel::setProject(const StudioProject &project, const QString &stage)
{
    m_state->update(project, stage);
}

// The new button is also entered in m_buttons, so refreshControls() can ask enabled again after
// each change. The predicate is kept as long as the button lives and must stay callable for that
// time.
QWidget *StudioStoryWorkflowPanel::button(const QString &label,
                                          StudioStoryWorkflowPanelState::Action action,
                                          std::function<bool()> enabled,
                                          char32_t icon,
                                          const QString &key,
                                          QWidget *parent)
{
    auto *pushButton = new QPushButton(label, parent);
    pushButton->setObjectName(key);
    pushButton->setProperty("variant", u"tonal"_s);
    pushButton->setIcon(
        LucideGlyphs::icon(icon, 18, ThemeScope::of(this).scheme.onSecondaryContainer));
    connect(pushButton, &QPushButton::clicked, this, [this, action] {
        runDetached(m_state->run(action), u"studio workflow action"_s);
    });
    // Deleted buttons leave null QPointers behind. Dropping them here keeps the list from growing
    // when a stage rebuilds its sections.
    m_buttons.removeIf([](const PanelButton &entry) { return !entry.button; });
    m_buttons.append({pushButton, std::move(enabled)});
    // enabled was moved into the list, so it has to be read from the last entry.
    pushButton->setEnabled(!m_state->busy() && !m_state->refreshPending() &&
                           (!m_buttons.constLast().enabled || m_buttons.constLast().enabled()));
    return studioStoryAction(pushButton);
}

// Recomputes each state from scratch, so it can be called at any time once the constructor has
// made all controls. A button without a predicate follows only the state's busy and refreshPending
// flags.
void StudioStoryWorkflowPanel::refreshControls()
{
    const bool open = !m_state->busy() && !m_state->refreshPending();
    for (const PanelButton &entry : std::as_const(m_buttons)) {
        if (entry.button)
            entry.button->setEnabled(open && (!entry.enabled || entry.enabled()));
    }
    // Stays usable while a refresh is pending, since a successful reload is what ends that
    // condition.
    m_reload->setEnabled(!m_state->busy());
    // Unsaved timeline edits hold the user on this stage.
    m_continue->setEnabled(!m_state->busy() && !m_state->timelineDirty());
    if (m_film)
        m_film->refreshControls();
    if (m_storyboard)
        m_storyboard->refreshControls();
    if (m_assets)
        m_assets->refreshControls();
}

void StudioStoryWorkflowPanel::refresh()
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    m_reload->setText(texts.reload());
    m_continue->setText(m_state->stage() == u"assets" ? texts.continueToStoryboard()
                                                      : texts.continueToFilm());
    // A filled button: the icon takes the button's own ink, as its label does.
    m_continue->setIcon(
        LucideGlyphs::icon(StudioWorkflowGlyphs::kForward,
                           18,
                           ThemeScope::of(this).components.filledButton.foreground));
    // During a load the stage view is hidden and its data may be outdated, so it is left alone.
    // The changed() at the end of the load refreshes it.
    if (m_assets && !m_state->loading())
        m_assets->refresh(true);
    if (m_film && !m_state->loading())
        m_film->refresh(true);
    if (m_storyboard && !m_state->loading())
        m_storyboard->refresh(true);
    refreshStage();
}

void StudioStoryWorkflowPanel::refreshStage()
{
    const StudioStoryWorkflowPanelState &state = *m_state;
    m_errorCard->setVisible(state.error().has_value());
    m_errorText->setText(state.error().value_or(QString()));
    m_spinner->setVisible(state.loading());
    m_stageBody->setVisible(!state.loading());
    if (m_film && !state.loading())
        m_film->refresh();
    if (m_storyboard && !state.loading())
        m_storyboard->refresh();
    if (m_assets && !state.loading())
        m_assets->refresh();
    m_progress->setVisible(state.busy());
    // Visibility is set on the button's parent, the widget it sits in after studioStoryAction(),
    // so no empty line remains. Without an onContinue callback it stays hidden.
    m_continue->parentWidget()->setVisible(bool(state.inputs().onContinue) && !state.loading());
    // Comes last, so the enabled states also cover buttons the stage view has just created.
    refreshControls();
}
