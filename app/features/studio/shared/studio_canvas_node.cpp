/*
 * Converts a canvas node from and to JSON and derives its title and content from its data. Reading
 * settles the type and the data's "kind" together, so that both are filled in afterwards.
 */
#include "features/studio/shared/studio_canvas_node.h"

#include "features/studio/shared/studio_json.h"

using namespace Qt::StringLiterals;

StudioCanvasNode StudioCanvasNode::fromJson(const Json &json)
{
    StudioCanvasNode node;
    node.id = JsonRead::string(json, "id");
    node.data = StudioJson::map(json, "data");
    const Json *kind = JsonRead::find(node.data, "kind");
    // Copied out before "kind" is written below, because the pointer looks into the same data.
    const QString ownKind = kind ? JsonRead::toString(*kind) : QString();
    node.type = JsonRead::string(json, "type");
    if (node.type.isEmpty())
        node.type = ownKind;
    if (node.type.isEmpty())
        node.type = u"text"_s;
    // Each fills in for the other: type "image" without a kind gives kind "image", kind "video"
    // without a type gives type "video", and neither gives "text" for both. When both are given
    // and differ, both are kept.
    node.data["kind"] = ownKind.isEmpty() ? node.type : ownKind;
    const Json &position = JsonRead::object(json, "position");
    node.x = StudioJson::real(position, "x", 0);
    node.y = StudioJson::real(position, "y", 0);
    node.width = StudioJson::optionalReal(json, "width");
    node.height = StudioJson::optionalReal(json, "height");
    return node;
}

Json StudioCanvasNode::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["type"] = type;
    // The type goes out under two names, though fromJson() reads only "type".
    json["nodeType"] = type;
    Json position = Json::object();
    position["x"] = x;
    position["y"] = y;
    json["position"] = std::move(position);
    if (width)
        json["width"] = *width;
    if (height)
        json["height"] = *height;
    json["data"] = data;
    return json;
}

// A type outside the known ones is also titled "Text" when the data has no title.
QString StudioCanvasNode::title() const
{
    const QString own = JsonRead::string(data, "title");
    if (!own.isEmpty())
        return own;
    if (type == u"image")
        return u"Image"_s;
    if (type == u"video")
        return u"Video"_s;
    if (type == u"skill")
        return u"Skill"_s;
    return u"Text"_s;
}

QString StudioCanvasNode::content() const
{
    return JsonRead::string(data, "content");
}
