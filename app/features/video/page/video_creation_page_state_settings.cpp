/*
 * Changes the model, frame model and generation parameters of the page state, and works out which
 * parameters the settings can offer. The setters alter the state inside update and then call
 * scheduleDraftSave; the const queries read the selected model's visible parameters afresh on each
 * call. durationChoices and showsAudioOption cover two parameters that advancedParameters then
 * leaves out of its list.
 */
#include "features/video/page/video_creation_page_state.h"

#include "features/video/video_json.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

void VideoCreationPageState::selectModel(const QString &modelId)
{
    const auto found = std::ranges::find_if(
        m_videoModels, [&modelId](const VideoModelInfo &model) { return model.id == modelId; });
    // An unknown id is not an error: it clears the selection and leaves the parameters an empty
    // object.
    const std::optional<VideoModelInfo> model =
        found == m_videoModels.cend() ? std::nullopt : std::optional(*found);
    update([&] {
        m_selectedModel = model;
        // The same model again resets its parameters too.
        m_parameters = model ? model->defaultParameterValues() : Json::object();
        m_error.reset();
    });
    scheduleDraftSave();
}

void VideoCreationPageState::chooseFrameModel(const QString &modelId)
{
    const auto found = std::ranges::find_if(
        m_frameModels, [&modelId](const ImageModelInfo &model) { return model.id == modelId; });
    update([&] {
        m_frameModel = found == m_frameModels.cend() ? std::nullopt : std::optional(*found);
        // Any choice, even of the same model again, discards both keyframes with their signature
        // and puts the status back to idle.
        m_firstKeyframe.reset();
        m_endKeyframe.reset();
        m_keyframeSignature.reset();
        m_keyframeStatus = u"idle"_s;
    });
    scheduleDraftSave();
}

void VideoCreationPageState::setDuration(int seconds)
{
    update([this, seconds] {
        Json parameters = m_parameters;
        parameters["duration"] = seconds;
        m_parameters = std::move(parameters);
    });
    scheduleDraftSave();
}

void VideoCreationPageState::setParameter(const QString &name, const std::optional<Json> &value)
{
    update([&] {
        Json parameters = m_parameters;
        const std::string key = name.toStdString();
        // No value removes the key altogether, rather than storing a null under it.
        if (value)
            parameters[key] = *value;
        else
            parameters.erase(key);
        m_parameters = std::move(parameters);
    });
    scheduleDraftSave();
}

QList<int> VideoCreationPageState::durationChoices() const
{
    if (!m_selectedModel)
        return {};
    const QList<VideoParameter> parameters = m_selectedModel->visibleParameters();
    const auto duration = std::ranges::find_if(
        parameters, [](const VideoParameter &parameter) { return parameter.name == u"duration"; });
    if (duration == parameters.cend())
        return {};
    QList<int> choices;
    for (const Json &value : duration->enumValues) {
        bool ok = false;
        // A text form of " 10 " is trimmed and gives 10, while "auto" fails toInt and is skipped.
        const int seconds = VideoJson::textForm(&value).trimmed().toInt(&ok);
        if (ok)
            choices.append(seconds);
    }
    return choices;
}

bool VideoCreationPageState::showsAudioOption() const
{
    return m_selectedEffectTemplate && m_selectedModel && m_selectedModel->supportsNativeAudio;
}

QList<VideoParameter> VideoCreationPageState::advancedParameters() const
{
    if (!m_selectedModel)
        return {};
    const bool audioOption = showsAudioOption();
    QList<VideoParameter> advanced;
    for (const VideoParameter &parameter : m_selectedModel->visibleParameters()) {
        // generate_audio is held back only while the separate audio option shows; without an
        // effect template it stays in this list like the other parameters.
        if (parameter.name == u"duration" || (audioOption && parameter.name == u"generate_audio"))
            continue;
        advanced.append(parameter);
    }
    return advanced;
}

QString VideoCreationPageState::parameterLabel(const QString &name,
                                               const std::optional<QString> &label)
{
    // A label that is not blank wins; the steps below derive one from the parameter name only when
    // there is none.
    if (label && !label->trimmed().isEmpty())
        return label->trimmed();
    // Splits only where a lower-case letter meets a capital: "cameraFixed" becomes "camera Fixed"
    // and ends as "Camera Fixed", and "generate_audio" ends as "Generate Audio". Capitals further
    // inside a word are kept.
    static const QRegularExpression kCamelHump(u"([a-z])([A-Z])"_s);
    QString spaced = name;
    spaced.replace(kCamelHump, u"\\1 \\2"_s);
    spaced.replace(u'_', u' ');
    QStringList words;
    for (const QString &piece : spaced.split(u' ', Qt::SkipEmptyParts))
        words.append(piece.left(1).toUpper() + piece.mid(1));
    return words.join(u' ');
}
