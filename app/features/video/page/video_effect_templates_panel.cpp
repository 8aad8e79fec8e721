/*
 * Builds the panel for choosing an effect template and editing its prompt and text lines, and
 * mirrors VideoCreationPageState into it. refresh sets the selector, the loading status and the
 * name, then hands over to refreshPrompt and refreshLines. The prompt arrives through a shared
 * task: refreshPrompt starts awaitPrompt when the task changes, and awaitPrompt stores the outcome
 * and calls refresh again. m_promptKey and m_linesKey record what the editors were last filled
 * for, so that a refresh does not start them afresh while the user types.
 */
#include "features/video/page/video_effect_templates_panel.h"

#include "features/video/page/video_creation_page_keys.h"
#include "features/video/page/video_creation_page_state.h"
#include "features/video/playback/video_report_targets.h"
#include "features/video/video_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Returns the row and hands back its label and button through the two references; both are
// children of the row and go with it. The caller sets their texts and connects the button.
QWidget *retryRow(QWidget *parent, QLabel *&text, QPushButton *&retry)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    text = new QLabel(row);
    text->setWordWrap(true);
    text->setProperty("tone", u"error"_s);
    layout->addWidget(text, 1);
    retry = new QPushButton(row);
    retry->setProperty("variant", u"text"_s);
    layout->addWidget(retry);
    return row;
}

QLabel *mutedLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setProperty("tone", u"muted"_s);
    return label;
}

} // namespace

VideoEffectTemplatesPanel::VideoEffectTemplatesPanel(VideoCreationPageState &state, QWidget *parent)
    : OutlinedCard(u"video-creation-effect-templates"_s, 16, 10, parent), m_state(state)
{
    m_title = new QLabel(this);
    column()->addWidget(m_title);
    m_selector = new ModalSelectField(this);
    m_selector->setObjectName(u"video-creation-effect-template"_s);
    m_selector->setOptionsKey(VideoCreationPageKeys::selectionModal());
    column()->addWidget(m_selector);
    m_status = retryRow(this, m_statusText, m_statusRetry);
    connect(m_statusRetry, &QPushButton::clicked, this, [this] {
        runDetached(m_state.loadEffectTemplates(), u"video effect templates"_s);
    });
    column()->addWidget(m_status);
    m_name = new QLabel(this);
    m_name->setObjectName(u"video-creation-effect-name"_s);
    column()->addWidget(m_name);
    m_sample = new QPushButton(this);
    m_sample->setObjectName(u"video-creation-effect-sample"_s);
    m_sample->setProperty("variant", u"outlined"_s);
    connect(m_sample, &QPushButton::clicked, this, [this] {
        // Looked up at the click and not captured, so the sample belongs to the template selected
        // at that moment.
        if (const std::optional<VideoEffectTemplate> &effect = m_state.selectedEffectTemplate();
            effect && effect->previewUrl)
            openExternalUrl(*effect->previewUrl);
    });
    column()->addWidget(m_sample, 0, Qt::AlignLeft);

    m_promptLoading = mutedLabel(this);
    column()->addWidget(m_promptLoading);
    m_promptFailed = retryRow(this, m_promptFailedText, m_promptRetry);
    connect(m_promptRetry, &QPushButton::clicked, this, [this] { m_state.retryEffectPrompt(); });
    column()->addWidget(m_promptFailed);
    m_promptBox = new QWidget(this);
    auto *promptColumn = new QVBoxLayout(m_promptBox);
    promptColumn->setContentsMargins(0, 0, 0, 0);
    promptColumn->setSpacing(4);
    m_promptLabel = new QLabel(m_promptBox);
    promptColumn->addWidget(m_promptLabel);
    m_prompt = new QPlainTextEdit(m_promptBox);
    m_prompt->setTabChangesFocus(true);
    // The height follows the font, between four and eight lines. With a line spacing of 16 and a
    // document margin of 4, frame is 30, which gives a minimum of 94 and a maximum of 158.
    const int line = m_prompt->fontMetrics().lineSpacing();
    const int frame = 2 * int(m_prompt->document()->documentMargin()) + 22;
    m_prompt->setMinimumHeight(line * 4 + frame);
    m_prompt->setMaximumHeight(line * 8 + frame);
    m_promptLabel->setBuddy(m_prompt);
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_prompt->toPlainText();
        if (text.size() > kMaxPromptLength) {
            text.truncate(kMaxPromptLength);
            // setPlainText would emit textChanged and enter this handler again, so signals are
            // blocked while the cut text is put back. It also sends the cursor to the start, hence
            // the move to the end.
            const QSignalBlocker quiet(m_prompt);
            m_prompt->setPlainText(text);
            m_prompt->moveCursor(QTextCursor::End);
        }
        // The state receives the text after the cut, so an edit made here does not exceed
        // kMaxPromptLength.
        m_state.storeEffectPromptEdit(text);
    });
    promptColumn->addWidget(m_prompt);
    m_promptHelp = mutedLabel(m_promptBox);
    promptColumn->addWidget(m_promptHelp);
    column()->addWidget(m_promptBox);

    m_linesHint = mutedLabel(this);
    column()->addWidget(m_linesHint);
    m_linesBox = new QWidget(this);
    auto *linesColumn = new QVBoxLayout(m_linesBox);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(8);
    column()->addWidget(m_linesBox);
    refreshTexts();
}

