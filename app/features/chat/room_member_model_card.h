#pragma once

#include "platform/desktop/modal_select_option.h"
#include "platform/scope_follower.h"

#include "core/json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class ModalSelectField;

// One agent member of an agent room on the room controls page: its name and, in team rooms,
// the select that changes its model, or else a row naming its model.
class RoomMemberModelCard : public QWidget
{
    Q_OBJECT

public:
    using OnModelChosen = std::function<void(const QString &logicalModelId)>;

    // What the card shows, worked out from the member and the page's room controls.
    struct Content
    {
        QString title;
        // Team rooms: the model select.
        bool showsSelect = false;
        // "Model" in the card's language.
        QString label;
        std::optional<QString> value;
        QList<ModalSelectOption> options;
        bool selectEnabled = false;
        // Other rooms: a row of its own under the card's title, titled with the member's
        // name, its subtitle the model's name, else its id, else "—".
        QString rowTitle;
        QString subtitle;
    };

    // roomControls is the room with "modelOptions" and "turns"; busyParticipants the members
    // with a run that is queued, running or being cancelled; pageBusy true while the page
    // saves a change. chinese picks the language of the card's own texts.
    static Content contentFor(const Json &member,
                              const Json &roomControls,
                              const QSet<QString> &busyParticipants,
                              bool pageBusy,
                              bool chinese);
    // The participants of the runs of every turn that are queued, running or being cancelled.
    static QSet<QString> busyParticipantsOf(const Json &roomControls);

    explicit RoomMemberModelCard(QWidget *parent = nullptr);

    void setContent(const Content &content, OnModelChosen onModelChosen);
    const Content &content() const { return m_content; }
    ModalSelectField *select() const { return m_select; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    Content m_content;
    QLabel *m_title = nullptr;
    QWidget *m_row = nullptr;
    QLabel *m_rowTitle = nullptr;
    QLabel *m_subtitle = nullptr;
    ModalSelectField *m_select = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { applyTheme(); })};
};
