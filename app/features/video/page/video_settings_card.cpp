/*
 * Edits the settings of a video generation, with the page state as the one source of values. Each
 * field writes the user's choice to the state through a callback, and refresh() reads the state
 * back to decide which fields show, what they hold and whether they can be changed. The card does
 * not subscribe to the state itself, so refresh() has to be called from outside after a change.
 * Text changes go through refreshTexts(), which ends in refresh(). Duration chips and parameter
 * fields are kept between refreshes and rebuilt when their list changes.
 */
#include "features/video/page/video_settings_card.h"

#include "features/video/page/video_card_header.h"
#include "features/video/page/video_creation_page_keys.h"
#include "features/video/page/video_creation_page_state.h"
#include "features/video/page/video_glyphs.h"
#include "features/video/page/video_parameter_field.h"
#include "features/video/video_json.h"
#include "features/video/video_texts.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/segmented_selector.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/modal_select_field.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

VideoSettingsCard::VideoSettingsCard(VideoCreationPageState &state, QWidget *parent)
    : OutlinedCard(u"video-creation-settings-card"_s, 16, 12, parent), m_state(state)
{
    m_header = new VideoCardHeader(VideoGlyphs::kSettings, this);
    column()->addWidget(m_header);
    m_model = createModelField(state, this);
    column()->addWidget(m_model);
    m_frameModel = new ModalSelectField(this);
    m_frameModel->setOptionsKey(VideoCreationPageKeys::selectionModal());
    m_frameModel->setOnChangedAs<QString>(
        [this](const QString &id) { m_state.chooseFrameModel(id); });
    column()->addWidget(m_frameModel);

    m_durationLabel = new QLabel(this);
    column()->addWidget(m_durationLabel);
    m_segments = new SegmentedSelector(u"video-creation-duration-"_s, this);
    connect(m_segments, &SegmentedSelector::chosen, this, [this](const QString &key) {
        // The key is the number of seconds as written by refreshDuration(), so "8" comes back as
        // 8.
        m_state.setDuration(key.toInt());
    });
    column()->addWidget(m_segments);
    m_chipBox = new QWidget(this);
    auto *wrap = new WrapLayout(8, m_chipBox);
    wrap->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(m_chipBox);

    m_audio = new ModalSelectField(this);
    m_audio->setObjectName(u"video-creation-audio"_s);
    m_audio->setOptionsKey(VideoCreationPageKeys::selectionModal());
    m_audio->setOnChangedAs<bool>([this](const bool &on) { m_state.setEffectGenerateAudio(on); });
    column()->addWidget(m_audio);
    m_audioNote = new QLabel(this);
    m_audioNote->setWordWrap(true);
    m_audioNote->setProperty("tone", u"muted"_s);
    column()->addWidget(m_audioNote);

    m_advancedToggle = new QToolButton(this);
    m_advancedToggle->setObjectName(u"video-creation-advanced"_s);
    m_advancedToggle->setCheckable(true);
    m_advancedToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advancedToggle->setArrowType(Qt::RightArrow);
    m_advancedToggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column()->addWidget(m_advancedToggle);
    m_advanced = new QWidget(this);
    m_advanced->setObjectName(u"video-creation-advanced-fields"_s);
    m_advancedColumn = new QVBoxLayout(m_advanced);
    m_advancedColumn->setContentsMargins(0, 0, 0, 0);
    m_advancedColumn->setSpacing(8);
    // Matches the toggle, which starts unchecked with its arrow pointing right.
    m_advanced->hide();
    column()->addWidget(m_advanced);
    connect(m_advancedToggle, &QToolButton::toggled, this, [this](bool open) {
        m_advancedToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_advanced->setVisible(open);
    });
    // Sets the texts and then runs refresh() as its last step, so no separate call is needed here.
    refreshTexts();
}

void VideoSettingsCard::setShowVideoModel(bool show)
{
    if (show == m_showVideoModel)
        return;
    m_showVideoModel = show;
    refresh();
}

