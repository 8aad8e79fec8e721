#pragma once

#include "core/json.h"
#include "features/dev_agent/engine/development_activity.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// Turns one run's normalised agent events (the exec-mode form every driver reports in) into
// activities, holds back the last agent message as the reply, and notes whether the turn
// completed. Diagnostics from the error stream draw on the same order counter, so entries
// are numbered in arrival order.
class DevelopmentEventHandler
{
public:
    using ActivityHandler = std::function<void(const DevelopmentActivity &)>;

    explicit DevelopmentEventHandler(ActivityHandler onActivity);

    void handleEvent(const Json &event);
    // A line of the agent's error stream; blank lines are dropped.
    void handleDiagnostic(const QString &line);

    // The order of an item's event: a started event reuses or claims its id's order, a
    // completed one takes it and forgets the id; an item without a text id takes a new one.
    qint64 itemOrder(const Json &item, bool started);

    bool completed() const { return m_completed; }
    // The held message, which becomes the reply of a completed turn.
    std::optional<QString> takeHeldMessage();
    // A turn that did not complete shows its held message as an activity.
    void releaseHeldMessage();

    // A value as the activity log writes it: a text unchanged, an object as "{k: v, k: v}",
    // a list as "[a, b]".
    static QString valueText(const Json &value);

private:
    void show(DevelopmentActivity activity);
    void handleItem(const Json &item, bool started);
    void handleCommand(const Json &item, qint64 order, bool started);
    void handleTool(const Json &item, qint64 order, bool started);

    ActivityHandler m_onActivity;
    qint64 m_nextOrder = 0;
    QHash<QString, qint64> m_itemOrders;
    std::optional<DevelopmentActivity> m_held;
    bool m_completed = false;
};
