/*
 * Merges an import answer into a document: first the episodes through tavviApplyBook, then the
 * assets of each category into the scene or character list, then the relations between roles.
 * Relations come last because a role may point to one that appears later in the answer. An answer
 * with an "importRevision" is treated leniently: several conflicts are skipped and counted instead
 * of thrown. The work is done on a copy, so a failure leaves the caller's document unchanged.
 */
#include "features/studio/shared/tavvi/tavvi_import.h"

#include "core/format_exception.h"
#include "features/studio/shared/tavvi/tavvi_book.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"
#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Applies to each stored list, not to each category: roles, props and creatures share the 100
// places of "characters".
constexpr int kAssetLimit = 100;
constexpr int kNameLimit = 100;
constexpr int kDescriptionLimit = 2000;

// Processed in this order, so when the shared list fills up, roles get places before props and
// creatures.
constexpr const char *kCategories[] = {"role", "scene", "prop", "creature"};
constexpr const char *kDetailFields[] = {
    "role", "age", "aliases", "personality", "appearance", "background"};

bool validText(const Json &value, int limit)
{
    if (!value.is_string())
        return false;
    // The limit counts outer white space too, while a text of nothing but white space is refused.
    const QString text = value.get<QString>();
    return text.size() <= limit && !tavviTrimmed(text).isEmpty();
}

// The type an asset of the character list has: its "assetType", "character" when absent.
Json characterType(const Json &asset)
{
    const Json &type = tavviAt(asset, "assetType");
    return type.is_null() ? Json("character") : type;
}

// Copies the imported keys over target. An "id" or "assetType" other than the target's own is
// not taken: it would detach the asset's details, relations and jobs from it, or turn a
// character into a prop past the type check.
void copyImported(Json &target, const Json &imported, bool characters)
{
    for (auto entry = imported.begin(); entry != imported.end(); ++entry) {
        // A new target already has its generated id, so an id from the import is dropped there as
        // well.
        if (entry.key() == "id" && !tavviSame(entry.value(), tavviAt(target, "id")))
            continue;
        if (entry.key() == "assetType") {
            const Json own = characters ? characterType(target) : tavviAt(target, "assetType");
            if (!tavviSame(entry.value(), own))
                continue;
        }
        target[entry.key()] = entry.value();
    }
}

} // namespace

