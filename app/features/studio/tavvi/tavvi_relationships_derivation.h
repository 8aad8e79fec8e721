#pragma once

#include "features/studio/tavvi/tavvi_graph_painter.h"
#include "features/studio/tavvi/tavvi_relationship_edge.h"

#include "core/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class TavviStrings;

// What the relationships page shows of a draft and the relationships being edited, derived in
// one pass whenever the draft, the edited list or the focus changes (never per keystroke).
struct TavviRelationshipsDerivation
{
    // Character id and display name in document order; a repeated id keeps its first place
    // and takes the later name.
    std::shared_ptr<const TavviGraphNames> characters = std::make_shared<TavviGraphNames>();
    // Each script relation: a copy of the stored relation with "from" and "to" set.
    QList<Json> scriptRelations;
    // Script relations first, then the valid edited entries.
    QList<TavviRelationshipEdge> directed;
    // Only when there is no directed record at all: characters sharing shots.
    QList<TavviRelationshipEdge> cooccurrence;
    // The focus when it names a character.
    std::optional<QString> focus;
    std::shared_ptr<const QList<TavviRelationshipEdge>> visible =
        std::make_shared<QList<TavviRelationshipEdge>>();
    std::shared_ptr<const TavviGraphNames> nodes = std::make_shared<TavviGraphNames>();

    bool isCharacter(const QString &id) const { return m_index.contains(id); }
    // The character's name, else the id itself.
    QString nameOf(const QString &id) const;
    // No focus, or one of the two ends is the focus.
    bool includes(const QString &from, const QString &to) const;

    static TavviRelationshipsDerivation derive(const Json &draft,
                                               const Json &edges,
                                               const std::optional<QString> &focus,
                                               const TavviStrings &texts);

private:
    QHash<QString, qsizetype> m_index;
};

// A text value of entry under key; a missing value or one of another kind is none.
std::optional<QString> tavviRelationshipText(const Json &entry, std::string_view key);
