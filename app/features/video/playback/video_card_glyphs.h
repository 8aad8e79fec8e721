#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QAbstractButton;
class QPainter;
class QWidget;

// Line icons of the video page's cards and players, on the 24 x 24 grid of the shared
// control icons, so they follow the theme's colours and the device pixel ratio.
namespace VideoCardGlyphs {

enum class Glyph {
    keyframes,
    done,
    picture,
    details,
    shield,
    audio,
    timeline,
    prompt,
    play,
    pause,
    download,
    settings,
    regenerate,
    preview,
    volume,
    muted,
};

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
// The glyph at size in color, muted when disabled, at widget's pixel ratio.
QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabled, const QWidget *widget);
// An icon-only button: the glyph in the theme's text colours, label as tooltip and name.
void dressIconButton(QAbstractButton *button, Glyph glyph, int size, const QString &label);

} // namespace VideoCardGlyphs
