/*
 * Converts between a document's episodes and one marked text. tavviBookText joins the episodes
 * into that text, tavviParseBook cuts a text at its markers into entries, and tavviApplyBook
 * merges such entries into a synchronised copy of the document. No state is kept between calls, so
 * the caller hands the parsed entries on itself. A broken rule throws before a result is returned,
 * and the document passed in stays as it was, so a book is applied whole or not at all.
 */
#include "features/studio/shared/tavvi/tavvi_book.h"

#include "core/format_exception.h"
#include "core/js_reg_exp.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"
#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/shared/tavvi/tavvi_remember_script.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// tavviSyncEpisodes copies the same five keys the other way, from the top level into the episode.
// Both lists must agree, or the working value of a key would be lost when another episode becomes
// current.
constexpr const char *kWorkingKeys[] = {"script", "stage", "shots", "junctions", "style"};

[[noreturn]] void invalidMarkers()
{
    throw FormatException(tavviFixedText(TavviFixedTexts::kInvalidEpisodeMarkers));
}

[[noreturn]] void invalidEntry()
{
    throw FormatException(u"Invalid episode or script length."_s);
}

// Compiled on the first call, then shared. The parser relies on group 1 being the number and group
// 2 the title.
const JsRegExp &marker()
{
    static const JsRegExp expression(TavviFixedTexts::kBookMarkerPattern);
    return expression;
}

QString defaultTitle(qint64 number)
{
    return tavviFixedText(TavviFixedTexts::kEpisodeWordBefore) + QString::number(number) +
           tavviFixedText(TavviFixedTexts::kEpisodeWordAfter);
}

bool validNumber(const Json &number)
{
    // An unsigned value is compared in its own type, without a conversion to signed first. 1 and
    // 100 pass; 0, 101 and the float 2.0 fail.
    if (number.is_number_unsigned())
        return number.get<quint64>() >= 1 && number.get<quint64>() <= 100;
    return number.is_number_integer() && number.get<qint64>() >= 1 && number.get<qint64>() <= 100;
}

} // namespace

namespace {

// Appends a value read as text (absent: nothing).
void appendText(QString &out, const Json &value)
{
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        out += QString::fromUtf8(text.data(), qsizetype(text.size()));
    } else if (!value.is_null()) {
        out += TavviRead::asText(value);
    }
}

// Counts UTF-8 bytes, which are never fewer than the UTF-16 units the text needs: a three-byte
// character becomes one unit. The sum therefore covers the string values; it only sizes the buffer
// and cuts nothing off.
qsizetype textSize(const Json &value)
{
    return value.is_string() ? qsizetype(value.get_ref<const std::string &>().size()) : 0;
}

} // namespace

QString tavviBookText(const Json &document)
{
    // What tavviEpisodes of tavviSyncEpisodes gives, read in place and written into one
    // buffer: a book is large, and copying every script on the way would cost more than
    // writing it.
    struct Block
    {
        const Json *number;
        const Json *title;
        const Json *script;
    };
    static const Json one = 1;
    static const Json noTitle = "";
    QList<Block> blocks;
    const Json &rows = tavviAt(document, "episodes");
    const bool listed = rows.is_array() && std::any_of(rows.begin(), rows.end(), [](const Json &e) {
                            return e.is_object();
                        });
    if (listed) {
        const Json &number = tavviAt(document, "episodeNumber");
        const Json current = number.is_null() ? Json(1) : number;
        // A top-level "script" that is present, even as null, replaces the current episode's own,
        // just as the sync does; an absent one leaves the row's script in use.
        const auto working = document.find("script");
        for (const Json &episode : rows) {
            if (!episode.is_object())
                continue;
            const bool isCurrent =
                working != document.end() && tavviSame(tavviAt(episode, "number"), current);
            blocks.append({&tavviAt(episode, "number"),
                           &tavviAt(episode, "title"),
                           isCurrent ? &*working : &tavviAt(episode, "script")});
        }
    } else {
        blocks.append({&one, &noTitle, &tavviAt(document, "script")});
    }

    qsizetype size = 0;
    for (const Block &block : std::as_const(blocks))
        size += textSize(*block.title) + textSize(*block.script) + 32;
    QString text;
    text.reserve(size);
    for (const Block &block : std::as_const(blocks)) {
        if (!text.isEmpty())
            text += u"\n\n"_s;
        text += u"===== "_s;
        text += tavviFixedText(TavviFixedTexts::kEpisodeWordBefore);
        appendText(text, *block.number);
        text += tavviFixedText(TavviFixedTexts::kEpisodeWordAfter);
        text += tavviFixedText(TavviFixedTexts::kFullWidthColon);
        appendText(text, *block.title);
        text += u" =====\n"_s;
        appendText(text, *block.script);
    }
    return text;
}

