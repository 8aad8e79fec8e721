/*
 * Turns a draft and the edited relationship list into what the page shows. derive first indexes
 * the characters, since the later steps accept only ids found there; it then collects directed
 * edges from the script relations and the edited entries, and counts shared shots only when that
 * gave none. The focus filters the edges last, and the nodes follow from the edges that remain.
 * Values of the wrong type in the draft are skipped rather than reported.
 */
#include "features/studio/tavvi/tavvi_relationships_derivation.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include <QSet>

#include <algorithm>

namespace {

bool isCharacterRow(const Json &row)
{
    const Json &type = tavviAt(row, "assetType");
    // Only a text other than "character" excludes a row; a missing type or one such as 5 counts as
    // a character.
    return !type.is_string() || type.get_ref<const std::string &>() == "character";
}

// An id of another kind reads as missing, so the name decides.
QString characterId(const Json &row)
{
    const Json &id = tavviAt(row, "id");
    if (id.is_string() || id.is_null())
        return tavviAssetId(row);
    Json named = Json::object();
    if (const Json &name = tavviAt(row, "name"); !name.is_null())
        named["name"] = name;
    return tavviAssetId(named);
}

const Json &listAt(const Json &object, std::string_view key)
{
    // Static because a reference is returned and must outlive the call. The other result points
    // into object, so callers keep object alive while they read the list.
    static const Json kEmpty = Json::array();
    const Json &value = tavviAt(object, key);
    return value.is_array() ? value : kEmpty;
}

} // namespace

std::optional<QString> tavviRelationshipText(const Json &entry, std::string_view key)
{
    const Json &value = tavviAt(entry, key);
    if (!value.is_string())
        return std::nullopt;
    return value.get<QString>();
}

QString TavviRelationshipsDerivation::nameOf(const QString &id) const
{
    const auto found = m_index.constFind(id);
    return found == m_index.constEnd() ? id : characters->at(*found).second;
}

bool TavviRelationshipsDerivation::includes(const QString &from, const QString &to) const
{
    return !focus || from == *focus || to == *focus;
}

