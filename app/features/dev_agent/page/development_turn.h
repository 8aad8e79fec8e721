#pragma once

#include "core/app_clock.h"
#include "core/json.h"
#include "features/dev_agent/engine/development_access.h"
#include "features/dev_agent/engine/development_activity.h"
#include "features/dev_agent/engine/development_attachment.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One message of a chat and the run that answers it. Owned by its chat and shared with the
// run loop that executes it.
class DevelopmentTurn
{
public:
    // Attachment index (among all of the turn's attachments) to PNG bytes.
    using Previews = QMap<int, QByteArray>;

    struct Restored
    {
        std::optional<QStringList> attachmentNames;
        std::optional<QString> combinedTask;
        std::optional<Previews> imagePreviews;
        qint64 restoredSeconds = 0;
    };

    // Limits of what one turn keeps of its activity, in UTF-16 code units.
    static constexpr qsizetype kTitleLimit = 4000;
    static constexpr qsizetype kDetailsLimit = 8000;
    static constexpr qsizetype kActivityTextLimit = 48000;
    static constexpr qsizetype kActivityCountLimit = 100;

    // Without names the attachments' own are taken; without previews they are made from the
    // image attachments.
    DevelopmentTurn(QString task,
                    QList<DevelopmentAttachment> attachments,
                    DevelopmentAccess access,
                    std::optional<QString> model,
                    std::optional<QString> orgId,
                    AppClock &clock);
    DevelopmentTurn(QString task,
                    QList<DevelopmentAttachment> attachments,
                    DevelopmentAccess access,
                    std::optional<QString> model,
                    std::optional<QString> orgId,
                    AppClock &clock,
                    Restored restored);

    QString task;
    std::optional<QString> combinedTask;
    QList<DevelopmentAttachment> attachments;
    QStringList attachmentNames;
    std::optional<Previews> imagePreviews;
    std::optional<QString> model;
    DevelopmentAccess access = DevelopmentAccess::workspaceWrite;
    std::optional<QString> orgId;
    qint64 restoredSeconds = 0;
    bool done = false;
    bool interrupted = false;
    bool steered = false;
    QString reply;
    std::optional<QString> gatewayModel;
    bool expanded = false;
    bool activityTrimmed = false;

    const QMap<qint64, DevelopmentActivity> &activities() const { return m_activities; }
    // Stores one activity under its order, replacing an entry with that order, and keeps the
    // turn within the limits above (oldest orders go first).
    void record(const DevelopmentActivity &activity);

    void startStopwatch();
    void stopStopwatch();
    bool stopwatchRunning() const { return m_startedAt.has_value(); }
    // Restored seconds plus the whole seconds this page ran it.
    qint64 elapsedSeconds() const;

    // The turn object of a history file, its texts copied now.
    Json toHistory() const;
    // A finished turn from its history object; throws FormatException for a wrong type or a
    // missing required key.
    static std::shared_ptr<DevelopmentTurn> fromHistory(const Json &object, AppClock &clock);

private:
    static qsizetype lengthOf(const DevelopmentActivity &activity);

    AppClock *m_clock;
    QMap<qint64, DevelopmentActivity> m_activities;
    // Titles and details of m_activities together, kept as they change.
    qsizetype m_activityLength = 0;
    std::optional<AppClock::TimePoint> m_startedAt;
    AppClock::TimePoint::duration m_ran{};
};
