#pragma once

#include <QString>

class OutlinedCard;
class QLabel;
struct VantleAppTheme;

// Small pieces the workspace page and its stage cards share.

// A wrapping plain-text label, named key when one is given.
QLabel *tavviPlainLabel(const QString &key = {});
// A label as a button's text: "&" is shown, not taken as a mnemonic.
QString tavviButtonText(QString label);
// The outlined card of a deck section, headed by title.
OutlinedCard *
tavviSectionCard(const QString &key, const QString &title, const VantleAppTheme &theme);
