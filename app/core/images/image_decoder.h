#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes a cached entry by what its bytes are, never by a name: URLs that differ only in
// their extension share one entry, so "logo.png" may hold an SVG.
namespace ImageDecoder {

// An XML text whose document element is <svg>.
bool looksLikeSvg(const QByteArray &bytes);

// The picture at its full size. Throws ImageCacheException, naming label, when the bytes
// hold none.
QImage decode(const QByteArray &bytes, const QString &label);
QImage decodeFile(const QString &path, const QString &label);

} // namespace ImageDecoder
