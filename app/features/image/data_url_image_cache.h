#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace ImageStudio {

// Inline images of the studio decoded once per address and kept while memory allows, so a
// view that is rebuilt or repainted never decodes a reference of many megabytes again.
class DataUrlImageCache
{
public:
    DataUrlImageCache() = delete;

    // Whether url is an inline image the cache decodes: "data:" with a comma after its
    // first character.
    static bool isInline(const QString &url);
    // The picture of an inline url: the strict Base64 after the first comma, whatever the
    // media type says. A null image when the text or the bytes are no image.
    static QImage image(const QString &url);
    // Decodes done since the start, for tests and benchmarks.
    static int decodeCount();
    static void clear();
};

} // namespace ImageStudio
