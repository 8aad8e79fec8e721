#pragma once

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/strings/code_label.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <type_traits>

// The texts of one area, kept beside the shell-wide AppStrings so that editing them rebuilds
// that area only. An area has a table <area>_texts.inc, one line per text:
//
//     KESTRIN_AREA_TEXT(retryLabel, "Retry", "<the Chinese text>")
//     KESTRIN_AREA_TEXT_WITH_VALUES(pageLabel, "Page %1 of %2", "<the Chinese, with %1 and %2>")
//
// and an accessor <Area>Texts in <area>_texts.{h,cpp}. The header declares one member per
// line (QString retryLabel() const; QString pageLabel(qint64 page, qint64 pages) const;). Only
// the .cpp includes the table: it defines KESTRIN_AREA_TEXT(n, en, zh) as
// KESTRIN_AREA_TEXT_MEMBER(ChatTexts, n, en, zh), which defines the plain member, and
// KESTRIN_AREA_TEXT_WITH_VALUES(n, en, zh) as KESTRIN_AREA_TEXT_ROW(n, en, zh), which defines
// the row AreaTextRow::n; after the table it writes the members that fill those rows:
//
//     QString ChatTexts::pageLabel(qint64 page, qint64 pages) const
//     {
//         return fill(AreaTextRow::pageLabel, page, pages);
//     }
//
// A row without its declaration does not compile. Views read the texts like the shared
// table, ChatTexts::of(widget).retryLabel(): the language is the one of the nearest
// AppStringsScope, so a window never mixes languages.

// One row of an area table.
struct AreaText
{
    QStringView english;
    QStringView chinese;
};

namespace AreaTextCheck {

// The highest %N in text (N from 1 to 99), 0 when there is none.
constexpr int highestPlaceholder(const char16_t *text, std::size_t size)
{
    int highest = 0;
    for (std::size_t i = 0; i + 1 < size; ++i) {
        if (text[i] != u'%' || text[i + 1] < u'1' || text[i + 1] > u'9')
            continue;
        int n = text[i + 1] - u'0';
        if (i + 2 < size && text[i + 2] >= u'0' && text[i + 2] <= u'9')
            n = n * 10 + (text[i + 2] - u'0');
        highest = n > highest ? n : highest;
    }
    return highest;
}

// Called only for a row that breaks a rule: not being constexpr, the call fails the build.
void textsWithValuesNeedTheSamePlaceholdersInBothLanguages();
void plainTextsHaveNoPlaceholders();

} // namespace AreaTextCheck

// A row, checked while compiling: both languages present and not empty; a plain text has no
// %N, a text with values has %1 ... %N in both languages with the same highest N.
template <bool WithValues, std::size_t EnglishSize, std::size_t ChineseSize>
consteval AreaText areaText(const char16_t (&english)[EnglishSize],
                            const char16_t (&chinese)[ChineseSize])
{
    static_assert(EnglishSize > 1, "an area text needs its English");
    static_assert(ChineseSize > 1, "an area text needs its Chinese");
    const int englishValues = AreaTextCheck::highestPlaceholder(english, EnglishSize - 1);
    const int chineseValues = AreaTextCheck::highestPlaceholder(chinese, ChineseSize - 1);
    if (WithValues && (englishValues == 0 || englishValues != chineseValues))
        AreaTextCheck::textsWithValuesNeedTheSamePlaceholdersInBothLanguages();
    if (!WithValues && (englishValues != 0 || chineseValues != 0))
        AreaTextCheck::plainTextsHaveNoPlaceholders();
    return {QStringView(english, qsizetype(EnglishSize - 1)),
            QStringView(chinese, qsizetype(ChineseSize - 1))};
}

// The member of a plain text: Texts::name() returns it in the accessor's language.
#define KESTRIN_AREA_TEXT_MEMBER(Texts, name, english, chinese)                                    \
    QString Texts::name() const                                                                    \
    {                                                                                              \
        constexpr AreaText row = areaText<false>(u"" english, u"" chinese);                        \
        return text(row);                                                                          \
    }

// The row of a text with values, AreaTextRow::name, for the member that fills it.
#define KESTRIN_AREA_TEXT_ROW(name, english, chinese)                                              \
    namespace {                                                                                    \
    namespace AreaTextRow {                                                                        \
    constexpr AreaText name = areaText<true>(u"" english, u"" chinese);                            \
    }                                                                                              \
    }

// The base of every area accessor: Texts is the accessor itself (class ChatTexts : public
// AreaTexts<ChatTexts>, with using AreaTexts::AreaTexts;). A value holding only the language.
template <typename Texts> class AreaTexts
{
public:
    // For code that has the shared table but no widget.
    explicit AreaTexts(const AppStrings &strings) : m_chinese(strings.isChinese()) {}

    // The texts in the language of the nearest AppStringsScope at or above widget, English
    // outside any scope.
    static Texts of(const QWidget *widget) { return Texts(strings(widget)); }

    bool isChinese() const { return m_chinese; }

protected:
    // The row in this language, without copying it.
    QString text(const AreaText &row) const { return staticText(pick(row)); }

    // The row with %1, %2 ... replaced in one pass by values in order (a value holding "%2"
    // is not expanded again). Integers are written in plain decimal, texts unchanged; other
    // numbers are formatted first (TextNumberFormat).
    template <typename... Values> QString fill(const AreaText &row, const Values &...values) const
    {
        return pick(row).arg(valueText(values)...);
    }

private:
    QStringView pick(const AreaText &row) const { return m_chinese ? row.chinese : row.english; }

    template <typename Value> static QString valueText(const Value &value)
    {
        static_assert(!std::is_floating_point_v<Value>, "format the number with TextNumberFormat");
        if constexpr (std::is_integral_v<Value>)
            return QString::number(value);
        else
            return value;
    }

    bool m_chinese = false;
};
