/*
 * Holds the relationship list being edited and the form, and derives the page's views from the
 * list, the draft and the focus. The constructor copies the list out of the draft; save, edit and
 * remove change that copy, and apply hands it out. Changes to the draft, list, focus or language
 * run derive before changed is emitted, so its listeners read current views.
 */
#include "features/studio/tavvi/tavvi_relationships_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"

TavviRelationshipsState::TavviRelationshipsState(Json draft,
                                                 std::function<bool()> canEdit,
                                                 TavviStrings texts,
                                                 QObject *parent)
    : QObject(parent), m_draft(std::move(draft)), m_canEdit(std::move(canEdit)), m_texts(texts)
{
    const Json &stored = tavviAt(tavviAt(m_draft, "webDetails"), "relationships");
    // A Json copy is already deep, as the text round trip would be.
    if (stored.is_array())
        m_edges = stored;
    derive();
}

void TavviRelationshipsState::setDraft(Json draft)
{
    m_draft = std::move(draft);
    derive();
    Q_EMIT changed();
}

void TavviRelationshipsState::setTexts(TavviStrings texts)
{
    // The shared-shot labels in the derived edges come from the texts, so a new language needs a
    // new derivation.
    if (texts.isChinese() == m_texts.isChinese())
        return;
    m_texts = texts;
    derive();
    Q_EMIT changed();
}

void TavviRelationshipsState::derive()
{
    m_derived = TavviRelationshipsDerivation::derive(m_draft, m_edges, m_focus, m_texts);
}

bool TavviRelationshipsState::canSave() const
{
    // Characters are checked against the current draft, so a choice can become unsavable after
    // setDraft. The limit holds for new entries only: at 200 an entry being edited can still be
    // saved, because it replaces its old self.
    return m_from && m_to && *m_from != *m_to && m_derived.isCharacter(*m_from) &&
           m_derived.isCharacter(*m_to) && !tavviTrimmed(m_label).isEmpty() &&
           (m_editingId || m_edges.size() < kEntryLimit);
}

void TavviRelationshipsState::setFocus(const QString &id)
{
    m_focus = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    derive();
    Q_EMIT changed();
}

void TavviRelationshipsState::setFrom(const QString &id)
{
    m_from = id;
    Q_EMIT formChanged();
}

void TavviRelationshipsState::setTo(const QString &id)
{
    m_to = id;
    Q_EMIT formChanged();
}

void TavviRelationshipsState::setLabel(const QString &text)
{
    if (text == m_label)
        return;
    m_label = text;
    Q_EMIT labelChanged();
}

void TavviRelationshipsState::setDescription(const QString &text)
{
    m_description = text;
}

void TavviRelationshipsState::clearForm()
{
    // from and to stay, so the next entry starts with the same two characters.
    m_editingId.reset();
    m_label.clear();
    m_description.clear();
}

bool TavviRelationshipsState::save()
{
    if (!editable() || !canSave())
        return false;
    // Compared and stored trimmed: " ally " counts as a duplicate of a stored "ally" with the same
    // ends in the same direction.
    const QString label = tavviTrimmed(m_label);
    // An entry without a text id is never the one being changed.
    for (const Json &entry : m_edges) {
        if (!entry.is_object())
            continue;
        const std::optional<QString> id = tavviRelationshipText(entry, "id");
        if (id && id == m_editingId)
            continue;
        if (tavviRelationshipText(entry, "from") == m_from &&
            tavviRelationshipText(entry, "to") == m_to &&
            tavviRelationshipText(entry, "label") == label)
            return false;
    }
    const QString id = m_editingId ? *m_editingId : tavviNewId();
    // The entries are moved out of m_edges from here on, so every refusal has to come before. An
    // edited entry loses its place and is appended at the end.
    Json kept = Json::array();
    for (Json &entry : m_edges) {
        if (!entry.is_object() || tavviRelationshipText(entry, "id") != id)
            kept.push_back(std::move(entry));
    }
    Json added = Json::object();
    added["id"] = id;
    added["from"] = *m_from;
    added["to"] = *m_to;
    added["label"] = label;
    added["desc"] = tavviTrimmed(m_description);
    kept.push_back(std::move(added));
    m_edges = std::move(kept);
    clearForm();
    derive();
    Q_EMIT formChanged();
    Q_EMIT changed();
    return true;
}

bool TavviRelationshipsState::edit(int index)
{
    if (!editable() || index < 0 || index >= int(m_edges.size()) || !m_edges[index].is_object())
        return false;
    Json &entry = m_edges[index];
    std::optional<QString> id = tavviRelationshipText(entry, "id");
    const bool given = !id;
    if (given) {
        // Given an id first, so that saving replaces the entry instead of adding a second one.
        id = tavviNewId();
        entry["id"] = *id;
    }
    m_editingId = id;
    m_from = tavviRelationshipText(entry, "from");
    m_to = tavviRelationshipText(entry, "to");
    m_label = tavviRelationshipText(entry, "label").value_or(QString());
    m_description = tavviRelationshipText(entry, "desc").value_or(QString());
    Q_EMIT formChanged();
    // Only a new id changes the list; an entry that had one leaves the derived views valid.
    if (given) {
        derive();
        Q_EMIT changed();
    }
    return true;
}

bool TavviRelationshipsState::remove(int index)
{
    if (!editable() || index < 0 || index >= int(m_edges.size()))
        return false;
    const std::optional<QString> id = tavviRelationshipText(m_edges[index], "id");
    m_edges.erase(m_edges.begin() + index);
    // Otherwise the form would keep the removed id, and saving would add the entry back as an edit
    // that skips the limit.
    if (id && id == m_editingId) {
        clearForm();
        Q_EMIT formChanged();
    }
    derive();
    Q_EMIT changed();
    return true;
}

std::optional<Json> TavviRelationshipsState::apply() const
{
    if (!editable())
        return std::nullopt;
    // A copy of the saved entries; text still in the form is not part of it.
    return m_edges;
}
