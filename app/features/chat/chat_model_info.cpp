/*
 * Reads one model entry of the server's JSON into a ChatModelInfo and derives what the entry
 * leaves out. The id is settled first, because the display name, the provider key and the image
 * input flag all depend on it. The helpers ahead of fromJson keep no state between calls; they
 * share only constant word lists and patterns. The two ChatJson readers accept loosely typed
 * values, and fromJson uses the boolean one for its flags.
 */
#include "features/chat/chat_model_info.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString kAutoFreeId = u"kestrin-auto-free"_s;
// Looked up with trimmed, lower-case text, so entries here must be lower case to be found.
const QStringList kCategories = {
    u"general"_s, u"coding"_s, u"image"_s, u"video"_s, u"audio"_s, u"embedding"_s};

// None for a missing key or a value that is not a string. An empty string is still a value, so it
// ends a value_or chain.
std::optional<QString> textAt(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return utf8Text(value->get_ref<const std::string &>());
}

const Json *objectAt(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    return value != nullptr && value->is_object() ? value : nullptr;
}

bool modelSupportsImageInput(const Json *providerConfig)
{
    if (providerConfig == nullptr)
        return false;
    const Json *modalities = objectAt(*providerConfig, "modalities");
    if (modalities == nullptr)
        return false;
    const Json *input = JsonRead::find(*modalities, "input");
    if (input == nullptr || !input->is_array())
        return false;
    for (const Json &entry : *input) {
        if (entry.is_string() &&
            utf8Text(entry.get_ref<const std::string &>()).trimmed().toLower() == u"image")
            return true;
    }
    return false;
}

