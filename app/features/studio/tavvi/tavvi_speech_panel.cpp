/*
 * Lays out the speech section from the workspace state: a toggle, and below it, when the state
 * says the section is open, the settings. Controls write their values straight to the state, and
 * the panel keeps no copy of them. What is shown is decided once during construction, so a new
 * model, track or open state appears when the panel is built again. Only the generate button
 * follows later changes, through the state's changed signal. The state is held by reference and
 * must outlive the panel.
 */
#include "features/studio/tavvi/tavvi_speech_panel.h"

#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/desktop/modal_select_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both limits go to TavviField as its maxLength: this one for the voice id, the next for the text
// to speak.
constexpr int kVoiceLimit = 128;
constexpr int kSpeechLimit = 3000;

} // namespace

TavviSpeechPanel::TavviSpeechPanel(TavviWorkspacePageState &state,
                                   QWidget *context,
                                   QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"tavvi-speech"_s);
    const TavviStrings texts = TavviStrings::of(context);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);

    const bool open = state.speechOpen();
    // The signal is connected after the toggle has been made with its open state, so setting that
    // state up does not write it back.
    QToolButton *toggle = tavviSectionToggle(state.speechKey(), texts.speechTitle(), open);
    TavviWorkspacePageState *owner = &state;
    // Expanding only records the new value in the state; this handler adds no rows itself.
    connect(toggle, &QToolButton::toggled, this, [owner](bool expanded) {
        owner->setSpeechOpen(expanded);
    });
    rows->addWidget(toggle, 0, Qt::AlignLeft);
    if (open)
        addSettings(context);
}

