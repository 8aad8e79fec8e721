#include "features/developer/support/help_chapter.h"

#include "core/format_exception.h"

#include <cmath>

using namespace Qt::StringLiterals;

HelpChapter HelpChapter::fromJson(const Json &json)
{
    HelpChapter chapter{JsonRead::string(json, "title"), {}};
    const Json *seconds = JsonRead::find(json, "seconds");
    if (!seconds || seconds->is_null())
        return chapter;
    // A text or any other kind makes the whole guide list unreadable.
    if (!seconds->is_number())
        throw FormatException(u"Invalid help guides"_s);
    chapter.offset = std::chrono::milliseconds(qint64(std::round(seconds->get<double>() * 1000.0)));
    return chapter;
}
