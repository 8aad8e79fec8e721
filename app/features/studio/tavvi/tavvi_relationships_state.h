#pragma once

#include "features/studio/tavvi/tavvi_relationships_derivation.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/json.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The relationships page's state: a private deep copy of the draft's relationship list (taken
// once), the form, the focus and the derived views. Every edit asks canEdit first and does
// nothing when it says no.
class TavviRelationshipsState : public QObject
{
    Q_OBJECT

public:
    // The most entries a new relationship may join.
    static constexpr int kEntryLimit = 200;

    TavviRelationshipsState(Json draft,
                            std::function<bool()> canEdit,
                            TavviStrings texts,
                            QObject *parent = nullptr);

    // The workspace's draft changed; the edited list stays as it is.
    void setDraft(Json draft);
    void setTexts(TavviStrings texts);

    const Json &draft() const { return m_draft; }
    const Json &edges() const { return m_edges; }
    const TavviRelationshipsDerivation &derived() const { return m_derived; }
    const TavviStrings &texts() const { return m_texts; }
    bool editable() const { return m_canEdit && m_canEdit(); }

    const std::optional<QString> &from() const { return m_from; }
    const std::optional<QString> &to() const { return m_to; }
    const std::optional<QString> &editingId() const { return m_editingId; }
    const QString &label() const { return m_label; }
    const QString &description() const { return m_description; }
    bool canSave() const;

    // The focus select: empty is none.
    void setFocus(const QString &id);
    void setFrom(const QString &id);
    void setTo(const QString &id);
    // The form's texts as typed; nothing is derived again.
    void setLabel(const QString &text);
    void setDescription(const QString &text);

    // Each returns whether it did anything.
    bool save();
    bool edit(int index);
    bool remove(int index);
    // The whole edited list, none when editing is not allowed now.
    std::optional<Json> apply() const;

Q_SIGNALS:
    // The derived views or the edited list changed.
    void changed();
    // The selects or the texts were set by an action, not by typing.
    void formChanged();
    // Typing changed the label, so the save button may change.
    void labelChanged();

private:
    void derive();
    void clearForm();

    Json m_draft;
    std::function<bool()> m_canEdit;
    TavviStrings m_texts;
    Json m_edges = Json::array();
    std::optional<QString> m_from;
    std::optional<QString> m_to;
    std::optional<QString> m_editingId;
    std::optional<QString> m_focus;
    QString m_label;
    QString m_description;
    TavviRelationshipsDerivation m_derived;
};
