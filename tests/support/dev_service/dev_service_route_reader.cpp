/*
 * Turns one JSON entry of a fixture file into a route with its method, path, match conditions and
 * canned answers. read() checks the keys, then builds either one answer from the entry itself or
 * one from each item of "sequence", in both cases through answerOf(). The checks are strict and
 * throw Error, so a misspelt key or a wrong type stops the reading instead of being ignored. Named
 * files are read during the call, so the finished route already carries their bytes.
 */
#include "dev_service/dev_service_route_reader.h"

#include <QFile>
#include <QMimeDatabase>

#include <algorithm>
#include <vector>

using Json = nlohmann::ordered_json;
using Error = DevServiceRouteReader::Error;

namespace {

// Compared after upper-casing, so "get" in a fixture is accepted as GET.
const QStringList kMethods = {QStringLiteral("GET"),
                              QStringLiteral("POST"),
                              QStringLiteral("PUT"),
                              QStringLiteral("PATCH"),
                              QStringLiteral("DELETE"),
                              QStringLiteral("OPTIONS")};
// These may stand in the entry itself or in the items of "sequence", but not in the entry beside a
// "sequence".
const std::vector<std::string> kAnswerKeys = {"status",
                                              "headers",
                                              "delayMs",
                                              "body",
                                              "bodyText",
                                              "bodyFile",
                                              "events",
                                              "chunks",
                                              "streamFile",
                                              "chunkDelayMs"};
// An answer may have at most one of these. They are listed in kAnswerKeys as well; a key added
// here alone would be rejected as unknown before it could be counted.
const std::vector<std::string> kBodyKeys = {
    "body", "bodyText", "bodyFile", "events", "chunks", "streamFile"};
const std::vector<std::string> kRouteKeys = {"method", "path", "match", "sequence"};
const std::vector<std::string> kMatchKeys = {"query", "body", "bodyKeys"};
const std::vector<std::string> kEventKeys = {"event", "data", "id"};

bool isOneOf(const std::string &key, const std::vector<std::string> &keys)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Stops at the first unknown key. Callers make sure they have an object first, because items() of
// an array would yield its indexes as keys.
void rejectUnknownKeys(const Json &object, const std::vector<std::string> &known)
{
    for (const auto &[key, value] : object.items()) {
        if (!isOneOf(key, known))
            throw Error("unknown key \"" + key + "\"");
    }
}

// A missing key, a value of another type and an empty string all fail with the same message.
QString requiredString(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string() || found->get<std::string>().empty())
        throw Error(std::string("\"") + key + "\" must be a non-empty string");
    return QString::fromStdString(found->get<std::string>());
}

QByteArray optionalString(const Json &object, const char *key)
{
    // A missing key gives an empty result, the same as an empty string; a value of another type is
    // an error.
    const auto found = object.find(key);
    if (found == object.end())
        return {};
    if (!found->is_string())
        throw Error(std::string("\"") + key + "\" must be a string");
    return QByteArray::fromStdString(found->get<std::string>());
}

int optionalInteger(const Json &object, const char *key, int fallback, int minimum, int maximum)
{
    const auto found = object.find(key);
    if (found == object.end())
        return fallback;
    // Both bounds are allowed. The type is tested first, so 200.0 and "200" are refused, and the
    // range is compared before the conversion, so a number too large for an int is refused rather
    // than cut short.
    if (!found->is_number_integer() || *found < minimum || *found > maximum) {
        throw Error(std::string("\"") + key + "\" must be an integer from " +
                    std::to_string(minimum) + " to " + std::to_string(maximum));
    }
    return found->get<int>();
}

QByteArray eventOf(const Json &event)
{
    if (!event.is_object())
        throw Error("every item of \"events\" must be an object");
    rejectUnknownKeys(event, kEventKeys);
    QByteArray data;
    // A string is used as it stands, so "hi" is sent without its quotes, while an object or a
    // number is sent as its JSON text. Without "data" the event goes out with empty data.
    const auto found = event.find("data");
    if (found != event.end()) {
        // JSON data may be written as JSON, sparing the fixture a level of escaping.
        data = QByteArray::fromStdString(found->is_string() ? found->get<std::string>()
                                                            : found->dump());
    }
    return FakeResponse::sseEvent(
        optionalString(event, "event"), data, optionalString(event, "id"));
}

