#pragma once

#include "platform/scope_follower.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QPushButton;

// A row of joined, checkable segments of which one is selected. Each segment is a push button
// (Tab and Space reach it; a screen reader's press or toggle chooses as a click does). It only
// shows the selection it is given: choosing another segment emits chosen(), and the owner
// answers with setSelected(). Choosing the selected one, or any while disabled, keeps it.
class SegmentedSelector : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        QString key;
        QString label;
        // The button's accessible name when it differs from the label.
        QString accessibleName;

        bool operator==(const Segment &) const = default;
    };

    // Each segment's button is named segmentNamePrefix + key.
    explicit SegmentedSelector(QString segmentNamePrefix, QWidget *parent = nullptr);

    // Rebuilt only when the segments change.
    void setSegments(const QList<Segment> &segments);
    void setSelected(const QString &key);
    QString selected() const { return m_selected; }
    void setChoosingEnabled(bool enabled);
    // The segment's button, or none.
    QPushButton *button(const QString &key) const;

Q_SIGNALS:
    void chosen(const QString &key);

private:
    void showSelection();
    void applyTheme();

    QString m_prefix;
    QList<Segment> m_segments;
    QString m_selected;
    bool m_enabled = true;
    // Set while the selector checks a segment itself.
    bool m_showing = false;
    QHBoxLayout *m_layout = nullptr;
    QButtonGroup *m_group = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { applyTheme(); })};
};
