#pragma once

#include "core/json.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/scope_follower.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;
class QWidget;

// Shot groups: one storyboard shot refined into one to twelve micro-shots with shared staging
// notes, kept under "webDetails" → "shotGroups" → episode → shot id. A stored group belongs to
// its shot only while its "sourcePrompt" is still the shot's "prompt".

// The most micro-shots of a group and the longest composed prompt, in UTF-16 units.
inline constexpr int kTavviShotGroupLimit = 12;
inline constexpr int kTavviShotGroupPromptLimit = 5000;

// The group to edit for shot: a fresh copy of the stored one while it matches the prompt,
// else the default group of one micro-shot made from the prompt.
Json tavviShotGroup(const Json &document, const Json &shot);

// Composes the shot's prompt from group, stores the group under the shot and rewrites the
// shot's "prompt", both in place. Throws FormatException before any write when the group has
// no micro-shot or more than 12, or when the prompt would exceed 5000 units.
void tavviSaveShotGroup(Json &document, Json &shot, const Json &group);

// The editor of one shot group: the four staging notes and a card per micro-shot. It edits a
// private copy and closes with it ("Apply to draft"), or with none by the back control; it
// neither checks rights nor talks to the service.
class TavviShotGroupEditor : public PageScaffold
{
    Q_OBJECT

public:
    static constexpr int kFieldLimit = 1000;

    explicit TavviShotGroupEditor(Json group, QWidget *parent = nullptr);

    // Pushes the editor for group on context's navigator; completes with the edited group,
    // or none when the user left without applying.
    // Pushes the editor, wrapped by wrap when given, on context's navigator.
    static QCoro::Task<std::optional<Json>>
    open(QWidget *context, Json group, std::function<QWidget *(QWidget *page)> wrap = {});

    const Json &group() const { return m_group; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *applyButton() const { return m_apply; }

    void addShot();
    // Removes the micro-shot at index of the group's list.
    void removeShot(std::size_t index);
    void apply();

private:
    qsizetype shotCount() const;
    void rebuildShots();
    // A field for key of the map that at(m_group) returns; it writes there on every change.
    QWidget *field(const Json &map,
                   const char *key,
                   const QString &label,
                   std::function<Json &(Json &group)> at);
    void refreshTexts();

    Json m_group;
    std::shared_ptr<std::optional<Json>> m_outcome;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_staging;
    QPointer<QWidget> m_shots;
    QPushButton *m_add = nullptr;
    QPushButton *m_apply = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