ModalSelectField *VideoSettingsCard::createModelField(VideoCreationPageState &state,
                                                      QWidget *parent)
{
    auto *field = new ModalSelectField(parent);
    field->setOptionsKey(VideoCreationPageKeys::selectionModal());
    // The callback captures the state and not a card, so the field can sit under another parent.
    // The state must outlive the field.
    field->setOnChangedAs<QString>([&state](const QString &id) { state.selectModel(id); });
    refreshModelField(field, state);
    return field;
}

void VideoSettingsCard::refreshModelField(ModalSelectField *field, VideoCreationPageState &state)
{
    const QString label = strings(field).modelLabel();
    field->setLabel(label);
    field->setAccessibleName(label);
    QList<ModalSelectOption> options;
    for (const VideoModelInfo &model : state.videoModels())
        options.append(ModalSelectOption::of(model.id, model.label));
    field->setOptions(options);
    // Without a selected model the id is empty, the object name is just the prefix and the value
    // is an invalid QVariant, which differs from a QVariant holding an empty string.
    const QString selected = state.selectedModel() ? state.selectedModel()->id : QString();
    field->setObjectName(u"video-model-"_s + selected);
    field->setValue(state.selectedModel() ? QVariant::fromValue(selected) : QVariant());
    // The video model is locked during a generation and also during a reset; the keyframe model in
    // refresh() is locked only during a generation.
    field->setEnabled(!state.generating() && !state.resetting());
}

void VideoSettingsCard::refreshTexts()
{
    const VideoTexts texts = VideoTexts::of(this);
    m_header->setTitle(texts.videoSettingsTitle());
    m_frameModel->setLabel(texts.keyframeModelLabel());
    m_frameModel->setAccessibleName(texts.keyframeModelLabel());
    m_durationLabel->setText(texts.durationLabel());
    m_audio->setLabel(texts.audioGenerationLabel());
    m_audio->setAccessibleName(texts.audioGenerationLabel());
    m_audio->setOptions({ModalSelectOption::of(false, texts.noAudioLabel()),
                         ModalSelectOption::of(true, texts.modelAudioLabel())});
    m_audioNote->setText(texts.modelAudioNote());
    m_advancedToggle->setText(texts.advancedSettingsLabel());
    m_advancedToggle->setAccessibleName(texts.advancedSettingsLabel());
    // Chips carry their text from the time they were built. Forgetting the shown choices makes a
    // non-empty list count as changed, so the chip layout builds them again with the new texts.
    m_shownChoices = {};
    m_segments->setSegments({});
    refresh();
}

void VideoSettingsCard::refresh()
{
    const bool generating = m_state.generating();
    const bool resetting = m_state.resetting();
    m_model->setVisible(m_showVideoModel);
    if (m_showVideoModel)
        refreshModelField(m_model, m_state);

    // An effect template takes the keyframe model out of the card, as does an empty list of
    // models. The field then keeps its last options and value while hidden.
    const bool frameShown = !m_state.selectedEffectTemplate() && !m_state.frameModels().isEmpty();
    m_frameModel->setVisible(frameShown);
    if (frameShown) {
        QList<ModalSelectOption> options;
        for (const ImageModelInfo &model : m_state.frameModels())
            options.append(ModalSelectOption::of(model.id, model.label));
        m_frameModel->setOptions(options);
        const QString selected = m_state.frameModel() ? m_state.frameModel()->id : QString();
        m_frameModel->setObjectName(u"frame-model-"_s + selected);
        m_frameModel->setValue(m_state.frameModel() ? QVariant::fromValue(selected) : QVariant());
        m_frameModel->setEnabled(!generating);
    }

    refreshDuration();

    const bool audio = m_state.showsAudioOption();
    m_audio->setVisible(audio);
    m_audioNote->setVisible(audio);
    // The value is set even while the field is hidden, so it is current when the option shows
    // again.
    m_audio->setValue(QVariant::fromValue(m_state.effectGenerateAudio()));
    m_audio->setEnabled(!generating && !resetting);

    refreshParameters();
}