void VideoEffectTemplatesPanel::refreshTexts()
{
    const VideoTexts texts = VideoTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setText(texts.effectTemplateLabel());
    m_title->setFont(theme.textTheme.titleMedium.font());
    m_selector->setLabel(texts.effectTemplateLabel());
    m_selector->setAccessibleName(texts.effectTemplateLabel());
    m_statusRetry->setText(strings(this).retryLabel());
    m_promptRetry->setText(strings(this).retryLabel());
    m_name->setFont(theme.textTheme.titleSmall.font());
    m_sample->setText(texts.playEffectSampleLabel());
    m_promptLoading->setText(texts.loadingPromptLabel());
    m_promptFailedText->setText(texts.promptFailedMessage());
    m_promptLabel->setText(texts.templatePromptLabel());
    m_prompt->setAccessibleName(texts.templatePromptLabel());
    m_promptHelp->setText(texts.templatePromptHelp());
    // The line fields take their labels again.
    m_linesKey.clear();
    refresh();
}

void VideoEffectTemplatesPanel::refresh()
{
    const VideoTexts texts = VideoTexts::of(this);
    const bool chinese = m_state.languageCode() == u"zh";
    const QList<VideoEffectTemplate> &effects = m_state.effectTemplates();
    const std::optional<VideoEffectTemplate> &selected = m_state.selectedEffectTemplate();
    // The selector carries the same label, so the separate title shows only while there is no
    // selector to name the panel.
    m_title->setVisible(effects.isEmpty());
    m_selector->setVisible(!effects.isEmpty());
    if (!effects.isEmpty()) {
        // The first option stands for working without a template. Its default QString id is the
        // value set below when nothing is selected, so the field then shows this option.
        QList<ModalSelectOption> options{
            ModalSelectOption::of(QString(), texts.customProductionLabel())};
        for (const VideoEffectTemplate &effect : effects)
            options.append(ModalSelectOption::of(
                effect.id, VideoCreationPageState::effectTemplateDisplayName(effect, chinese)));
        m_selector->setOptions(options);
        m_selector->setValue(QVariant::fromValue(selected ? selected->id : QString()));
        // Without a change action the field shows as disabled.
        if (m_state.effectTemplateChoiceEnabled())
            m_selector->setOnChangedAs<QString>(
                [this](const QString &id) { m_state.chooseEffectTemplateOption(id); });
        else
            m_selector->setOnChanged({});
    }
    // Failure is tested first, so the message and the retry button appear even if templates are
    // still listed.
    if (m_state.effectTemplatesFailed()) {
        m_status->show();
        m_statusText->setText(texts.templatesFailedMessage());
        m_statusText->setProperty("tone", u"error"_s);
        m_statusRetry->show();
    } else if (effects.isEmpty()) {
        m_status->show();
        m_statusText->setText(m_state.loadingEffectTemplates() ? texts.loadingTemplatesLabel()
                                                               : texts.noTemplatesLabel());
        m_statusText->setProperty("tone", u"muted"_s);
        m_statusRetry->hide();
    } else {
        m_status->hide();
    }
    // Changing a dynamic property does not restyle a widget by itself; the label is polished again
    // so that the new tone takes effect.
    m_statusText->style()->polish(m_statusText);

    m_name->setVisible(selected.has_value());
    if (selected)
        m_name->setText(VideoCreationPageState::effectTemplateDisplayName(*selected, chinese));
    m_sample->setVisible(selected && selected->previewUrl);
    refreshPrompt();
    refreshLines();
}