Json tavviApplyImport(const Json &document, const Json &answer)
{
    const Json &result = tavviAt(answer, "result");
    const Json &assets = tavviAt(result, "assets");
    // All four lists must be present, even if empty, before any merging starts.
    for (const char *category : kCategories) {
        if (!tavviAt(assets, category).is_array())
            throw FormatException(u"Invalid asset result."_s);
    }
    // The last imported episode becomes current; with no episodes in the answer, the current one
    // stays.
    Json doc = tavviApplyBook(document, tavviRows(tavviAt(result, "episodes")));
    tavviEnsureMap(tavviEnsureMap(doc, "webDetails"), "assets");
    const bool lenient = !tavviAt(answer, "importRevision").is_null();
    qint64 skipped = 0;
    QSet<QString> roleNames;

    for (const char *category : kCategories) {
        const bool scene = qstrcmp(category, "scene") == 0;
        const char *listKey = scene ? "scenes" : "characters";
        const Json type = qstrcmp(category, "role") == 0 ? Json("character") : Json(category);
        Json current = tavviRows(tavviAt(doc, listKey));
        for (const Json &imported : tavviAt(assets, category)) {
            const Json &nameValue = tavviAt(imported, "name");
            if (!validText(nameValue, kNameLimit) ||
                !validText(tavviAt(imported, "description"), kDescriptionLimit))
                throw FormatException(u"Invalid imported asset."_s);
            const QString name = nameValue.get<QString>();
            const QString key = tavviTrimmed(name);

            // Names are compared without outer white space. If none matches, index equals the size
            // and so points to the element appended below. Assets added earlier in this loop are
            // searched too, so a name repeated in one category updates a single asset.
            size_t index = 0;
            while (index < current.size() &&
                   tavviTrimmed(TavviRead::requiredText(current.at(index), "name")) != key)
                ++index;
            const bool found = index < current.size();
            // Scenes have a list of their own and cannot clash. In the shared list, a prop named
            // like an existing character is a conflict.
            if (found && !scene && !tavviSame(characterType(current.at(index)), type)) {
                if (!lenient)
                    throw FormatException(tavviFixedText(TavviFixedTexts::kAssetTypeConflict) +
                                          name);
                ++skipped;
                continue;
            }
            if (!found) {
                // Only the lenient mode stops here; otherwise the asset is appended and the size
                // check after the loop throws.
                if (lenient && current.size() >= size_t(kAssetLimit)) {
                    ++skipped;
                    continue;
                }
                Json asset = Json::object();
                asset["id"] = tavviNewId().remove(u'-');
                // Characters carry no "assetType", because characterType reads a missing one as
                // "character".
                if (!scene && type != "character")
                    asset["assetType"] = type;
                current.push_back(std::move(asset));
            }
            Json &target = current.at(index);
            copyImported(target, imported, !scene);
            // The name is kept untrimmed, as copyImported has just stored it, so the exact lookup
            // of roles below finds it.
            if (qstrcmp(category, "role") == 0)
                roleNames.insert(name);

            // Indexing creates a null entry for a new asset, which tavviMap turns into an empty
            // map. Existing details the import does not name survive, but the prompt is always
            // emptied.
            Json &stored = doc["webDetails"]["assets"][tavviAssetId(target).toStdString()];
            Json details = tavviMap(stored);
            details["description"] = tavviAt(imported, "description");
            details["prompt"] = "";
            for (const char *field : kDetailFields) {
                const auto value = imported.find(field);
                if (value != imported.end())
                    details[field] = *value;
            }
            stored = std::move(details);
        }
        // Fails in lenient mode too if the document already held more than 100, even when nothing
        // was added.
        if (current.size() > size_t(kAssetLimit))
            throw FormatException(tavviFixedText(TavviFixedTexts::kTooManyAssets));
        doc[listKey] = std::move(current);
    }

    // Roles by name: the last character of a name wins.
    QHash<QString, size_t> mapped;
    Json &characters = doc["characters"];
    for (size_t i = 0; i < characters.size(); ++i) {
        const Json &name = tavviAt(characters.at(i), "name");
        if (name.is_string() && roleNames.contains(name.get<QString>()))
            mapped.insert(name.get<QString>(), i);
    }
    for (const Json &role : tavviAt(assets, "role")) {
        const Json &relations = tavviAt(role, "relations");
        const QString name = tavviAt(role, "name").get<QString>();
        // Null relations leave the stored ones alone, whereas an empty list replaces them with
        // none.
        if (relations.is_null() || !mapped.contains(name))
            continue;
        Json kept = Json::array();
        for (const Json &relation : tavviRows(relations)) {
            const Json &target = tavviAt(relation, "target");
            const auto to =
                target.is_string() ? mapped.constFind(target.get<QString>()) : mapped.constEnd();
            if (to == mapped.constEnd()) {
                if (!lenient)
                    throw FormatException(u"Invalid imported relationship target."_s);
                ++skipped;
                continue;
            }
            Json copy = relation;
            // The answer names the other role; the document stores that role's asset id instead.
            copy["target"] = tavviAssetId(characters.at(*to));
            kept.push_back(std::move(copy));
        }
        characters.at(mapped.value(name))["relations"] = std::move(kept);
    }

    Json &webDetails = doc["webDetails"];
    webDetails["importSources"] = tavviAt(answer, "sections");
    Json record = Json::object();
    // These keys are always written, as null when the answer lacks them; the two below appear only
    // with a value.
    for (const char *key : {"requestId", "model", "upstreamRequestId"})
        record[key] = tavviAt(answer, key);
    for (const char *key : {"importRevision", "appliedVersion"}) {
        const Json &value = tavviAt(answer, key);
        if (!value.is_null())
            record[key] = value;
    }
    // Counts skipped assets and relations together: one type conflict and two unknown targets give
    // 3.
    if (lenient)
        record["skippedOnSave"] = skipped;
    webDetails["lastImport"] = std::move(record);
    return doc;
}