// Fills one of two views of the same choices: segments with the video model field, chips without
// it. The segments are handed over on every refresh, while the chips are real buttons and are kept
// as long as the list of choices stays the same.
void VideoSettingsCard::refreshDuration()
{
    const QList<int> choices = m_state.durationChoices();
    const int current = m_state.durationSeconds();
    const bool shown = !choices.isEmpty();
    const AppStrings &table = strings(this);
    m_durationLabel->setVisible(shown);
    m_segments->setVisible(shown && m_showVideoModel);
    m_chipBox->setVisible(shown && !m_showVideoModel);
    if (m_showVideoModel) {
        QList<SegmentedSelector::Segment> segments;
        for (int seconds : choices)
            segments.append({QString::number(seconds), table.secondsLabel(seconds), {}});
        m_segments->setSegments(segments);
        // A duration outside the choices selects nothing: with choices 4 and 8 and a current value
        // of 6, an empty key is passed.
        m_segments->setSelected(choices.contains(current) ? QString::number(current) : QString());
        m_segments->setChoosingEnabled(!m_state.generating());
        return;
    }
    // Keeping the buttons while the choices are unchanged preserves keyboard focus, and a refresh
    // during a chip's own signal does not delete the chip that is sending it.
    if (choices != m_shownChoices) {
        m_shownChoices = choices;
        qDeleteAll(m_chips);
        m_chips.clear();
        for (int seconds : choices) {
            auto *chip = new QPushButton(table.secondsLabel(seconds), m_chipBox);
            chip->setObjectName(u"video-creation-duration-chip-"_s + QString::number(seconds));
            chip->setProperty("variant", u"outlined"_s);
            chip->setCheckable(true);
            // Unchecking the chosen chip sets it again: the state shows it chosen once more.
            connect(chip, &QPushButton::toggled, this, [this, seconds] {
                m_state.setDuration(seconds);
            });
            m_chipBox->layout()->addWidget(chip);
            // A child added to a parent that is already visible stays hidden until it is shown.
            chip->show();
            m_chips.append(chip);
        }
    }
    const bool enabled = !m_state.generating() && !m_state.resetting();
    for (int i = 0; i < m_chips.size(); ++i) {
        QPushButton *chip = m_chips.at(i);
        // Without the blocker, setChecked() would run the toggled handler. When the duration goes
        // from 4 to 8, unchecking the chip for 4 would call setDuration(4) and write the old value
        // back.
        const QSignalBlocker quiet(chip);
        chip->setChecked(choices.at(i) == current);
        chip->setEnabled(enabled);
    }
}

void VideoSettingsCard::refreshParameters()
{
    const QList<VideoParameter> parameters = m_state.advancedParameters();
    const QString modelId = m_state.selectedModel() ? m_state.selectedModel()->id : QString();
    QStringList keys;
    // The model id is part of each key, so two models that both have a parameter named "seed"
    // still get separate fields, each built from its own description.
    for (const VideoParameter &parameter : parameters)
        keys.append(modelId + u':' + parameter.name);
    m_advancedToggle->setVisible(!parameters.isEmpty());
    // The toggle keeps its checked state while a model has no advanced parameters, so an open
    // section opens again with the next model that has some.
    m_advanced->setVisible(!parameters.isEmpty() && m_advancedToggle->isChecked());
    // Fields are left alone while the keys match, so a refresh does not replace an editor in use.
    // The stored value is read only when a field is built.
    if (keys != m_parameterKeys) {
        m_parameterKeys = keys;
        qDeleteAll(m_parameters);
        m_parameters.clear();
        for (int i = 0; i < parameters.size(); ++i) {
            const VideoParameter &parameter = parameters.at(i);
            const Json *stored =
                VideoJson::find(m_state.parameters(), parameter.name.toStdString());
            // The value is copied, so the field holds no pointer into the state's parameters. A
            // parameter that is not stored arrives as nullopt.
            const std::optional<Json> value = stored ? std::optional(*stored) : std::nullopt;
            // The callback outlives this function and its local parameter list, so it captures a
            // copy of the name.
            const QString name = parameter.name;
            auto *field = new VideoParameterField(
                parameter,
                value,
                [this, name](const std::optional<Json> &changed) {
                    m_state.setParameter(name, changed);
                },
                m_advanced);
            field->setObjectName(keys.at(i));
            m_advancedColumn->addWidget(field);
            field->show();
            m_parameters.append(field);
        }
    }
    // Applies to kept fields as well as new ones, because generation can start or end without the
    // keys changing.
    for (VideoParameterField *field : m_parameters)
        field->setFieldEnabled(!m_state.generating());
}