// For a selected template exactly one of three parts is visible: the loading label, the failure
// row with its retry button, or the editor. Without a template all three are hidden.
void VideoEffectTemplatesPanel::refreshPrompt()
{
    const std::optional<VideoEffectTemplate> &selected = m_state.selectedEffectTemplate();
    const std::optional<SharedTask<std::optional<QString>>> &pending = m_state.effectPromptFuture();
    if (!selected) {
        m_promptLoading->hide();
        m_promptFailed->hide();
        m_promptBox->hide();
        return;
    }
    if (pending != m_promptFor) {
        // Recorded, and the old outcome cleared, before the task is started. A task that is
        // already finished can bring awaitPrompt back into refresh at once, and that inner call
        // must find the task unchanged or it would start it again.
        m_promptFor = pending;
        m_loadedPrompt.reset();
        if (pending)
            runDetached(awaitPrompt(*pending), u"video effect prompt"_s);
    }
    const bool waiting = pending && !m_loadedPrompt;
    // m_loadedPrompt is an optional within an optional: unset means the task is still running, set
    // but empty means it ended without a prompt. A selected template with no task at all counts as
    // failed too.
    const bool failed = !pending || (m_loadedPrompt && !m_loadedPrompt->has_value());
    m_promptLoading->setVisible(waiting);
    m_promptFailed->setVisible(!waiting && failed);
    m_promptBox->setVisible(!waiting && !failed);
    if (waiting || failed)
        return;
    // Both levels are known to be filled here, because the waiting and failed cases have returned.
    const QString loaded = **m_loadedPrompt;
    // A new template or a new prompt starts the field afresh.
    const QString key = selected->id + u'\n' + loaded;
    if (key != m_promptKey) {
        m_promptKey = key;
        m_prompt->setObjectName(u"effect-prompt-"_s + selected->id);
        // Filling the editor must not be reported to the state as an edit by the user.
        const QSignalBlocker quiet(m_prompt);
        // An edit already held by the state wins over the loaded prompt. Since this runs only when
        // the key changes, other refreshes leave the text and the cursor alone.
        m_prompt->setPlainText(m_state.effectPrompt().value_or(loaded).left(kMaxPromptLength));
        m_prompt->moveCursor(QTextCursor::End);
    }
    m_prompt->setReadOnly(m_state.generating() || m_state.resetting());
    m_prompt->setEnabled(!m_state.generating() && !m_state.resetting());
}

// The task is taken by value, so the coroutine keeps its own handle while suspended even if
// m_promptFor is replaced.
QCoro::Task<> VideoEffectTemplatesPanel::awaitPrompt(SharedTask<std::optional<QString>> pending)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const std::optional<QString> prompt = co_await pending;
    // The panel may be gone, or another template or a retry may have put a different task in place
    // during the wait. A late prompt is then dropped instead of showing under the wrong template.
    // The guard comes first because m_promptFor is a member.
    if (!guard || !(m_promptFor == pending))
        co_return;
    m_loadedPrompt = prompt;
    refresh();
}

void VideoEffectTemplatesPanel::refreshLines()
{
    const VideoTexts texts = VideoTexts::of(this);
    const std::optional<VideoEffectTemplate> &selected = m_state.selectedEffectTemplate();
    // Without a template the limit is 0, which hides the hint and the box; the changed key below
    // then removes the old fields as well.
    const int limit = selected ? selected->textLineLimit : 0;
    m_linesHint->setVisible(limit > 0);
    m_linesBox->setVisible(limit > 0);
    const QString key = selected ? selected->id + u':' + QString::number(limit) : QString();
    // The fields are rebuilt only when the template or its limit changes, or after refreshTexts
    // has cleared the key. Rebuilding on each refresh would take the focus from a field in use.
    if (key != m_linesKey) {
        m_linesKey = key;
        // Deleting a box also deletes the label, field and error label inside it, so both lists
        // are cleared right after to leave no dangling pointers.
        for (const Line &line : m_lineParts)
            delete line.box;
        m_lineParts.clear();
        m_lines.clear();
        for (int i = 0; i < limit; ++i) {
            auto *box = new QWidget(m_linesBox);
            auto *boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 0);
            boxColumn->setSpacing(2);
            auto *label = new QLabel(texts.effectLineLabel(i + 1), box);
            auto *field = new QLineEdit(box);
            field->setObjectName(u"effect-text-%1-%2"_s.arg(selected->id).arg(i));
            field->setMaxLength(kMaxLineLength);
            field->setAccessibleName(label->text());
            label->setBuddy(field);
            field->setText(m_state.effectTextLines().value(i));
            // textEdited fires for user input only, so the setText calls in this method do not
            // write back to the state.
            connect(field, &QLineEdit::textEdited, this, [this, i](const QString &text) {
                m_state.setEffectTextLine(i, text);
            });
            auto *error = new QLabel(box);
            error->setWordWrap(true);
            error->setProperty("tone", u"error"_s);
            boxColumn->addWidget(label);
            boxColumn->addWidget(field);
            boxColumn->addWidget(error);
            m_linesBox->layout()->addWidget(box);
            box->show();
            m_lineParts.append({box, error});
            m_lines.append(field);
        }
    }
    if (limit > 0)
        m_linesHint->setText(texts.effectLinesHint(limit));
    const QStringList &lines = m_state.effectTextLines();
    for (int i = 0; i < m_lines.size(); ++i) {
        QLineEdit *field = m_lines.at(i);
        // A field with the focus is left as it is, so that typing is not disturbed; it takes over
        // the state's text at a later refresh without focus. value(i) gives an empty string for
        // rows the state has no line for.
        if (field->text() != lines.value(i) && !field->hasFocus())
            field->setText(lines.value(i));
        field->setEnabled(!m_state.generating());
        // A row beyond the stored lines has no text to check and so shows no error.
        const bool misfit =
            i < lines.size() && !VideoCreationPageState::effectTextLineFits(lines.at(i));
        m_lineParts.at(i).error->setVisible(misfit);
        m_lineParts.at(i).error->setText(misfit ? texts.effectLineFitHint() : QString());
    }
}
