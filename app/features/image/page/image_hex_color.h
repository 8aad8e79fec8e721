#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Colours of the studio travel as "#" and six upper-case hexadecimal digits.
namespace ImageStudio {

// The colour of "#rrggbb" in either case; fallback for anything else or nothing.
QColor parseHexColor(const std::optional<QString> &text, const QColor &fallback);
// What the colour dialog accepts: the trimmed text in upper case when it is "#RRGGBB".
std::optional<QString> acceptedHexColor(const QString &text);
// Whether a check drawn on color should be white: the colour is dark by the usual estimate.
bool isDarkColor(const QColor &color);
// Asks for a colour in the studio's text dialog ("Custom color"), starting at initial or the
// first preset; the colour text, or none when cancelled.
QCoro::Task<std::optional<QString>> requestHexColor(QWidget *context,
                                                    std::optional<QString> initial);

} // namespace ImageStudio