// Adds the rows from top to bottom to the layout the constructor installed. The cast holds only
// because that layout is a QVBoxLayout, so it must be set before this call.
void TavviSpeechPanel::addSettings(QWidget *context)
{
    const TavviStrings texts = TavviStrings::of(context);
    const VantleAppTheme &theme = ThemeScope::of(context);
    auto *rows = static_cast<QVBoxLayout *>(layout());
    TavviWorkspacePageState *owner = &m_state;
    const bool blocked = m_state.blocked();

    const QList<TavviModel> models = m_state.session().modelsOf(u"audio"_s);
    // Without an audio model a notice takes the place of the model, voice, text and generate rows.
    // The track choice below is still added, since it does not depend on a model.
    if (models.isEmpty()) {
        QLabel *none = tavviPlainLabel(u"tavvi-speech-none"_s);
        none->setText(texts.speechNoModel());
        rows->addWidget(none);
    } else {
        auto *model = new ModalSelectField;
        model->setObjectName(u"tavvi-speech-model"_s);
        model->setLabel(texts.speechModel());
        QList<ModalSelectOption> options;
        for (const TavviModel &entry : models)
            options.append(ModalSelectOption::of(entry.name, entry.displayName));
        model->setOptions(options);
        const std::optional<QString> &chosen = m_state.modelSettings().audioModel;
        // No chosen model is passed as an invalid QVariant, which differs from an empty name.
        model->setValue(chosen ? QVariant(*chosen) : QVariant());
        // The model and the voice use the shared lock, while the track and the mix switch below
        // use the plain blocked state.
        model->setEnabled(!m_state.sharedBlocked());
        model->setOnChangedAs<QString>([owner](const QString &name) {
            // The inner closure holds its own copy of the name, so it stays valid after the
            // control's callback has returned.
            tavviAfterChoice(owner, [owner, name] { owner->chooseSpeechModel(name); });
        });
        rows->addWidget(model);

        const QString episode = QString::number(m_state.episodeNumber());
        const std::optional<TavviModel> speech = m_state.speechModel();
        // The voice field needs a model that the state resolves and that asks for a voice; with
        // none resolved it is left out.
        if (speech && speech->requiresVoice) {
            auto *voice = new TavviField(
                m_state, texts.speechVoice(), {.maxLength = kVoiceLimit, .shared = true});
            voice->setObjectName(u"tavvi-speech-voice"_s);
            // The key names the episode, so episode 3 binds as "speech-voice:3" and shares no key
            // with episode 4.
            voice->bind(u"speech-voice:"_s + episode,
                        m_state.modelSettings().audioVoice,
                        [owner](const QString &text) { owner->writeAudioVoice(text); });
            rows->addWidget(voice);
        }
        auto *text =
            new TavviField(m_state, texts.speechText(), {.lines = 3, .maxLength = kSpeechLimit});
        text->setObjectName(u"tavvi-speech-text"_s);
        // The key also holds the draft's version id: episode 3 with id "v7" gives
        // "speech-text:3:v7". Another version of the same episode therefore binds under another
        // key.
        text->bind(u"speech-text:"_s + episode + u':' + tavviVersionId(m_state.draft()),
                   m_state.media().speechText,
                   [owner](const QString &typed) { owner->writeSpeechText(typed); });
        rows->addWidget(text);

        m_generate = new QPushButton(tavviButtonText(texts.speechGenerate()));
        m_generate->setObjectName(u"tavvi-generate-speech"_s);
        m_generate->setProperty("variant", u"outlined"_s);
        m_generate->setAccessibleName(texts.speechGenerate());
        m_generate->setEnabled(m_state.speechEnabled());
        connect(m_generate, &QPushButton::clicked, this, [owner] { owner->generateSpeech(); });
        rows->addWidget(m_generate, 0, Qt::AlignLeft);
        // The rule reads the typed text, which changes the state without a rebuild.
        connect(&m_state, &TavviWorkspacePageState::changed, this, [this] {
            // m_generate is set before this connection is made, so it is never null here. With the
            // panel as context object, the connection ends when the panel is destroyed.
            m_generate->setEnabled(m_state.speechEnabled());
        });
    }

    auto *track = new ModalSelectField;
    track->setObjectName(u"tavvi-audio-track"_s);
    track->setLabel(texts.speechTrack());
    // The first option has an empty id and means keeping the original sound. Choosing it goes
    // through chooseAudioTrack() like a real track, with that empty id.
    QList<ModalSelectOption> tracks{ModalSelectOption::of(QString(), texts.speechKeepOriginal())};
    for (const TavviJob &job : m_state.audioTracks())
        tracks.append(ModalSelectOption::of(job.id, job.model + u" · "_s + job.created));
    track->setOptions(tracks);
    track->setValue(m_state.media().audioTrackId);
    track->setEnabled(!blocked);
    track->setOnChangedAs<QString>([owner](const QString &id) {
        tavviAfterChoice(owner, [owner, id] { owner->chooseAudioTrack(id); });
    });
    rows->addWidget(track);

    // Preview, mix switch and note belong to a chosen track; without one the section ends here.
    const std::optional<TavviJob> chosen = m_state.audioTrack();
    if (!chosen)
        return;
    auto *preview = new QPushButton(tavviButtonText(texts.speechPreview()));
    preview->setObjectName(u"tavvi-speech-preview"_s);
    preview->setProperty("variant", u"text"_s);
    preview->setAccessibleName(texts.speechPreview());
    // The handler needs a copy of the job, because the optional it comes from is gone when this
    // method returns.
    const TavviJob job = *chosen;
    connect(preview, &QPushButton::clicked, this, [owner, job] {
        runDetached(owner->preview(job), u"tavvi speech preview"_s);
    });
    rows->addWidget(preview, 0, Qt::AlignLeft);

    auto *mix = new QCheckBox(tavviButtonText(texts.speechMix()));
    mix->setObjectName(u"tavvi-audio-mix"_s);
    // Set before the signal is connected, so showing the stored value does not call setAudioMix().
    mix->setChecked(m_state.media().audioMix);
    mix->setEnabled(!blocked);
    connect(mix, &QCheckBox::toggled, this, [owner](bool on) { owner->setAudioMix(on); });
    rows->addWidget(mix);

    QLabel *note = tavviPlainLabel(u"tavvi-speech-note"_s);
    note->setText(texts.speechNote());
    note->setFont(theme.textTheme.bodySmall.font());
    rows->addWidget(note);
}
