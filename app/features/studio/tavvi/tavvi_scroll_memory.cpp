/*
 * Records the vertical scroll value of each followed area under its current key and puts it back
 * when an area gets a key. follow() connects an area once; later keys only change the entry that
 * its handler looks up. An empty key pauses recording while restore() is at work.
 */
#include "features/studio/tavvi/tavvi_scroll_memory.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>

TavviScrollMemory::TavviScrollMemory(QObject *parent) : QObject(parent)
{}

void TavviScrollMemory::follow(QAbstractScrollArea *area, const QString &key)
{
    if (!area)
        return;
    const bool known = m_keys.contains(area);
    if (known && m_keys.value(area) == key)
        return;
    m_keys.insert(area, key);
    if (!known) {
        QScrollBar *bar = area->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this, area](int value) {
            const QString current = m_keys.value(area);
            if (!current.isEmpty())
                m_positions.insert(current, value);
        });
        // The hashes use plain addresses, so a new area at a reused address would otherwise pass
        // for a known one and never be connected.
        connect(area, &QObject::destroyed, this, [this, area] {
            m_keys.remove(area);
            m_generations.remove(area);
        });
    }
    restore(area, key);
}

void TavviScrollMemory::restore(QAbstractScrollArea *area, const QString &key)
{
    const int wanted = m_positions.value(key, 0);
    // The range comes with the next layout: the key is kept, the stored value applied then.
    m_keys.insert(area, QString());
    // The bar clamps to its present range: a stored 600 in a range of 0 to 0 gives 0. The empty
    // key keeps that 0 from replacing the 600.
    area->verticalScrollBar()->setValue(wanted);
    const int generation = ++m_generations[area];
    QPointer<QAbstractScrollArea> guarded(area);
    QTimer::singleShot(0, this, [this, guarded, key, wanted, generation] {
        if (!guarded || m_generations.value(guarded) != generation)
            return;
        // Applied before the key returns, so a value clamped here is not recorded either.
        guarded->verticalScrollBar()->setValue(wanted);
        m_keys.insert(guarded, key);
    });
}
