/*
 * Keeps an asset's separate detail fields and the one "description" text composed from them in
 * step. Reading lays the stored details over defaults taken from the asset; writing starts from
 * that merge, applies the changes, composes the text and then updates the asset and the document.
 * The costume check sets what a finished job recorded as its input against the present state, so a
 * later edit to a compared value makes the job's image out of date.
 */
#include "features/studio/shared/tavvi/tavvi_asset_details.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"
#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *kCharacterFields[] = {
    "role", "age", "aliases", "personality", "appearance", "background"};

struct LabelledField
{
    const char *key;
    const char16_t *label;
};

// The order here is the order of the lines in the composed description.
constexpr LabelledField kLabelledFields[] = {
    {"type", TavviFixedTexts::kLabelType},
    {"time", TavviFixedTexts::kLabelTime},
    {"weather", TavviFixedTexts::kLabelWeather},
    {"atmosphere", TavviFixedTexts::kLabelAtmosphere},
    {"category", TavviFixedTexts::kLabelCategory},
    {"material", TavviFixedTexts::kLabelMaterial},
    {"color", TavviFixedTexts::kLabelColor},
    {"size", TavviFixedTexts::kLabelSize},
    {"breed", TavviFixedTexts::kLabelBreed},
    {"personality", TavviFixedTexts::kLabelPersonality},
};

// The names of an alias text: split at the three separators, trimmed, blanks and repeats
// dropped (the first stays).
Json aliasList(const QString &text)
{
    static const QRegularExpression separators(
        u"[%1%2,]"_s.arg(tavviFixedText(TavviFixedTexts::kAliasSeparatorIdeographic),
                         tavviFixedText(TavviFixedTexts::kAliasSeparatorFullWidth)));
    // The list keeps first-seen order, and "Ann, Bo,,Ann" gives ["Ann", "Bo"].
    QStringList names;
    for (const QString &part : text.split(separators)) {
        const QString name = tavviTrimmed(part);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    Json list = Json::array();
    for (const QString &name : std::as_const(names))
        list.push_back(name);
    return list;
}

bool isCharacter(const Json &document, const Json &asset)
{
    // A missing type does not rule a character out; the id must still be found among the
    // document's characters. A type of "character" alone is not enough either.
    const Json &type = tavviAt(asset, "assetType");
    if (!type.is_null() && type != "character")
        return false;
    const QString id = tavviAssetId(asset);
    for (const Json &character : tavviRows(tavviAt(document, "characters"))) {
        if (tavviAssetId(character) == id)
            return true;
    }
    return false;
}

Json costumeSnapshot(const Json &costume)
{
    Json snapshot = Json::object();
    for (const char *key : {"id", "name", "scene", "description", "prompt"}) {
        const Json &value = tavviAt(costume, key);
        // Null is written as "", so a costume without a prompt and one with an empty prompt give
        // the same snapshot.
        snapshot[key] = value.is_null() ? Json("") : value;
    }
    return snapshot;
}

} // namespace

Json tavviAssetDetails(const Json &document, const Json &asset)
{
    Json details = Json::object();
    const Json &description = tavviAt(asset, "description");
    details["description"] = description.is_null() ? Json("") : description;
    details["prompt"] = "";
    for (const char *key : kCharacterFields) {
        const Json &value = tavviAt(asset, key);
        if (!value.is_null())
            details[key] = value;
    }
    const Json &stored =
        tavviPath(document, {"webDetails", "assets", tavviAssetId(asset).toStdString()});
    // Stored details must win over the asset's own description: after a write, that one holds the
    // composed text, and composing from it again would repeat the labelled lines with each save. A
    // stored null replaces a default too.
    if (stored.is_object()) {
        for (auto entry = stored.begin(); entry != stored.end(); ++entry)
            details[entry.key()] = entry.value();
    }
    return details;
}

