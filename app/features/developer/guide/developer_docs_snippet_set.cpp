/*
 * Composes the guide's six example texts from one key, one address and one model.
 * buildDeveloperDocsSnippets first settles the model, the trimmed address and the vision note,
 * then joins each example from its lines, quoting the model's name and the key for the language
 * around them. curlBody and endpointPath both branch on the model's type and have to stay in step.
 * forTab picks a finished text and computes nothing.
 */
#include "features/developer/guide/developer_docs_snippet_set.h"

#include "features/developer/guide/developer_docs_snippet_quoting.h"

#include <QStringList>

using namespace Qt::StringLiterals;
using namespace DeveloperDocsSnippetQuoting;

namespace {

// The leading line break lets the note follow directly on the last line of the cURL command.
const QString kVisionNote = u"\n# Vision input: use image_url with HTTPS image URLs or data URLs."
                            "\n# Example prompt: Describe this image"_s;

QString curlBody(const DeveloperDocsGuideModel &model)
{
    // Escapes for JSON only; the caller quotes the finished body for the shell.
    const QString name = u"\"model\":\""_s + jsonString(model.name) + u'"';
    if (model.type == u"image")
        return u"{"_s + name + u",\"prompt\":\"A cinematic city at dawn\"}"_s;
    if (model.type == u"video")
        return u"{"_s + name + u",\"prompt\":\"A product reveal shot\"}"_s;
    return u"{"_s + name + u",\"messages\":[{\"role\":\"user\",\"content\":\"Hello\"}]}"_s;
}

QString endpointPath(const QString &type)
{
    // The branches mirror those of curlBody: a type added to one needs its counterpart in the
    // other, or path and body no longer match. Any other type is treated as chat.
    if (type == u"image")
        return u"/api/v1/images/generations"_s;
    if (type == u"video")
        return u"/api/v1/videos/generations"_s;
    return u"/api/v1/chat/completions"_s;
}

} // namespace

// Returns a reference into this set, so the set must outlive its use.
const QString &DeveloperDocsSnippetSet::forTab(const QString &tabId) const
{
    if (tabId == u"python")
        return python;
    if (tabId == u"node")
        return node;
    if (tabId == u"qoder")
        return qoder;
    if (tabId == u"trae")
        return trae;
    if (tabId == u"codeBuddy")
        return codeBuddy;
    return curl;
}

QString trimTrailingSlash(const QString &text)
{
    QString trimmed = text.trimmed();
    // A loop, because several slashes may follow: "host//" gives "host". One left over would
    // double the slash when "/api/v1" is appended.
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed;
}

DeveloperDocsSnippetSet buildDeveloperDocsSnippets(
    const QString &key, const QString &baseUrl, const std::optional<DeveloperDocsGuideModel> &model)
{
    const DeveloperDocsGuideModel chosen = model.value_or(DeveloperDocsGuideModel::fallback());
    const QString base = trimTrailingSlash(baseUrl);
    const QString apiBase = base + u"/api/v1"_s;
    // Without vision the note is empty and cURL gains nothing, while the Python and Node examples
    // still end in a line break. With it, those two show a blank line before the note.
    const QString note = chosen.supportsVision() ? kVisionNote : QString();
    // A line break in the name would otherwise end its comment or settings line and put the rest
    // on a line of its own.
    const QString modelLine = oneLine(chosen.name);

    DeveloperDocsSnippetSet set;
    // The body is quoted twice, and the order matters: curlBody escapes for JSON, then the shell
    // quoting covers the whole. The name it's passes through JSON unchanged and becomes it'\''s in
    // the command. The key stands between double quotes and so needs the other shell quoting.
    set.curl =
        QStringList{
            u"curl "_s + base + endpointPath(chosen.type) + u" \\"_s,
            u"  -H \"Authorization: Bearer "_s + shellDoubleQuoted(key) + u"\" \\"_s,
            u"  -H \"Content-Type: application/json\" \\"_s,
            u"  -d '"_s + shellSingleQuoted(curlBody(chosen)) + u"'"_s + note,
        }
            .join(u'\n');
    // The client appends the endpoint to its base URL itself, so it gets the address only up to
    // "/api/v1".
    set.python =
        QStringList{
            u"from openai import OpenAI"_s,
            u"client = OpenAI(base_url=\""_s + scriptString(apiBase) + u"\", api_key=\""_s +
                scriptString(key) + u"\")"_s,
            u"# model: "_s + modelLine,
        }
            .join(u'\n') +
        u'\n' + note;
    set.node =
        QStringList{
            u"import OpenAI from \"openai\";"_s,
            u"const client = new OpenAI({ baseURL: \""_s + scriptString(apiBase) +
                u"\", apiKey: \""_s + scriptString(key) + u"\" });"_s,
            u"// model: "_s + modelLine,
        }
            .join(u'\n') +
        u'\n' + note;
    set.qoder =
        QStringList{
            u"Provider: OpenAI Compatible"_s,
            u"Base URL: "_s + oneLine(apiBase),
            u"Model: "_s + modelLine,
        }
            .join(u'\n');
    set.trae =
        QStringList{
            u"trae_config.yaml"_s,
            u"base_url: "_s + oneLine(apiBase),
            u"model: "_s + modelLine,
        }
            .join(u'\n');
    // Takes the full chat path whatever the model's type, where the two examples above take the
    // base URL. Like them it omits the key, but it names an environment variable.
    set.codeBuddy =
        QStringList{
            u"~/.codebuddy/models.json"_s,
            u"url: "_s + oneLine(base) + u"/api/v1/chat/completions"_s,
            u"env: CODEBUDDY_API_KEY"_s,
            u"model: "_s + modelLine,
        }
            .join(u'\n');
    return set;
}
