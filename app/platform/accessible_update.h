#pragma once

#include <QAccessible>
#include <QString>

#include <functional>

class QObject;
class QWidget;

// Where a view changes what assistive technology is told about a widget by itself (a live
// line whose text no edit changed). Qt passes such changes on only while a screen reader
// listens, so tests watch them here instead, offscreen included.
namespace AccessibleUpdate {

using Observer = std::function<void(QObject *object, QAccessible::Event type)>;

// Names widget, which Qt announces as one name change. A label so named no longer announces
// its own text changes, so name it before setting its text.
void setName(QWidget *widget, const QString &name);
// Replaces the observer; an empty one removes it.
void setObserver(Observer observer);

} // namespace AccessibleUpdate
