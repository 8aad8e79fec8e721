#pragma once

#include <QString>

#include <functional>

class OutlinedCard;
class QObject;
class QLabel;
class QScrollArea;
class QWidget;
class QToolButton;
struct VantleAppTheme;

// Small pieces the workspace page and its stage cards share.

// A wrapping plain-text label, named key when one is given.
QLabel *tavviPlainLabel(const QString &key = {});
// A label as a button's text: "&" is shown, not taken as a mnemonic.
QString tavviButtonText(QString label);
// The outlined card of a deck section, headed by title.
OutlinedCard *
tavviSectionCard(const QString &key, const QString &title, const VantleAppTheme &theme);
// Runs apply once the current event is done: a select closes its menu before the change it
// makes rebuilds the card that holds it.
void tavviAfterChoice(QObject *context, std::function<void()> apply);
// Puts content in scroll, frameless and resizing with it, with the page's surface showing
// through both in either theme.
void tavviScrollContent(QScrollArea *scroll, QWidget *content);
// The heading of an expandable section, named key: checked and pointing down while open.
QToolButton *tavviSectionToggle(const QString &key, const QString &title, bool open);
