#include "features/studio/tavvi/tavvi_style_option.h"

#include "features/studio/shared/tavvi/tavvi_session.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/json_value_read.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The built-in styles' ids, in the order of tavviStyleLabels.
constexpr QStringView kBuiltInStyles[] = {
    u"xianxia-live-action",
    u"cel-anime",
    u"modern-urban-cinematic",
    u"historical-cinematic",
};

// An entry without a non-empty text id is no choice (it would be a blank row); one without a
// category is labelled by its language label alone.
std::optional<TavviStyleOption> sessionOption(const Json &entry, const TavviStrings &strings)
{
    const Json *id = JsonRead::find(entry, "id");
    if (!id || !id->is_string() || id->get_ref<const std::string &>().empty())
        return std::nullopt;
    TavviStyleOption option;
    option.value = id->get<QString>();
    const QString label =
        JsonValueRead::optionalText(JsonRead::find(entry, strings.isChinese() ? "zh" : "en"))
            .value_or(option.value);
    const std::optional<QString> category =
        JsonValueRead::optionalText(JsonRead::find(entry, "category"));
    option.label = category ? *category + u" · "_s + label : label;
    option.coverUrl =
        JsonValueRead::optionalText(JsonRead::find(entry, "coverUrl")).value_or(QString());
    return option;
}

} // namespace

ModalSelectOption TavviStyleOption::selectOption(const QIcon &cover) const
{
    ModalSelectOption option = ModalSelectOption::of(value, label);
    option.leading = cover;
    return option;
}

QStringList tavviStyleLabels(const TavviStrings &strings)
{
    return {strings.styleEasternFantasy(),
            strings.styleAnime(),
            strings.styleUrbanCinematic(),
            strings.styleHistoricalDrama()};
}

QList<TavviStyleOption>
tavviStyleOptions(const TavviSession &session, const TavviStrings &strings, const QString &current)
{
    QList<TavviStyleOption> options;
    if (session.visualStyles.is_array() && !session.visualStyles.empty()) {
        for (const Json &entry : session.visualStyles) {
            if (std::optional<TavviStyleOption> option = sessionOption(entry, strings))
                options.append(*option);
        }
    } else {
        const QStringList labels = tavviStyleLabels(strings);
        for (qsizetype i = 0; i < labels.size(); ++i)
            options.append({kBuiltInStyles[i].toString(), labels[i], {}});
    }
    const bool listed = std::ranges::any_of(
        options, [&current](const TavviStyleOption &option) { return option.value == current; });
    // A project without a style keeps the list as it is rather than gaining a blank row.
    if (!listed && !current.isEmpty())
        options.prepend({current, current, {}});
    return options;
}
