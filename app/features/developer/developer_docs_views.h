#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>

class QWidget;

// Pieces both documentation screens draw.
namespace DeveloperDocsViews {

// A centred progress indicator.
QWidget *progressPane(const QString &name);
// The centred message with a filled "Retry" button below it; the button is named
// name + "-retry".
QWidget *errorPane(const QString &name, const QString &message, std::function<void()> retry);
// The icon of a documentation section: a key, a receipt or a plain document.
QIcon sectionIcon(const QString &section, const QWidget *widget, int size);
// The same in colour; sections starting with "#" are the area's glyphs: "#copy", "#check",
// "#refresh", "#plus", "#terminal", "#models", "#book", "#login", "#info".
QIcon tintedIcon(const QString &section, const QWidget *widget, int size, const QColor &color);
// A box with an arrow leaving it.
QIcon openExternalIcon(const QWidget *widget, int size);

} // namespace DeveloperDocsViews
