// The answer side of the chat's development service: feedback, and the media of the demo
// room's finished run (a picture and a short clip made here), which go from "scanning" to
// "ready".
#include "dev_service/chat.h"

#include "fake_service.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

constexpr char kRunArtifacts[] = "/api/chat/runs/run-demo-1/artifacts";
// Both content paths repeat the artifactId and versionId that runArtifacts() hands out, such as
// art-image and v1, so a change there has to be made here too.
constexpr char kImageContent[] =
    "/api/chat/rooms/room-demo/workspace/artifacts/art-image/versions/v1/content";
constexpr char kClipContent[] =
    "/api/chat/rooms/room-demo/workspace/artifacts/art-clip/versions/v1/content";

// The painting order gives the depth: the right-hand hill comes last and lies over the left one
// where they meet.
QByteArray mediaPicture()
{
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(0x0f, 0x76, 0x6e));
    sky.setColorAt(1, QColor(0x1e, 0x3a, 0x8a));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xfd, 0xe6, 0x8a));
    painter.drawEllipse(QPointF(480, 110), 60, 60);
    painter.setBrush(QColor(0x06, 0x4e, 0x3b));
    painter.drawPolygon(QPolygonF({{0, 400}, {220, 180}, {420, 400}}));
    painter.setBrush(QColor(0x04, 0x2f, 0x2e));
    painter.drawPolygon(QPolygonF({{260, 400}, {470, 220}, {640, 360}, {640, 400}}));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Two seconds of ffmpeg's test pattern, H.264 where the build has it, else MPEG-4.
QByteArray mediaClip()
{
    // The folder is deleted when this function returns, so the clip is read into memory in full
    // before that. An empty result stands for any failure.
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString path = folder.filePath(u"clip.mp4"_s);
    // An ffmpeg without the first encoder exits with an error, and the loop goes on to the second.
    // The "-y" option lets that run overwrite a file the first one may have left.
    for (const QString &codec : {u"libx264"_s, u"mpeg4"_s}) {
        QProcess ffmpeg;
        // The source gives 15 pictures a second for 2 seconds, so 30 frames. The yuv420p format is
        // the one players commonly decode, and faststart puts the index at the front, so that
        // playback can begin before the whole file has arrived.
        ffmpeg.start(u"ffmpeg"_s,
                     {u"-v"_s,
                      u"error"_s,
                      u"-y"_s,
                      u"-f"_s,
                      u"lavfi"_s,
                      u"-i"_s,
                      u"testsrc=size=320x180:rate=15:duration=2"_s,
                      u"-pix_fmt"_s,
                      u"yuv420p"_s,
                      u"-c:v"_s,
                      codec,
                      u"-movflags"_s,
                      u"+faststart"_s,
                      path});
        // False as well when ffmpeg cannot be started. Each codec may take up to 30 seconds; after
        // that the QProcess is destroyed at the end of the loop body, which kills a process still
        // running.
        if (ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                return file.readAll();
        }
    }
    return {};
}

// One flag sets the status, the verification and the download permission, so a record cannot be
// ready in one field and pending in another.
Json deliverable(
    const char *id, const char *name, const char *type, const char *artifact, bool ready)
{
    Json record = Json::object();
    record["deliverableId"] = id;
    record["name"] = name;
    record["mediaType"] = type;
    record["status"] = ready ? "ready" : "scanning";
    record["verification"] = ready ? "verified" : "pending";
    record["downloadAvailable"] = ready;
    record["artifactId"] = artifact;
    record["versionId"] = "v1";
    return record;
}

Json runArtifacts(bool ready)
{
    Json body = Json::object();
    body["deliverables"] = Json::array(
        {deliverable("del-image", "Launch moodboard.png", "image/png", "art-image", ready),
         deliverable("del-clip", "Teaser clip.mp4", "video/mp4", "art-clip", ready)});
    return body;
}

} // namespace

void registerChatAnswerDevService(FakeService &service)
{
    // The rating the request sent comes back; a report is always accepted.
    service.route("POST", "/api/assistant/chat/feedback", [](const RecordedRequest &request) {
        // A body that is not valid JSON does not throw; it is no object, so the answer has a null
        // rating and "reported" false.
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        Json answer = Json::object();
        const bool report = body.is_object() && body.value("action", "") == "report";
        // The key is checked first because a constant JSON object must not be indexed by a missing
        // key. A body with rating 1 gets 1 back, while one with the action "report" gets null even
        // if it has a rating.
        answer["rating"] =
            !report && body.is_object() && body.contains("rating") ? body["rating"] : Json(nullptr);
        answer["reported"] = report;
        return FakeResponse::json(answer);
    });
    // The first request sees both files as scanning and the next one sees them as ready, so the
    // client has to ask again before it can download.
    service.routeSequence(
        "GET",
        kRunArtifacts,
        {FakeResponse::json(runArtifacts(false)), FakeResponse::json(runArtifacts(true))});
    service.route("GET", kImageContent, [](const RecordedRequest &) {
        // Made on the first request, on a server thread; a function-local static is safe there.
        static const QByteArray png = mediaPicture();
        return FakeResponse::bytes(png, "image/png");
    });
    service.route("GET", kClipContent, [](const RecordedRequest &) {
        // Made once and then kept, even when it is empty: if ffmpeg fails at the first request,
        // later ones get the 503 until the program is restarted. Requests that arrive while the
        // clip is being made wait for it.
        static const QByteArray clip = mediaClip();
        if (clip.isEmpty())
            return FakeResponse::error(503, u"clip_unavailable"_s, u"ffmpeg made no clip"_s);
        return FakeResponse::bytes(clip, "video/mp4");
    });
}