// A stream file holds events as they go on the wire; each one, up to its blank line, is sent
// as a chunk of its own.
QList<QByteArray> streamChunks(QByteArray text)
{
    // Done first, so that the search for a blank line below works for files with either line
    // ending.
    text.replace("\r\n", "\n");
    QList<QByteArray> chunks;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf("\n\n", start);
        // The blank line stays part of its chunk, and stop is always past start, so the loop ends.
        // The text "data: a\n\ndata: b\n" gives "data: a\n\n", then a rest that reaches the end of
        // the text.
        const qsizetype stop = end < 0 ? text.size() : end + 2;
        const QByteArray chunk = text.mid(start, stop - start);
        // Extra blank lines yield no chunk of their own. A last event without its blank line is
        // completed: "data: b\n" gets one more newline and "data: b" gets two.
        if (!chunk.trimmed().isEmpty())
            chunks.append(end < 0 ? chunk + (chunk.endsWith('\n') ? "\n" : "\n\n") : chunk);
        start = stop;
    }
    return chunks;
}

// The three parts are optional, and one that is absent leaves its list empty in the result.
FakeRouteMatch matchOf(const Json &match)
{
    if (!match.is_object())
        throw Error("\"match\" must be an object");
    rejectUnknownKeys(match, kMatchKeys);
    FakeRouteMatch result;
    if (const auto query = match.find("query"); query != match.end()) {
        if (!query->is_object())
            throw Error("\"match.query\" must be an object of strings");
        for (const auto &[name, value] : query->items()) {
            if (!value.is_string())
                throw Error("query item \"" + name + "\" must be a string");
            result.query.append(
                {QString::fromStdString(name), QString::fromStdString(value.get<std::string>())});
        }
    }
    if (const auto body = match.find("body"); body != match.end()) {
        if (!body->is_object())
            throw Error("\"match.body\" must be an object");
        // Body values are kept as JSON of whatever type, unlike query values, which must be
        // strings.
        for (const auto &[name, value] : body->items())
            result.body.append({QString::fromStdString(name), value});
    }
    if (const auto keys = match.find("bodyKeys"); keys != match.end()) {
        if (!keys->is_array())
            throw Error("\"match.bodyKeys\" must be an array of strings");
        for (const Json &key : *keys) {
            if (!key.is_string())
                throw Error("\"match.bodyKeys\" must be an array of strings");
            result.bodyKeys.append(QString::fromStdString(key.get<std::string>()));
        }
    }
    return result;
}

} // namespace

DevServiceRouteReader::DevServiceRouteReader(QString area, QDir folder)
    : m_area(std::move(area)), m_folder(std::move(folder))
{}

DevServiceRoute DevServiceRouteReader::read(const Json &entry) const
{
    if (!entry.is_object())
        throw Error("must be an object");
    // Lets answer keys pass even beside "sequence"; that mix is refused further down with a
    // message that says where they belong.
    for (const auto &[key, value] : entry.items()) {
        if (!isOneOf(key, kRouteKeys) && !isOneOf(key, kAnswerKeys))
            throw Error("unknown key \"" + key + "\"");
    }
    DevServiceRoute route;
    route.area = m_area;
    // Upper-cased before the check, so the stored method has one spelling.
    route.method = requiredString(entry, "method").toUpper();
    if (!kMethods.contains(route.method))
        throw Error("\"method\" must be one of " + kMethods.join(u", ").toStdString());
    route.path = requiredString(entry, "path");
    if (!route.path.startsWith(u'/'))
        throw Error("\"path\" must start with \"/\"");
    if (const auto match = entry.find("match"); match != entry.end())
        route.match = matchOf(*match);

    const auto sequence = entry.find("sequence");
    if (sequence == entry.end()) {
        // Without a "sequence" the entry doubles as its own answer; answerOf() does not look at
        // the route keys in it.
        route.responses = {answerOf(entry)};
        return route;
    }
    // Must come before the items are read, or a "status" next to "sequence" would be dropped
    // without a word.
    for (const auto &[key, value] : entry.items()) {
        if (isOneOf(key, kAnswerKeys))
            throw Error("\"" + key + "\" belongs inside the items of \"sequence\"");
    }
    if (!sequence->is_array() || sequence->empty())
        throw Error("\"sequence\" must be a non-empty array of answers");
    for (size_t index = 0; index < sequence->size(); ++index) {
        const Json &answer = sequence->at(index);
        // Errors are thrown again with the item's position, counted from 1. A status of 700 in the
        // second item reads: sequence item 2: "status" must be an integer from 100 to 599.
        try {
            if (!answer.is_object())
                throw Error("must be an object");
            rejectUnknownKeys(answer, kAnswerKeys);
            route.responses.append(answerOf(answer));
        } catch (const Error &error) {
            throw Error("sequence item " + std::to_string(index + 1) + ": " + error.what());
        }
    }
    return route;
}

