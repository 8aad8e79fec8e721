/*
 * Builds an error that carries its message in English and Chinese together, so the language can be
 * chosen when it is shown. Two constructors call a text member on both string sets and delegate to
 * the third, which stores the results.
 */
#include "features/dev_agent/engine/development_exception.h"

#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;

namespace {

QString withDetails(const QString &text, const QString &details)
{
    return details.isEmpty() ? text : text + u'\n' + details;
}

} // namespace

DevelopmentException::DevelopmentException(Text text, QString details)
    : DevelopmentException((DevAgentTexts(AppStrings::english()).*text)(),
                           (DevAgentTexts(AppStrings::chinese()).*text)(),
                           std::move(details))
{}

DevelopmentException::DevelopmentException(TextWithValue text,
                                           const QString &value,
                                           QString details)
    : DevelopmentException((DevAgentTexts(AppStrings::english()).*text)(value),
                           (DevAgentTexts(AppStrings::chinese()).*text)(value),
                           std::move(details))
{}

// The base is initialised before the members, so english and details are still whole when the base
// text is composed; only afterwards are they moved.
DevelopmentException::DevelopmentException(QString english, QString chinese, QString details)
    : AppException(withDetails(english, details))
    , m_english(std::move(english))
    , m_chinese(std::move(chinese))
    , m_details(std::move(details))
{}

QString DevelopmentException::message(bool chinese) const
{
    return withDetails(chinese ? m_chinese : m_english, m_details);
}