TavviRelationshipsDerivation
TavviRelationshipsDerivation::derive(const Json &draft,
                                     const Json &edges,
                                     const std::optional<QString> &focus,
                                     const TavviStrings &texts)
{
    TavviRelationshipsDerivation result;
    TavviGraphNames characters;
    // Each character row with its id, for the script relations.
    QList<QPair<const Json *, QString>> rows;
    for (const Json &row : listAt(draft, "characters")) {
        if (!row.is_object() || !isCharacterRow(row))
            continue;
        const QString id = characterId(row);
        const QString name = tavviRelationshipText(row, "name").value_or(QString());
        const auto found = result.m_index.constFind(id);
        if (found == result.m_index.constEnd()) {
            result.m_index.insert(id, characters.size());
            characters.append({id, name});
        } else {
            // Rows c1 "Old", c2 "Other", c1 "New" give c1 "New" at position 0 and c2 at 1. Both c1
            // rows are still appended to rows, so the relations of each are read.
            characters[*found].second = name;
        }
        rows.append({&row, id});
    }
    result.characters = std::make_shared<const TavviGraphNames>(characters);

    // A second loop, because a relation may point to a character whose row comes later; the index
    // has to be complete before isCharacter is asked. The row pointers refer into draft, which
    // stays unchanged throughout.
    for (const auto &[row, id] : std::as_const(rows)) {
        for (const Json &relation : listAt(*row, "relations")) {
            if (!relation.is_object())
                continue;
            const std::optional<QString> target = tavviRelationshipText(relation, "target");
            const std::optional<QString> label = tavviRelationshipText(relation, "label");
            if (!target || *target == id || !result.isCharacter(*target) || !label ||
                tavviTrimmed(*label).isEmpty())
                continue;
            Json copy = relation;
            // The row and the target decide the ends, whatever "from" or "to" the relation itself
            // stores.
            copy["from"] = id;
            copy["to"] = *target;
            result.scriptRelations.append(std::move(copy));
        }
    }

    const auto addDirected = [&result](const Json &item) {
        const std::optional<QString> from = tavviRelationshipText(item, "from");
        const std::optional<QString> to = tavviRelationshipText(item, "to");
        const std::optional<QString> label = tavviRelationshipText(item, "label");
        // Edited entries get their main check here: both ends must be known and differ. A blank
        // label passes, while script relations with one were dropped above.
        if (from && to && label && *from != *to && result.isCharacter(*from) &&
            result.isCharacter(*to))
            result.directed.append({true, *from, *label, *to});
    };
    for (const Json &relation : std::as_const(result.scriptRelations))
        addDirected(relation);
    if (edges.is_array()) {
        for (const Json &entry : edges) {
            if (entry.is_object())
                addDirected(entry);
        }
    }

    // Judged on the accepted edges before the focus applies: one directed edge anywhere suppresses
    // the shared shots, but entries rejected above do not.
    if (result.directed.isEmpty()) {
        QHash<QPair<QString, QString>, qsizetype> pairIndex;
        QList<qint64> counts;
        QList<QPair<QString, QString>> pairs;
        for (const Json &episode : tavviEpisodes(tavviSyncEpisodes(draft))) {
            for (const Json &shot : listAt(episode, "shots")) {
                if (!shot.is_object())
                    continue;
                QStringList ids;
                QSet<QString> seen;
                for (const Json &value : listAt(shot, "characterIds")) {
                    if (!value.is_string())
                        continue;
                    const QString id = value.get<QString>();
                    if (result.isCharacter(id) && !seen.contains(id)) {
                        seen.insert(id);
                        ids.append(id);
                    }
                }
                // QString's order compares UTF-16 code units.
                std::sort(ids.begin(), ids.end());
                // Sorted ids make each pair come out one way round, so it has one key. Shots with
                // [b, a, b] and [c, a, b] give a-b twice, a-c and b-c once; the repeated b counts
                // once per shot. pairs and counts run in parallel and keep the order of first
                // meeting, which a QHash would not.
                for (qsizetype a = 0; a < ids.size(); ++a) {
                    for (qsizetype b = a + 1; b < ids.size(); ++b) {
                        const QPair<QString, QString> pair{ids.at(a), ids.at(b)};
                        const auto found = pairIndex.constFind(pair);
                        if (found == pairIndex.constEnd()) {
                            pairIndex.insert(pair, pairs.size());
                            pairs.append(pair);
                            counts.append(1);
                        } else {
                            ++counts[*found];
                        }
                    }
                }
            }
        }
        for (qsizetype i = 0; i < pairs.size(); ++i)
            result.cooccurrence.append({false,
                                        pairs.at(i).first,
                                        texts.relationshipsSharedShots(counts.at(i)),
                                        pairs.at(i).second});
    }

    // Set before the edges are filtered, as includes reads it. An unknown focus stays unset, which
    // shows everything.
    if (focus && result.isCharacter(*focus))
        result.focus = focus;

    QList<TavviRelationshipEdge> visible;
    for (const QList<TavviRelationshipEdge> *records : {&result.directed, &result.cooccurrence}) {
        for (const TavviRelationshipEdge &record : *records) {
            if (result.includes(record.from, record.to))
                visible.append(record);
        }
    }
    if (!result.focus) {
        // Without a focus every character gets a node, also those with no edge.
        result.nodes = result.characters;
    } else {
        TavviGraphNames nodes;
        QSet<QString> placed;
        const auto place = [&](const QString &id) {
            if (placed.contains(id))
                return;
            placed.insert(id);
            nodes.append({id, result.nameOf(id)});
        };
        // Placed first, so a focus without edges still has a node. Focus b with edges a-b and b-c
        // gives the nodes b, a, c.
        place(*result.focus);
        for (const TavviRelationshipEdge &record : std::as_const(visible)) {
            place(record.from);
            place(record.to);
        }
        result.nodes = std::make_shared<const TavviGraphNames>(nodes);
    }
    result.visible = std::make_shared<const QList<TavviRelationshipEdge>>(std::move(visible));
    return result;
}
