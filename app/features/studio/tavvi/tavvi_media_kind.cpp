/*
 * Sorts job kinds into the four ways of showing a result and derives the local file name from that
 * choice. Images and general documents take their extension from the result's "mime" member, while
 * video, audio and subtitles have fixed names.
 */
#include "features/studio/tavvi/tavvi_media_kind.h"

#include "core/json_value_read.h"

using namespace Qt::StringLiterals;

namespace {

QString resultMime(const TavviJob &job)
{
    return JsonValueRead::text(JsonValueRead::member(job.result, "mime"));
}

} // namespace

TavviMediaKind tavviMediaKind(const QString &jobKind)
{
    if (jobKind == u"image")
        return TavviMediaKind::image;
    if (jobKind == u"video" || jobKind == u"export")
        return TavviMediaKind::video;
    if (jobKind == u"audio")
        return TavviMediaKind::audio;
    return TavviMediaKind::document;
}

QString tavviMediaExtension(const QString &mime)
{
    static constexpr struct
    {
        QStringView mime;
        QStringView extension;
    } kExtensions[] = {
        {u"image/jpeg", u"jpg"},
        {u"image/webp", u"webp"},
        {u"application/zip", u"zip"},
        {u"application/json", u"json"},
        {u"text/plain", u"srt"},
        {u"application/x-subrip", u"srt"},
    };
    // The whole type is compared exactly, so a type with parameters after it does not match its
    // entry.
    for (const auto &entry : kExtensions) {
        if (mime == entry.mime)
            return entry.extension.toString();
    }
    return u"png"_s;
}

// An image job with type image/webp gives "reference.webp"; an image job with no type gives
// "reference.png".
QString tavviMediaFileName(const TavviJob &job)
{
    switch (tavviMediaKind(job.kind)) {
    case TavviMediaKind::image:
        return u"reference."_s + tavviMediaExtension(resultMime(job));
    case TavviMediaKind::video:
        return u"video.mp4"_s;
    case TavviMediaKind::audio:
        return u"speech.mp3"_s;
    case TavviMediaKind::document:
        break;
    }
    // Subtitles count as documents in tavviMediaKind(), so they are singled out before the type
    // decides.
    if (job.kind == u"subtitles")
        return u"delivery.srt"_s;
    return u"delivery."_s + tavviMediaExtension(resultMime(job));
}
