#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractScrollArea;

// The scroll positions of the workspace's scrolling areas by key, kept for the life of the
// page: a rebuilt or re-keyed area comes back to where its key left it.
class TavviScrollMemory : public QObject
{
    Q_OBJECT

public:
    explicit TavviScrollMemory(QObject *parent = nullptr);

    // Remembers the vertical position of area under key from now on, and restores the one
    // kept under key once area has its range.
    void follow(QAbstractScrollArea *area, const QString &key);
    int position(const QString &key) const { return m_positions.value(key, 0); }

private:
    void restore(QAbstractScrollArea *area, const QString &key);

    QHash<QString, int> m_positions;
    QHash<QAbstractScrollArea *, QString> m_keys;
    // Raised by each restore, so that only the latest one applies.
    QHash<QAbstractScrollArea *, int> m_generations;
};
