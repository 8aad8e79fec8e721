/*
 * Checks, edits and requests the captions of an export. The write methods accept whatever is
 * typed, even if it makes a caption invalid for the moment, and validCaptions judges the whole
 * list when it is asked. Edits need an unblocked workspace, a current export and a position inside
 * the list; otherwise they do nothing.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_read.h"

#include "core/detached_task.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kLatestStart = 180;
constexpr double kLatestEnd = 181;

// Infinity and NaN are refused because NaN makes every comparison false and would slip through the
// range tests in validCaptions.
std::optional<double> finiteTime(const Json &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double time = value.get<double>();
    return std::isfinite(time) ? std::optional(time) : std::nullopt;
}

// Null counts as empty and fails. Only the trimmed text is searched for the forbidden characters.
bool validText(const Json &value)
{
    const QString text = tavviTrimmed(value.is_null() ? QString() : TavviRead::asText(value));
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c == u'{' || c == u'}' || c == u'\\' || c == u'<' || c == u'>' || c == u'\r' ||
            c == u'\n')
            return false;
    }
    return true;
}

} // namespace

bool TavviWorkspacePageState::validCaptions() const
{
    const Json &captions = m_media.captions;
    if (!captions.is_array() || captions.empty())
        return false;
    // Holds the end of the previous caption, so captions must be in order and may touch but not
    // overlap: 0 to 2 then 2 to 4 passes, 0 to 2 then 1.5 to 4 fails.
    double limit = 0;
    for (const Json &caption : captions) {
        const std::optional<double> start = finiteTime(tavviAt(caption, "start"));
        const std::optional<double> end = finiteTime(tavviAt(caption, "end"));
        if (!start || !end || *start < limit || *start < 0 || *start > kLatestStart ||
            *end > kLatestEnd || *end <= *start || !validText(tavviAt(caption, "text")))
            return false;
        limit = *end;
    }
    return true;
}

// One hidden caption is enough to make this true.
bool TavviWorkspacePageState::reportedCaptions() const
{
    for (const Json &caption : tavviRows(m_media.captions)) {
        if (textHidden(u"caption"_s, caption, m_media.captionSourceId))
            return true;
    }
    return false;
}

void TavviWorkspacePageState::writeCaptionTime(int position,
                                               const QString &field,
                                               const QString &text)
{
    Json &captions = m_media.captions;
    if (blocked() || !currentExport() || position < 0 || position >= int(captions.size()) ||
        !captions[std::size_t(position)].is_object())
        return;
    bool number = false;
    const double value = text.toDouble(&number);
    bool whole = false;
    const qint64 integer = text.toLongLong(&whole);
    // Whole numbers are tried first, so "12" is stored as an integer and "12.5" as a double. Text
    // that is no number leaves null, which finiteTime later refuses.
    Json stored;
    if (whole)
        stored = integer;
    else if (number)
        stored = value;
    captions[std::size_t(position)][field.toStdString()] = std::move(stored);
}

void TavviWorkspacePageState::writeCaptionText(int position, const QString &text)
{
    Json &captions = m_media.captions;
    if (blocked() || !currentExport() || position < 0 || position >= int(captions.size()) ||
        !captions[std::size_t(position)].is_object())
        return;
    captions[std::size_t(position)]["text"] = text;
}

// Later captions move down by one position, so a position taken before the call may now mean
// another caption.
void TavviWorkspacePageState::removeCaption(int position)
{
    Json &captions = m_media.captions;
    if (blocked() || !currentExport() || position < 0 || position >= int(captions.size()))
        return;
    captions.erase(captions.begin() + position);
    ++m_navigation.revision;
    Q_EMIT changed();
}

void TavviWorkspacePageState::transcribe()
{
    // The id is dereferenced below, so it must be tested first.
    if (!m_media.exportId || !currentExport())
        return;
    runDetached(submit(u"subtitles"_s, std::nullopt, {{"sourceJobId", *m_media.exportId}}),
                u"tavvi transcribe"_s);
}
