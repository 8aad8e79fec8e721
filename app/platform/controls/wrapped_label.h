#pragma once

#include <QString>

class QLabel;

// A label named name that wraps its text; tone "muted" or "error" picks the style sheet's
// colour. Plain text always: dialogs show server messages and figures in it, which must never
// read as markup.
QLabel *wrappedLabel(const QString &name, const QString &tone = {});
