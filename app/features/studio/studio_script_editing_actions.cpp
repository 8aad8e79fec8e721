/*
 * Lays out an error line, a wrapping row of five action buttons and a thin progress bar, and
 * repaints them from a state object that it owns. A click hands the button's action to the state's
 * run as a detached task. The state reports back by its changed signal, which leads to refresh, so
 * the widget keeps no busy flag or error of its own. Texts and icons are set in refreshTexts,
 * which the scope follower calls too and which ends in refresh.
 */
#include "features/studio/studio_script_editing_actions.h"

#include "features/studio/studio_workflow_glyphs.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/wrap_layout.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr char32_t kArticle = LucideGlyphs::kDocument;
constexpr char32_t kMovie = StudioWorkflowGlyphs::kFilm;
constexpr char32_t kSparkles = 58386;
constexpr char32_t kRefresh = StudioWorkflowGlyphs::kSync;

} // namespace

StudioScriptEditingActions::StudioScriptEditingActions(StudioScriptEditingActionsInputs inputs,
                                                       QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<StudioScriptEditingActionsState>(std::move(inputs)))
{
    setObjectName(u"studio-script-actions"_s);
    // Set before the first button exists, because the state opens its dialogs over this widget and
    // takes the language of its texts from it.
    m_state->setContext(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_error = new QLabel(this);
    m_error->setObjectName(u"studio-script-actions-error"_s);
    m_error->setProperty("tone", u"error"_s);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_error);

    m_row = new QWidget(this);
    auto *row = new WrapLayout(8, m_row);
    row->setContentsMargins(0, 0, 0, 0);
    // The actions capture the state and not the widget; it is created once and keeps its address
    // as long as the widget lives.
    StudioScriptEditingActionsState &state = *m_state;
    m_editPlan = addButton(u"studio-script-edit-plan"_s, StudioWorkflowGlyphs::kEdit, [&state] {
        return state.editPlan();
    });
    m_editFull = addButton(
        u"studio-script-edit-full"_s, kArticle, [&state] { return state.editFullStory(); });
    m_editScenes =
        addButton(u"studio-script-edit-scenes"_s, kMovie, [&state] { return state.editScenes(); });
    m_revise = addButton(
        u"studio-script-revise-scene"_s, kSparkles, [&state] { return state.editScenes(true); });
    m_direction = addButton(
        u"studio-script-new-direction"_s, kRefresh, [&state] { return state.generateDirection(); });
    column->addWidget(m_row);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"studio-script-actions-busy"_s);
    // An equal minimum and maximum make Qt show a moving bar without a percentage, as the length
    // of an action is unknown.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    column->addWidget(m_progress);
    column->addStretch(1);

    connect(m_state.get(), &StudioScriptEditingActionsState::changed, this, [this] { refresh(); });
    // Comes last because it uses all five buttons, the error line and the bar.
    refreshTexts();
}

StudioScriptEditingActions::~StudioScriptEditingActions() = default;

void StudioScriptEditingActions::update(std::optional<QString> baseCandidateId,
                                        std::optional<QString> model)
{
    m_state->update(std::move(baseCandidateId), std::move(model));
}

QPushButton *StudioScriptEditingActions::addButton(const QString &key,
                                                   char32_t icon,
                                                   StudioScriptEditingActionsState::Action action)
{
    auto *button = new QPushButton(m_row);
    button->setObjectName(key);
    button->setProperty("variant", u"outlined"_s);
    // The code point stays on the button because the icon is drawn in a fixed colour and must be
    // drawn again when the theme changes; refreshTexts reads it back as a uint.
    button->setProperty("glyph", QVariant::fromValue(uint(icon)));
    // The action is kept in the connection and copied into run on each click, so the button can be
    // used again.
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        runDetached(m_state->run(action), u"studio script action"_s);
    });
    m_row->layout()->addWidget(button);
    return button;
}

void StudioScriptEditingActions::refreshTexts()
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    const QColor color = ThemeScope::of(this).scheme.primary;
    const auto label = [&color](QPushButton *button, const QString &text) {
        button->setText(text);
        button->setIcon(
            LucideGlyphs::icon(char32_t(button->property("glyph").toUInt()), 18, color));
    };
    label(m_editPlan, texts.scriptEditPlan());
    label(m_editFull, texts.scriptEditFull());
    label(m_editScenes, texts.scriptEditScenes());
    label(m_revise, texts.scriptReviseWithAi());
    label(m_direction, texts.scriptNewDirection());
    refresh();
}

void StudioScriptEditingActions::refresh()
{
    const StudioScriptEditingActionsState &state = *m_state;
    m_error->setText(state.error().value_or(QString()));
    m_error->setVisible(state.error().has_value());
    // All five lock together, since run would drop a second action without telling the user.
    for (QPushButton *button : {m_editPlan, m_editFull, m_editScenes, m_revise, m_direction})
        button->setEnabled(!state.busy());
    m_direction->setVisible(state.inputs().baseCandidateId.has_value());
    m_progress->setVisible(state.busy());
}