// Unlike the category, the type is not held against a list: " Rerank " becomes "rerank" and is
// kept. Only a missing or blank type gives none.
std::optional<QString> modelTypeKeyFor(const std::optional<QString> &type)
{
    if (!type)
        return std::nullopt;
    const QString key = type->trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

// The category is tried first and the type only if that is not a known one: category "chat" with
// type "Video" gives "video". When neither is known the result is "general", so the field is never
// empty.
QString categoryKeyFor(const std::optional<QString> &category, const std::optional<QString> &type)
{
    if (category) {
        const QString key = category->trimmed().toLower();
        if (kCategories.contains(key))
            return key;
    }
    if (type) {
        const QString key = type->trimmed().toLower();
        if (kCategories.contains(key))
            return key;
    }
    return u"general"_s;
}

// Case counts here, and the needles are lower case, so the caller has to lower the text first.
bool containsAny(const QString &text, std::initializer_list<QStringView> needles)
{
    for (const QStringView needle : needles) {
        if (text.contains(needle))
            return true;
    }
    return false;
}

bool matches(const QString &text, const QRegularExpression &pattern)
{
    return pattern.match(text).hasMatch();
}

// "\d" is ASCII only in these rules, hence [0-9].
const QRegularExpression kGptPattern(u"(^|[./_-])gpt"_s);
// The leading group wants the start of the text or a separator before the letter: "o3-mini" and
// "openai/o1" match, "solo3" does not.
const QRegularExpression kOSeriesPattern(u"(^|[./_-])o[0-9]"_s);
const QRegularExpression kZaiPattern(u"(^|[./_-])zai([./_-]|$)"_s);
const QRegularExpression kGlmPattern(u"(^|[./_-])glm"_s);
// The closing group keeps longer words out: "sdxl-turbo" matches, "sdk-helper" does not.
const QRegularExpression kSdPattern(u"(^|[./_-])sd(?:xl)?([./_-]|$)"_s);
// The digit is required, so "wan2.1" and "wanx2" match while "wander" does not.
const QRegularExpression kWanPattern(u"(^|[./_-])wanx?[0-9]"_s);

// A logo key from the server wins; otherwise the first matching test decides, so the order of the
// tests is part of the result. "deepseek-r1-distill-llama" gives "deepseek" because that test
// stands ahead of the one for "llama". Put a new test before any broader one that would also match
// its names.
QString providerKeyFor(const QString &id,
                       const std::optional<QString> &provider,
                       const Json *providerConfig)
{
    if (providerConfig != nullptr) {
        const std::optional<QString> logoKey = textAt(*providerConfig, "logo_key");
        // Only the case is changed: the key is not checked against the ones returned below, so it
        // can be one this function does not know.
        if (logoKey && !logoKey->isEmpty())
            return logoKey->toLower();
    }
    // The space keeps the end of the id and the start of the provider from forming a word
    // together. With id "my-model" and provider "Anthropic" the text is "my-model anthropic", so
    // the provider decides when the id says nothing.
    const QString text = id.toLower() + u' ' + provider.value_or(QString()).toLower();

    if (containsAny(text, {u"claude", u"anthropic"}))
        return u"anthropic"_s;
    if (text.contains(u"openai") || matches(text, kGptPattern) || matches(text, kOSeriesPattern))
        return u"openai"_s;
    if (containsAny(text, {u"gemini", u"imagen", u"nano-banana", u"google"}))
        return u"gemini"_s;
    if (matches(text, kZaiPattern) || text.contains(u"zhipu") || matches(text, kGlmPattern))
        return u"zai"_s;
    if (containsAny(text, {u"stable-diffusion", u"stable diffusion", u"stability"}) ||
        matches(text, kSdPattern))
        return u"stability"_s;
    if (text.contains(u"deepseek"))
        return u"deepseek"_s;
    if (containsAny(text, {u"kimi", u"moonshot"}))
        return u"kimi"_s;
    if (containsAny(text, {u"qwen", u"alibaba"}))
        return u"qwen"_s;
    if (containsAny(text, {u"minimax", u"hailuo"}))
        return u"minimax"_s;
    if (text.contains(u"doubao"))
        return u"doubao"_s;
    if (containsAny(text, {u"bytedance", u"seedance", u"jimeng"}))
        return u"bytedance"_s;
    // "ollama" contains "llama": it has to be tested first or it could never match.
    if (text.contains(u"ollama"))
        return u"ollama"_s;
    if (containsAny(text, {u"llama", u"meta"}))
        return u"meta"_s;
    if (containsAny(text, {u"mistral", u"mixtral"}))
        return u"mistral"_s;
    if (containsAny(text, {u"cohere", u"command-r"}))
        return u"cohere"_s;
    if (containsAny(text, {u"luma", u"ray-"}))
        return u"luma"_s;
    if (text.contains(u"kling"))
        return u"kling"_s;
    // Has to stay ahead of the amazon test: "amazon.nova-lite" contains both words and gets
    // "nova".
    if (text.contains(u"nova"))
        return u"nova"_s;
    if (text.contains(u"grok"))
        return u"grok"_s;
    if (containsAny(text, {u"xai", u"x.ai"}))
        return u"xai"_s;
    if (text.contains(u"happyhorse"))
        return u"happyhorse"_s;
    if (matches(text, kWanPattern))
        return u"alibabacloud"_s;
    if (containsAny(text, {u"bedrock", u"aws", u"amazon"}))
        return u"amazon"_s;
    // An id such as "openrouter/grok-2" has already returned "grok" by now; the host's own key is
    // left for ids in which no earlier test found a name.
    if (text.contains(u"openrouter"))
        return u"openrouter"_s;
    if (text.contains(u"mulerun"))
        return u"mulerun"_s;
    if (containsAny(text, {u"bailian", u"dashscope"}))
        return u"alibabacloud"_s;
    return u"generic"_s;
}

// QChar::isDigit would also take digits of other scripts; this agrees with the [0-9] of the
// patterns.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLower(QChar c)
{
    return c >= u'a' && c <= u'z';
}

const QStringList kRoutingPrefixes = {
    u"anthropic"_s, u"amazon"_s, u"us"_s, u"eu"_s, u"meta"_s, u"mistral"_s, u"cohere"_s};

// Keys are compared with a lowered word, so they must be lower case. The size is written out: an
// extra row without raising it does not compile, and a size too large would add empty pairs.
const std::array<std::pair<QStringView, QStringView>, 14> kAcronyms = {{
    {u"gpt", u"GPT"},
    {u"ai", u"AI"},
    {u"llm", u"LLM"},
    {u"glm", u"GLM"},
    {u"sd", u"SD"},
    {u"sdxl", u"SDXL"},
    {u"xl", u"XL"},
    {u"hd", u"HD"},
    {u"t2v", u"T2V"},
    {u"t2i", u"T2I"},
    {u"i2v", u"I2V"},
    {u"v2v", u"V2V"},
    {u"openai", u"OpenAI"},
    {u"deepseek", u"DeepSeek"},
}};

// An acronym has to be the whole word: "gpt" becomes "GPT", but "gpt4" is not in the table and
// becomes "Gpt4".
QString humanizedWord(const QString &word)
{
    const QString lower = word.toLower();
    for (const auto &[key, form] : kAcronyms) {
        if (lower == key)
            return form.toString();
    }
    const bool hasDigit = std::any_of(word.cbegin(), word.cend(), isAsciiDigit);
    QString result = word;
    // With a digit in the word only an ASCII first letter is raised, so "v3" becomes "V3" and "4o"
    // stays as it is. The rest of the word keeps its case in both branches.
    if (hasDigit) {
        if (!result.isEmpty() && isAsciiLower(result.front()))
            result[0] = result.front().toUpper();
        return result;
    }
    if (!result.isEmpty())
        result = result.left(1).toUpper() + result.mid(1);
    return result;
}

// Makes a readable name from an id in steps that build on each other.
// "us.anthropic.claude-3-5-sonnet" loses its two prefixes, "3-5" becomes "3.5", the remaining
// dashes become spaces, and the words are capitalised to "Claude 3.5 Sonnet". None when nothing is
// left, as for "openai/"; fromJson then shows the id itself.
std::optional<QString> humanizeModelName(const QString &raw)
{
    QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const qsizetype slash = text.lastIndexOf(u'/'); slash >= 0)
        text = text.mid(slash + 1);

    // Drops leading parts while each is a known prefix. "gpt-4.1" stays whole, since "gpt-4" is
    // not in the list. A position below 1 covers both no dot and a leading dot, and ends the loop.
    for (;;) {
        const qsizetype dot = text.indexOf(u'.');
        if (dot < 1 || !kRoutingPrefixes.contains(text.left(dot).toLower()))
            break;
        text = text.mid(dot + 1);
    }

    // Left to right without overlap: "3-5-7" joins only "3-5".
    QString joined;
    joined.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i + 2 < text.size() && isAsciiDigit(text[i]) &&
            (text[i + 1] == u'-' || text[i + 1] == u'_') && isAsciiDigit(text[i + 2])) {
            joined += text[i];
            joined += u'.';
            joined += text[i + 2];
            // Together with the loop's own increment this passes all three characters just
            // handled.
            i += 2;
            continue;
        }
        joined += text[i];
    }

    // Dots are swapped for spaces one for one, so an index means the same place in both strings;
    // the neighbours are read from the unchanged one. "3.5" keeps its dot, "v1.beta" becomes "v1
    // beta".
    QString spaced = joined;
    for (qsizetype i = 0; i < joined.size(); ++i) {
        if (joined[i] != u'.')
            continue;
        const bool between = i > 0 && i + 1 < joined.size() && isAsciiDigit(joined[i - 1]) &&
                             isAsciiDigit(joined[i + 1]);
        if (!between)
            spaced[i] = u' ';
    }

    static const QRegularExpression separators(u"[-_]+"_s);
    static const QRegularExpression whitespace(u"\\s+"_s);
    spaced.replace(separators, u" "_s);
    // A former dot next to a dash leaves two spaces by now. Collapsing and trimming them means the
    // split below yields no empty words.
    spaced.replace(whitespace, u" "_s);
    spaced = spaced.trimmed();
    if (spaced.isEmpty())
        return std::nullopt;

    QStringList words = spaced.split(u' ');
    for (QString &word : words)
        word = humanizedWord(word);
    return words.join(u' ');
}

} // namespace

