#include "features/studio/tavvi/tavvi_shot_groups.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include "core/format_exception.h"

#include <QStringList>

#include <array>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The key of a shot's group: its id as text, whether stored as a number or a text.
std::string shotKey(const Json &shot)
{
    const Json &id = tavviAt(shot, "id");
    if (id.is_number_integer())
        return tavviKey(id.get<qint64>());
    return JsonRead::toString(id).toStdString();
}

std::string episodeKey(const Json &document)
{
    return tavviKey(tavviCurrentEpisode(document));
}

QString text(const Json &map, std::string_view key)
{
    return JsonRead::string(map, key);
}

Json defaultGroup(const Json &shot)
{
    const QString prompt = text(shot, "prompt");
    const QString framing = text(shot, "framing");
    const Json micro = {
        {"id", "1"},
        {"desc", prompt},
        {"dialogue", ""},
        {"shotType",
         framing.isEmpty() ? tavviFixedText(TavviFixedTexts::kGroupDefaultFraming) : framing},
        {"cameraPos", tavviFixedText(TavviFixedTexts::kGroupDefaultCameraPosition)},
        {"cameraMove", tavviFixedText(TavviFixedTexts::kGroupDefaultCameraMove)},
    };
    return {{"sourcePrompt", prompt},
            {"blocking", ""},
            {"space", ""},
            {"axis", ""},
            {"movement", ""},
            {"shots", Json::array({micro})}};
}

QString composePrompt(const Json &shot, const Json &group, const Json &micros)
{
    const QString colon = tavviFixedText(TavviFixedTexts::kFullWidthColon);
    QStringList lines{text(shot, "name")};
    const std::array<std::pair<const char *, const char16_t *>, 4> notes{{
        {"blocking", TavviFixedTexts::kGroupBlocking},
        {"space", TavviFixedTexts::kGroupSpace},
        {"axis", TavviFixedTexts::kGroupAxis},
        {"movement", TavviFixedTexts::kGroupMovement},
    }};
    for (const auto &[key, label] : notes) {
        const QString value = tavviTrimmed(text(group, key));
        if (!value.isEmpty())
            lines.append(tavviFixedText(label) + colon + value);
    }
    int number = 0;
    for (const Json &micro : micros) {
        QStringList parts;
        for (const char *key : {"shotType", "cameraPos", "cameraMove", "desc"}) {
            const QString value = text(micro, key);
            if (!value.isEmpty())
                parts.append(value);
        }
        QString line = tavviFixedText(TavviFixedTexts::kGroupShotWord) + QString::number(++number) +
                       colon + parts.join(tavviFixedText(TavviFixedTexts::kGroupComma));
        const QString dialogue = text(micro, "dialogue");
        if (!dialogue.isEmpty())
            line += tavviFixedText(TavviFixedTexts::kGroupDialogueLine) + dialogue;
        lines.append(line);
    }
    return lines.join(u'\n');
}

} // namespace

Json tavviShotGroup(const Json &document, const Json &shot)
{
    const Json &stored =
        tavviPath(document, {"webDetails", "shotGroups", episodeKey(document), shotKey(shot)});
    const Json &source = tavviAt(stored, "sourcePrompt");
    const Json &prompt = tavviAt(shot, "prompt");
    if (source.is_string() && prompt.is_string() && source == prompt)
        return tavviCopy(stored);
    return defaultGroup(shot);
}

void tavviSaveShotGroup(Json &document, Json &shot, const Json &group)
{
    const Json micros = tavviRows(tavviAt(group, "shots"));
    if (micros.empty() || micros.size() > kTavviShotGroupLimit)
        throw FormatException(tavviFixedText(TavviFixedTexts::kGroupShotCount));
    const QString prompt = composePrompt(shot, group, micros);
    if (prompt.size() > kTavviShotGroupPromptLimit)
        throw FormatException(tavviFixedText(TavviFixedTexts::kGroupPromptTooLong));

    Json stored = tavviCopy(tavviMap(group));
    stored["sourcePrompt"] = prompt;
    // The shot may live inside document: it is written before the document's maps grow.
    shot["prompt"] = prompt;
    Json &details = tavviEnsureMap(document, "webDetails");
    Json &groups = tavviEnsureMap(details, "shotGroups");
    Json &episode = tavviEnsureMap(groups, episodeKey(document));
    episode[shotKey(shot)] = std::move(stored);
}
