#include "core/strings/app_strings.h"

#include <QLocale>

namespace {

struct TextRow
{
    QLatin1StringView name;
    QString english;
    QString chinese;
};

// QStringLiteral keeps the texts in read-only data: building a table allocates nothing.
const std::array<TextRow, AppStrings::kTextCount> &textRows()
{
    static const std::array<TextRow, AppStrings::kTextCount> rows = {{
#define KESTRIN_APP_TEXT(name, english, chinese)                                                   \
    {QLatin1StringView(#name), QStringLiteral(english), QStringLiteral(chinese)},
#include "core/strings/app_strings_texts.inc"
#undef KESTRIN_APP_TEXT
    }};
    return rows;
}

} // namespace

AppStrings::AppStrings(bool chinese)
{
    const auto &rows = textRows();
    for (int i = 0; i < kTextCount; ++i)
        m_texts[i] = chinese ? rows[i].chinese : rows[i].english;
}

const AppStrings &AppStrings::english()
{
    static const AppStrings table(false);
    return table;
}

const AppStrings &AppStrings::chinese()
{
    static const AppStrings table(true);
    return table;
}

const AppStrings &AppStrings::forLocale(const QLocale &locale)
{
    // QLocale normalises deprecated codes; none of them maps to or from Chinese.
    return locale.language() == QLocale::Chinese ? chinese() : english();
}

QString AppStrings::textName(Text text)
{
    return textRows()[static_cast<int>(text)].name;
}