FakeResponse DevServiceRouteReader::answerOf(const Json &answer) const
{
    const int status = optionalInteger(answer, "status", 200, 100, 599);
    // Counts the body keys present. None is fine and gives an answer without a body, one picks the
    // branch below, and "body" together with "events" makes two and is refused.
    const auto bodies =
        std::count_if(kBodyKeys.begin(), kBodyKeys.end(), [&answer](const std::string &key) {
            return answer.contains(key);
        });
    if (bodies > 1) {
        throw Error("give at most one of \"body\", \"bodyText\", \"bodyFile\", \"events\", "
                    "\"chunks\" and \"streamFile\"");
    }
    // The delay between chunks has a meaning for these three keys alone, hence the check that
    // follows.
    const bool stream =
        answer.contains("events") || answer.contains("chunks") || answer.contains("streamFile");
    if (answer.contains("chunkDelayMs") && !stream)
        throw Error("\"chunkDelayMs\" needs \"events\", \"chunks\" or \"streamFile\"");

    FakeResponse response;
    // The order of the branches does not matter, as the count above has ruled out two body keys at
    // once.
    if (answer.contains("body")) {
        response = FakeResponse::json(answer.at("body"), status);
    } else if (answer.contains("bodyText")) {
        response =
            FakeResponse::text(QString::fromUtf8(optionalString(answer, "bodyText")), status);
    } else if (answer.contains("bodyFile")) {
        // The type comes from the file's extension, without looking at the content; an extension
        // Qt does not know gives application/octet-stream.
        const QString name = QString::fromUtf8(optionalString(answer, "bodyFile"));
        const QByteArray type =
            QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toUtf8();
        response =
            FakeResponse::bytes(fileContent(answer, "bodyFile"), type, status).withByteRanges();
    } else if (stream) {
        QList<QByteArray> chunks;
        // An empty "events" or "chunks" array is accepted and gives a stream without chunks.
        if (const auto events = answer.find("events"); events != answer.end()) {
            if (!events->is_array())
                throw Error("\"events\" must be an array");
            for (const Json &event : *events)
                chunks.append(eventOf(event));
        } else if (const auto raw = answer.find("chunks"); raw != answer.end()) {
            if (!raw->is_array())
                throw Error("\"chunks\" must be an array of strings");
            // Raw chunks are sent as written, with no blank line added, so a fixture can split an
            // event across two of them.
            for (const Json &chunk : *raw) {
                if (!chunk.is_string())
                    throw Error("\"chunks\" must be an array of strings");
                chunks.append(QByteArray::fromStdString(chunk.get<std::string>()));
            }
        } else {
            chunks = streamChunks(fileContent(answer, "streamFile"));
        }
        response =
            FakeResponse::eventStream(chunks, optionalInteger(answer, "chunkDelayMs", 0, 0, 60000));
        // eventStream() is not given a status, so it is set afterwards.
        response.status = status;
    } else {
        // No body key: the status stands alone and the content type is emptied, which suits a 204.
        response.status = status;
        response.contentType.clear();
    }

    // Handled after the body, so that a content type given here replaces the one the body's kind
    // has chosen.
    if (const auto headers = answer.find("headers"); headers != answer.end()) {
        if (!headers->is_object())
            throw Error("\"headers\" must be an object of strings");
        for (const auto &[name, value] : headers->items()) {
            if (!value.is_string())
                throw Error("header \"" + name + "\" must be a string");
            // Header names are compared without regard to case. The content type has a field of
            // its own, so it is set there rather than added as a further header.
            if (QByteArray::fromStdString(name).compare("content-type", Qt::CaseInsensitive) == 0)
                response.contentType = QByteArray::fromStdString(value.get<std::string>());
            else
                response = response.withHeader(QByteArray::fromStdString(name),
                                               QByteArray::fromStdString(value.get<std::string>()));
        }
    }
    // At most ten minutes; left out, it is 0.
    response.delayMs = optionalInteger(answer, "delayMs", 0, 0, 600000);
    return response;
}

QByteArray DevServiceRouteReader::fileContent(const Json &answer, const char *key) const
{
    // A missing key and an empty name look the same here, and both are refused before the folder
    // is used.
    const QString name = QString::fromUtf8(optionalString(answer, key));
    if (name.isEmpty())
        throw Error(std::string("\"") + key + "\" must name a file");
    // A relative name is resolved against the fixture folder; QDir leaves an absolute one as it
    // is.
    QFile file(m_folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(std::string("\"") + key + "\": cannot read " + file.fileName().toStdString() +
                    ": " + file.errorString().toStdString());
    }
    return file.readAll();
}
