/*
 * Makes up story records for the dev service, as pure functions that build JSON from their
 * arguments and keep no state. A story plan turns into numbered scenes, and an uploaded form turns
 * into one source material record. Missing or oddly typed input gives empty texts or an empty list
 * instead of an error, and the caller supplies the ids or their prefix.
 */
#include "dev_service/studio_story.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace StudioStoryDev {

namespace {

std::string textAt(const Json &map, const char *key)
{
    const auto found = map.is_object() ? map.find(key) : map.end();
    return map.is_object() && found != map.end() && found->is_string() ? found->get<std::string>()
                                                                       : std::string();
}

} // namespace

// Positions count from 1 and go into the ids, so the prefix "s" gives "s-1", "s-2" and so on. A
// plan that is no object, or has no "beats" array, gives an empty array.
Json scenesFromPlan(const Json &plan, const QString &idPrefix)
{
    Json scenes = Json::array();
    const auto beats = plan.is_object() ? plan.find("beats") : plan.end();
    if (!plan.is_object() || beats == plan.end() || !beats->is_array())
        return scenes;
    int position = 0;
    for (const Json &beat : *beats) {
        ++position;
        // A plain text beat is its own title and ends up with an empty summary, as textAt finds
        // nothing in a non-object.
        const std::string title =
            beat.is_string() ? beat.get<std::string>() : textAt(beat, "title");
        Json scene = Json::object();
        scene["id"] = u"%1-%2"_s.arg(idPrefix).arg(position).toStdString();
        scene["title"] = title;
        scene["slugline"] = position % 2 ? "INT. LIGHTHOUSE - NIGHT" : "EXT. SHORE - DAWN";
        scene["summary"] = textAt(beat, "summary");
        scene["actionText"] = "The scene of \"" + title + "\" unfolds.";
        scene["position"] = position;
        scenes.push_back(scene);
    }
    return scenes;
}

Json uploadedMaterial(const RecordedRequest &request, const QString &id)
{
    QString fileName;
    QByteArray content;
    QString kind = u"novel"_s;
    for (const RecordedRequest::FormPart &part : request.formParts) {
        if (part.name == u"file") {
            fileName = part.fileName;
            content = part.content;
        } else if (part.name == u"kind") {
            kind = QString::fromUtf8(part.content);
        }
    }
    // Lower case lets "Plot.PDF" count as a PDF.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const QString text = suffix == u"pdf" || suffix == u"docx"
                             ? u"The text of %1, as the service extracts it."_s.arg(fileName)
                             : QString::fromUtf8(content);
    Json material = Json::object();
    material["id"] = id.toStdString();
    material["kind"] = kind.toStdString();
    material["title"] = fileName.toStdString();
    material["textContent"] = text.toStdString();
    return material;
}

} // namespace StudioStoryDev
