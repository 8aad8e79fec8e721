#pragma once

#include "features/studio/tavvi/tavvi_character_tools_state.h"

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class ModalSelectField;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TavviCollapsibleSection;
class TavviCostumeCandidate;
class TavviKeyedField;
class TavviStrings;

// The character tools in a character's card: "Costumes & character looks" with the costume
// select, its fields, the reference and look candidates and the delete button, and "Character
// voice" with the speech model, the voice fields and the character's auditions. Both sections
// start closed and are remembered open per asset id. The block is given new inputs on every
// workspace rebuild and updates its controls in place.
class TavviCharacterTools : public QWidget
{
    Q_OBJECT

public:
    // A block of its own state, or one over a state that the workspace keeps for the character.
    explicit TavviCharacterTools(TavviCharacterToolsInputs inputs, QWidget *parent = nullptr);
    explicit TavviCharacterTools(std::shared_ptr<TavviCharacterToolsState> state,
                                 QWidget *parent = nullptr);

    void setInputs(TavviCharacterToolsInputs inputs);
    TavviCharacterToolsState *state() const { return m_state.get(); }
    // The reference candidates, then the look candidates, in job order.
    QList<TavviCostumeCandidate *> candidates() const;
    TavviCollapsibleSection *costumeSection() const { return m_costumes; }
    TavviCollapsibleSection *voiceSection() const { return m_voice; }

private:
    using Candidates = QList<QPointer<TavviCostumeCandidate>>;

    void buildCostumes();
    void buildVoice();
    void refresh();
    void refreshCostumes(const TavviStrings &texts);
    void refreshVoice(const TavviStrings &texts);
    void syncCandidates(QVBoxLayout *column,
                        Candidates &cards,
                        const QList<TavviJob> &jobs,
                        bool reference);
    void syncAuditions(const TavviStrings &texts);
    QString fieldIdentity(const QString &key) const;
    QCoro::Task<> removeCostume();

    std::shared_ptr<TavviCharacterToolsState> m_state;
    TavviCollapsibleSection *m_costumes = nullptr;
    ModalSelectField *m_picker = nullptr;
    QPushButton *m_add = nullptr;
    QWidget *m_costumeBody = nullptr;
    QList<TavviKeyedField *> m_costumeFields;
    QPushButton *m_generateReference = nullptr;
    QVBoxLayout *m_referenceColumn = nullptr;
    QLabel *m_referenceNote = nullptr;
    QPushButton *m_generateLook = nullptr;
    QVBoxLayout *m_lookColumn = nullptr;
    QPushButton *m_delete = nullptr;
    Candidates m_referenceCards;
    Candidates m_lookCards;

    TavviCollapsibleSection *m_voice = nullptr;
    QLabel *m_voiceNotice = nullptr;
    QWidget *m_voiceForm = nullptr;
    ModalSelectField *m_speechModel = nullptr;
    TavviKeyedField *m_voiceId = nullptr;
    TavviKeyedField *m_voiceText = nullptr;
    QLabel *m_storyboardNote = nullptr;
    QPushButton *m_generateVoice = nullptr;
    QLabel *m_billingNote = nullptr;
    QVBoxLayout *m_auditionColumn = nullptr;
    QHash<QString, QPointer<QWidget>> m_auditionRows;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