namespace ChatJson {

bool boolValue(const Json *value)
{
    if (value == nullptr)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_string())
        return utf8Text(value->get_ref<const std::string &>()).trimmed().toLower() == u"true";
    return false;
}

qint64 intValue(const Json *value)
{
    if (value == nullptr)
        return 0;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_unsigned())
        return qint64(value->get<quint64>());
    if (value->is_number_float()) {
        // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2. The largest qint64 rounds up
        // to 2^63 as a double, hence the test with >=; converting a value out of range would be
        // undefined, so such values, infinities and NaN give 0.
        const double number = std::trunc(value->get<double>());
        if (!std::isfinite(number) || number >= double(std::numeric_limits<qint64>::max()) ||
            number <= double(std::numeric_limits<qint64>::min()))
            return 0;
        return qint64(number);
    }
    if (value->is_string()) {
        bool ok = false;
        // The whole text has to be an integer: "12.5" fails to parse and gives 0, although the
        // number 12.5 gives 12.
        const qint64 parsed = utf8Text(value->get_ref<const std::string &>()).toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

} // namespace ChatJson

ChatModelInfo ChatModelInfo::fromJson(const Json &json)
{
    ChatModelInfo info;
    // Tried in the order name, model, id; the first one that is a string is taken.
    info.id = textAt(json, "name")
                  .value_or(textAt(json, "model").value_or(textAt(json, "id").value_or(QString())));

    // This id has a fixed name, whatever label the server sends.
    if (info.id == kAutoFreeId) {
        info.displayName = u"Auto (Free)"_s;
    } else if (const std::optional<QString> label = textAt(json, "label")) {
        info.displayName = *label;
    } else if (const std::optional<QString> displayName = textAt(json, "display_name")) {
        info.displayName = *displayName;
    } else {
        info.displayName = humanizeModelName(info.id).value_or(info.id);
    }

    const Json *providerConfig = objectAt(json, "provider_config");
    info.isDefault = ChatJson::boolValue(JsonRead::find(json, "is_default"));
    // The nested flag is asked whenever the outer one is not true, so an outer false does not
    // override a nested true. The flagship flag below works the same way.
    if (!info.isDefault && providerConfig != nullptr)
        info.isDefault = ChatJson::boolValue(JsonRead::find(*providerConfig, "is_default"));
    info.providerKey = providerKeyFor(info.id, textAt(json, "provider"), providerConfig);

    const std::optional<QString> type = textAt(json, "model_type");
    info.category = categoryKeyFor(textAt(json, "category"), type);
    info.modelType = modelTypeKeyFor(type);
    info.flagship = ChatJson::boolValue(JsonRead::find(json, "flagship"));
    if (!info.flagship && providerConfig != nullptr)
        info.flagship = ChatJson::boolValue(JsonRead::find(*providerConfig, "flagship"));
    // The automatic choice is never offered image input, even if its configuration lists it.
    info.supportsImageInput = info.id != kAutoFreeId && modelSupportsImageInput(providerConfig);
    const Json *unavailable = JsonRead::find(json, "unavailable");
    // Stricter than the flags above: only a JSON true counts, so a text "true" leaves the model
    // available.
    info.unavailable =
        unavailable != nullptr && unavailable->is_boolean() && unavailable->get<bool>();
    return info;
}
