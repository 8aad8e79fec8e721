/*
 * Replaces the fixture's text extraction route with a handler that chooses its answer by the
 * uploaded file's name. The fixture's own answer is copied before its route is removed and serves
 * as the fallback. For each upload the handler finds the "file" part, asks answerFor for a body,
 * and delays the reply by the same time whichever answer it sends.
 */
#include "dev_service/tavvi_extraction.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kExtractionDelayMs = 2000;

// No value means the caller should send the fallback. The order of the checks matters: exact names
// come first, then the "scene" prefix whatever the suffix, then plain text by suffix.
std::optional<Json> answerFor(const QString &fileName, const QString &content)
{
    // Lower-cased so "NOTES.MD" counts as plain text; the name checks below stay case-sensitive.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const bool plain = suffix == u"txt" || suffix == u"md" || suffix == u"markdown";
    Json answer = Json::object();
    answer["sections"] = Json::object();
    if (fileName == u"cast-and-script.md") {
        const qsizetype cut = content.indexOf(u"\n---\n"_s);
        answer["kind"] = "script";
        answer["text"] = content.toStdString();
        answer["sections"]["script"] = content.left(cut).toStdString();
        // The separator is 5 characters long. With "A\n---\nB" the cut is at 1, so the script is
        // "A" and the role text starts at 6 with "B".
        answer["sections"]["role"] = content.mid(cut + 5).toStdString();
    } else if (fileName == u"outline.docx") {
        answer["kind"] = "outline";
        answer["text"] = "Outline: Mei carries the lantern from the ferry to the market.";
    } else if (fileName == u"unreadable.pdf") {
        answer["kind"] = nullptr;
        // Only white space, so the text is present but has nothing to read.
        answer["text"] = "  \n";
    } else if (fileName.startsWith(u"scene")) {
        answer["kind"] = "scene";
        answer["text"] = content.toStdString();
    } else if (plain) {
        answer["kind"] = "script";
        answer["text"] = content.toStdString();
    } else {
        return std::nullopt;
    }
    return answer;
}

} // namespace

void addTavviTextExtraction(FakeService &service, const DevServiceFixtures &fixtures)
{
    const QString path = u"/api/studio/tavvi-web/script-text"_s;
    const DevServiceRoute *route = fixtures.find(u"POST", path);
    // Without a fixture answer, files that answerFor doesn't know are refused with 422.
    const FakeResponse fallback = route && !route->responses.isEmpty()
                                      ? route->responses.constFirst()
                                      : FakeResponse::json({{"detail", "No extract"}}, 422);
    service.removeRoute("POST", path);
    service.route("POST", path, [fallback](const RecordedRequest &request) {
        QString fileName;
        QByteArray content;
        for (const RecordedRequest::FormPart &part : request.formParts) {
            if (part.name == u"file") {
                fileName = part.fileName;
                content = part.content;
            }
        }
        // An upload without a "file" part leaves the name empty, which matches no case and gets
        // the fallback.
        const std::optional<Json> answer = answerFor(fileName, QString::fromUtf8(content));
        return (answer ? FakeResponse::json(*answer) : fallback).withDelay(kExtractionDelayMs);
    });
}
