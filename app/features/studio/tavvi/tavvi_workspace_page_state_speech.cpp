/*
 * Holds the speech settings of the page and starts speech jobs from them. The model and voice live
 * in m_models and are stored as creation settings, while the text, the open panels and the chosen
 * track live in m_media. speechEnabled() is the one gate for generating, and generateSpeech()
 * passes the trimmed values on to submit().
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"

#include "core/detached_task.h"

using namespace Qt::StringLiterals;

std::optional<TavviModel> TavviWorkspacePageState::speechModel() const
{
    if (!m_models.audioModel)
        return std::nullopt;
    for (const TavviModel &model : m_session.modelsOf(u"audio"_s)) {
        // A stored name that the session no longer offers gives no model, which also turns
        // speechEnabled() off.
        if (model.name == *m_models.audioModel)
            return model;
    }
    return std::nullopt;
}

QString TavviWorkspacePageState::speechKey() const
{
    // Episode and version are both part of the key, so opening the panel in one version leaves it
    // closed in the others.
    return u"speech:"_s + QString::number(episodeNumber()) + u':' + tavviVersionId(m_draft);
}

bool TavviWorkspacePageState::speechOpen() const
{
    return m_media.speechOpen.contains(speechKey());
}

void TavviWorkspacePageState::setSpeechOpen(bool open)
{
    // Returns early when nothing changes, so listeners get no needless signal.
    if (open == speechOpen())
        return;
    if (open)
        m_media.speechOpen.insert(speechKey());
    else
        m_media.speechOpen.remove(speechKey());
    Q_EMIT changed();
}

void TavviWorkspacePageState::chooseSpeechModel(const QString &name)
{
    if (sharedBlocked())
        return;
    m_models.audioModel = name;
    setModels();
    storeCreationSettings();
    Q_EMIT changed();
}

// Stores the voice without emitting changed(), unlike the model choice above.
void TavviWorkspacePageState::writeAudioVoice(const QString &voice)
{
    if (sharedBlocked())
        return;
    m_models.audioVoice = voice;
    storeCreationSettings();
}

void TavviWorkspacePageState::writeSpeechText(const QString &text)
{
    if (blocked())
        return;
    m_media.speechText = text;
}

bool TavviWorkspacePageState::speechEnabled() const
{
    const std::optional<TavviModel> model = speechModel();
    // Text or a voice made of spaces counts as empty. The voice matters only for models that
    // require one.
    return !blocked() && model && !shots().empty() && !tavviTrimmed(m_media.speechText).isEmpty() &&
           (!model->requiresVoice || !tavviTrimmed(m_models.audioVoice).isEmpty());
}

void TavviWorkspacePageState::generateSpeech()
{
    if (!speechEnabled())
        return;
    // The model must travel in the extra fields, because submitModel() has no branch for audio.
    // Reading speechModel() directly is possible since speechEnabled() has just found it.
    Json extra = {{"model", speechModel()->name},
                  {"audioText", tavviTrimmed(m_media.speechText)},
                  {"audioVoice", tavviTrimmed(m_models.audioVoice)}};
    runDetached(submit(u"audio"_s, std::nullopt, std::move(extra)), u"tavvi speech"_s);
}

void TavviWorkspacePageState::chooseAudioTrack(const QString &id)
{
    if (blocked())
        return;
    // The id is stored first because audioTrack() takes no argument and looks at the state. If it
    // finds no track, the id and the mix switch are cleared together, so mixing never stays on
    // without a track.
    m_media.audioTrackId = id;
    if (!audioTrack()) {
        m_media.audioTrackId.clear();
        m_media.audioMix = false;
    }
    Q_EMIT changed();
}

void TavviWorkspacePageState::setAudioMix(bool on)
{
    if (blocked() || !audioTrack())
        return;
    m_media.audioMix = on;
    Q_EMIT changed();
}
