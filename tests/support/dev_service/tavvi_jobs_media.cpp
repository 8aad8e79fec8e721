// The development media that exercise the media page: a 10 MB video whose first full
// download drops halfway, and delivery files (subtitles, a ZIP bundle), all with byte ranges.
#include "tavvi_jobs.h"

#include "test_paths.h"

#include <QFile>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kLargeVideoSize = 10485760;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The clip grown to size with a trailing "free" box, which players skip: still the same
// playable MP4.
QByteArray padded(QByteArray clip, qsizetype size)
{
    if (clip.isEmpty() || clip.size() + 8 > size)
        return clip;
    QByteArray box(size - clip.size(), '\0');
    qToBigEndian(quint32(box.size()), box.data());
    box.replace(4, 4, "free");
    return clip + box;
}

} // namespace

FakeResponse TavviJobs::download(const QString &projectId,
                                 const QString &jobId,
                                 const QByteArray &range,
                                 bool resuming)
{
    Job *job = find(projectId, jobId);
    if (!job || job->media.isEmpty())
        return act(projectId, jobId, u"download"_s, Json::object());
    QByteArray bytes;
    QByteArray type;
    if (job->media == u"large-video") {
        if (m_largeVideo.isEmpty())
            m_largeVideo =
                padded(readAll(TestPaths::build(KESTRIN_TAVVI_VIDEO_CLIP)), kLargeVideoSize);
        bytes = m_largeVideo;
        type = "video/mp4";
    } else if (job->media == u"srt") {
        bytes = readAll(TestPaths::source(KESTRIN_TAVVI_DELIVERY_SRT));
        type = "application/x-subrip";
    } else {
        bytes = readAll(TestPaths::build(KESTRIN_TAVVI_DELIVERY_ZIP));
        type = "application/zip";
    }
    if (bytes.isEmpty())
        return FakeResponse::json({{"detail", "The development media were not built"}}, 500);
    const QByteArray validator = "\"dev-" + jobId.toLatin1() + '"';
    // Full copies stop halfway until one is resumed, so the client's own repeat of a cut
    // request is cut as well. A player's ranges are served as usual.
    if (job->media == u"large-video" && resuming)
        job->resumed = true;
    if (job->media == u"large-video" && range.isEmpty() && !job->resumed) {
        FakeResponse half = FakeResponse::droppedAfter({bytes.left(bytes.size() / 2)}, 20);
        half.contentType = type;
        half.headers.clear();
        return half.withHeader("Content-Length", QByteArray::number(bytes.size()))
            .withHeader("ETag", validator);
    }
    return FakeResponse::bytes(bytes, type).withHeader("ETag", validator).withByteRanges();
}