void tavviSetAssetDetails(Json &document, Json &asset, const Json &changes)
{
    // A separate copy, so document stays as it was until the end of the function.
    Json details = tavviAssetDetails(document, asset);
    if (changes.is_object()) {
        for (auto entry = changes.begin(); entry != changes.end(); ++entry) {
            const bool aliasText = entry.key() == "aliases" && entry.value().is_string();
            // Each change replaces the whole value under its key. A new "costumes" list, for
            // instance, takes the place of the old one and is not merged entry by entry. Only
            // alias text is converted, to a list.
            details[entry.key()] =
                aliasText ? aliasList(entry.value().get<QString>()) : entry.value();
        }
    }
    const bool character = isCharacter(document, asset);
    // Read while asset is still sure to be valid, for use once document changes.
    const std::string id = tavviAssetId(asset).toStdString();

    const Json &activeId = tavviAt(details, "activeCostume");
    Json activeCostume;
    // A costume without an id is never the active one: no "activeCostume" names none.
    if (!activeId.is_null()) {
        for (const Json &costume : tavviRows(tavviAt(details, "costumes"))) {
            if (tavviSame(tavviAt(costume, "id"), activeId)) {
                activeCostume = costume;
                break;
            }
        }
    }

    QStringList lines;
    // The description leads, then the labelled fields, the prompt and the costume. A scene with
    // description "Old inn", time "night" and prompt "oil painting" gives three lines, the last
    // two with their labels in front.
    lines.append(TavviRead::textOr(details, "description", QString()));
    // A character's fields are left out of the text because they are written to the asset as
    // fields of their own below.
    if (!character) {
        for (const LabelledField &field : kLabelledFields) {
            const Json &value = tavviAt(details, field.key);
            if (value.is_null() || value == "")
                continue;
            lines.append(tavviFixedText(field.label) +
                         tavviFixedText(TavviFixedTexts::kFullWidthColon) +
                         TavviRead::asText(value));
        }
    }
    const QString prompt = TavviRead::textOr(details, "prompt", QString());
    if (!prompt.isEmpty())
        lines.append(tavviFixedText(TavviFixedTexts::kImagePromptLine) + prompt);
    if (activeCostume.is_object())
        lines.append(tavviFixedText(TavviFixedTexts::kCostumeLine) +
                     TavviRead::textOr(activeCostume, "description", QString()));
    // Without a description the first line would be blank, so empty lines go before the join.
    lines.removeAll(QString());

    // The asset first: it may live inside document, whose maps grow below.
    if (character) {
        for (const char *key : kCharacterFields) {
            const Json &value = tavviAt(details, key);
            // A null detail leaves the asset's earlier value in place.
            if (!value.is_null())
                asset[key] = value;
        }
    }
    asset["description"] = lines.join(u'\n');
    // details is moved from here, so this must stay after the last read of it and of references
    // into it, such as activeId.
    tavviEnsureMap(tavviEnsureMap(document, "webDetails"), "assets")[id] = std::move(details);
}

bool tavviCurrentCostume(const TavviJob &job,
                         const Json &document,
                         const Json &asset,
                         const Json &costume,
                         const std::optional<TavviJob> &imageJob)
{
    if (job.status != u"succeeded"_s || job.adoptedFrom)
        return false;
    if (!tavviSame(tavviAt(job.webCostume, "snapshot"), costumeSnapshot(costume)))
        return false;
    // The whole record is compared, composed description included, so a changed prompt or active
    // costume that rewrites that text also rules the job out.
    if (!tavviSame(job.inputCharacter, asset))
        return false;
    if (!tavviSame(tavviAt(job.inputContext, "style"), tavviAt(document, "style")) ||
        !tavviSame(tavviAt(job.inputContext, "ratio"), tavviAt(document, "ratio")))
        return false;
    // Any other stage is settled by the checks above; only a look depends on the image job as
    // well.
    if (tavviAt(job.webCostume, "stage") != "look")
        return true;
    if (!imageJob)
        return false;
    // Two links count. Look "b" with first reference "a" is current while the image job is "a",
    // and also when the image job was adopted from "b".
    return (!job.referenceJobIds.isEmpty() && job.referenceJobIds.first() == imageJob->id) ||
           imageJob->adoptedFrom == job.id;
}
