/*
 * Turns the data list of an image generation reply into image addresses, and those into Markdown,
 * so that a picture sent inline as base64 goes through the same list as a hosted one.
 */
#include "features/chat/chat_image_generation_result.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QList<QString> ChatImageGenerationResult::urlsFromData(const Json &data)
{
    QList<QString> urls;
    if (!data.is_array())
        return urls;
    for (const Json &entry : data) {
        if (!entry.is_object())
            continue;
        const QString url = JsonRead::string(entry, "url").trimmed();
        if (!url.isEmpty()) {
            urls.append(url);
            continue;
        }
        // Reached only when the trimmed url is empty, so an entry with both fields yields one
        // address, not two.
        const QString base64 = JsonRead::string(entry, "b64_json").trimmed();
        if (!base64.isEmpty())
            urls.append(u"data:image/png;base64,"_s + base64);
    }
    return urls;
}

QString ChatImageGenerationResult::markdown(const QList<QString> &urls)
{
    QStringList parts;
    for (const QString &url : urls)
        parts.append(u"![Generated image]("_s + url + u')');
    return parts.join(u"\n\n"_s);
}