Json tavviParseBook(const QString &text, qint64 fallback, bool allowEmpty)
{
    const QString trimmed = tavviTrimmed(text);
    if (trimmed.isEmpty() || trimmed.contains(QChar(0)))
        throw FormatException(tavviFixedText(TavviFixedTexts::kEnterValidScript));

    // One pass over the subject: matching from each offset anew would rescan it per marker.
    QList<QRegularExpressionMatch> matches;
    // The offsets found here are applied to trimmed below, so the matched text must keep the same
    // positions.
    QRegularExpressionMatchIterator found =
        marker().expression().globalMatch(JsRegExp::matchable(trimmed));
    while (found.hasNext())
        matches.append(found.next());
    Json entries = Json::array();
    // Neither the length nor the fallback number is checked on this path; tavviApplyBook does
    // that. The entry has no "title", so applying it keeps the episode's present title.
    if (matches.isEmpty()) {
        Json entry = Json::object();
        entry["number"] = fallback;
        entry["script"] = trimmed;
        entries.push_back(std::move(entry));
        return entries;
    }

    QSet<qint64> seen;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const QRegularExpressionMatch &match = matches.at(i);
        bool fits = false;
        const qint64 number =
            trimmed.mid(match.capturedStart(1), match.capturedLength(1)).toLongLong(&fits);
        if (!fits)
            invalidMarkers();
        QString title = tavviTrimmed(trimmed.mid(match.capturedStart(2), match.capturedLength(2)));
        if (title.isEmpty())
            title = defaultTitle(number);
        // A script runs from the end of its marker to the start of the next one, or to the end of
        // the text. With markers at 0 to 20 and 50 to 70 in a text of 90 units, the scripts are 20
        // to 50 and 70 to 90.
        const qsizetype end =
            i + 1 < matches.size() ? matches.at(i + 1).capturedStart(0) : trimmed.size();
        const QString script =
            tavviTrimmed(trimmed.mid(match.capturedEnd(0), end - match.capturedEnd(0)));
        // Lengths are measured after trimming. One repeated number or overlong part rejects the
        // whole text.
        if (number < 1 || number > 100 || seen.contains(number) ||
            title.size() > kTavviTitleLimit || script.size() > kTavviScriptLimit ||
            (!allowEmpty && script.isEmpty()))
            invalidMarkers();
        seen.insert(number);
        Json entry = Json::object();
        entry["number"] = number;
        entry["title"] = title;
        entry["script"] = script;
        entries.push_back(std::move(entry));
    }
    return entries;
}

Json tavviApplyBook(const Json &document, const Json &entries, bool keepAll)
{
    // Runs parallel to list: numbers.at(i) belongs to list.at(i), which the merge below depends
    // on. An element that is not an object has a null number and fails here, so the merge meets
    // only objects.
    QList<qint64> numbers;
    const Json list = entries.is_array() ? entries : Json::array();
    for (const Json &entry : list) {
        const Json &number = tavviAt(entry, "number");
        if (!validNumber(number) || numbers.contains(number.get<qint64>()))
            invalidEntry();
        const Json &script = tavviAt(entry, "script");
        if (!script.is_string() || script.get<QString>().size() > kTavviScriptLimit)
            invalidEntry();
        const Json &title = tavviAt(entry, "title");
        if (!title.is_null() &&
            (!title.is_string() || title.get<QString>().size() > kTavviTitleLimit))
            invalidEntry();
        numbers.append(number.get<qint64>());
    }

    // Synchronising first puts the top level's edits into the episode list; otherwise they would
    // be lost when the working keys are overwritten at the end.
    Json base = tavviSyncEpisodes(document);
    Json episodes = tavviEpisodes(base);
    if (numbers.isEmpty())
        return base;

    // Holds the number of each episode at the same index. Both lists grow together below, so
    // indexOf gives the episode's position until the sort.
    QList<qint64> existing;
    for (const Json &episode : episodes)
        existing.append(tavviEpisodeNumber(episode));
    if (keepAll) {
        for (const qint64 number : std::as_const(existing)) {
            if (!numbers.contains(number))
                throw FormatException(tavviFixedText(TavviFixedTexts::kKeepAllEpisodes));
        }
    }
    // Gaps are filled too: with episodes 1 and 2 and a single entry for 5, this adds 3, 4 and 5.
    // The range check above keeps the largest number at 100.
    const qint64 largest = *std::max_element(numbers.begin(), numbers.end());
    for (qint64 number = 1; number <= largest; ++number) {
        if (!existing.contains(number)) {
            episodes.push_back(tavviNewEpisode(number, tavviAt(document, "style")));
            existing.append(number);
        }
    }

    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const Json &entry = list.at(size_t(i));
        Json &episode = episodes.at(size_t(existing.indexOf(numbers.at(i))));
        // The old script has to be recorded now, because the field loop below overwrites it.
        if (tavviAt(episode, "script") != tavviAt(entry, "script"))
            tavviRememberScript(base, episode);
        // Copies whatever keys the entry has, so keys beyond title and script also replace the
        // episode's values, and missing ones leave them alone.
        for (auto field = entry.begin(); field != entry.end(); ++field)
            episode[field.key()] = field.value();
    }
    std::stable_sort(episodes.begin(), episodes.end(), [](const Json &a, const Json &b) {
        return tavviEpisodeNumber(a) < tavviEpisodeNumber(b);
    });

    // Without keepAll the last entry decides, not the largest number: entries 3 then 1 make
    // episode 1 current.
    const qint64 current = keepAll ? tavviCurrentEpisode(document) : numbers.last();
    const auto chosen = std::find_if(episodes.begin(), episodes.end(), [current](const Json &e) {
        return tavviEpisodeNumber(e) == current;
    });
    // A current number that names no episode would leave the working copy empty.
    if (chosen == episodes.end())
        throw FormatException(u"episode_not_found"_s);
    // Copied because the next line moves away the list that chosen points into.
    const Json episode = *chosen;
    base["episodes"] = std::move(episodes);
    base["episodeNumber"] = current;
    // A key the episode lacks becomes null, so no working value of the former episode stays
    // behind.
    for (const char *key : kWorkingKeys)
        base[key] = tavviAt(episode, key);
    return base;
}
