/*
 * Keeps the subtitle lines and the text overlay drafts of the page state in step. Each line is a
 * VideoTextModel whose changes mark the subtitles as edited and bring the drafts up to date
 * through syncOverlayDrafts. m_textOverlaysEdited decides whether that step replaces the drafts
 * with fresh recommendations or keeps them by position. The recommendations are computed from the
 * language, the product name, the selling points and the subtitle lines that are not blank.
 */
#include "features/video/page/video_creation_page_state.h"
#include "features/video/page/video_text_overlay_editor.h"

#include "features/video/overlay_text.h"
#include "features/video/page/video_text_model.h"
#include "features/video/video_advertising_layer.h"

using namespace Qt::StringLiterals;
using namespace VideoStudio;

QString VideoCreationPageState::languageCode() const
{
    return m_strings->isChinese() ? u"zh"_s : u"en"_s;
}

// Blank lines are skipped, so positions here can differ from those in m_subtitleLines: with the
// lines "A", "" and "B", the "B" is at index 1 here and at index 2 there.
QStringList VideoCreationPageState::activeSubtitleLines() const
{
    QStringList lines;
    for (const std::unique_ptr<VideoTextModel> &line : m_subtitleLines) {
        const QString collapsed = OverlayText::collapse(line->text());
        if (!collapsed.isEmpty())
            lines.append(collapsed);
        if (lines.size() == kMaxSubtitleLines)
            break;
    }
    return lines;
}

std::unique_ptr<VideoTextModel> VideoCreationPageState::newSubtitleLine(const QString &text)
{
    auto line = std::make_unique<VideoTextModel>();
    line->setText(text);
    // Connected after setText, so that filling a new line does not count as an edit by the user.
    connect(line.get(), &VideoTextModel::changed, this, [this] { handleSubtitleEdited(); });
    return line;
}

void VideoCreationPageState::handleSubtitleEdited()
{
    if (m_disposed)
        return;
    update([this] {
        m_subtitlesEdited = true;
        syncOverlayDrafts();
    });
    scheduleDraftSave();
}

void VideoCreationPageState::addSubtitleLine()
{
    if (m_subtitleLines.size() >= kMaxSubtitleLines)
        return;
    update([this] {
        // The new line is blank, so activeSubtitleLines passes over it until text is typed, yet
        // the subtitles count as edited from now on.
        m_subtitleLines.push_back(newSubtitleLine(QString()));
        m_subtitlesEdited = true;
        syncOverlayDrafts();
    });
    scheduleDraftSave();
}

void VideoCreationPageState::removeSubtitleLine(int index)
{
    if (index < 0 || index >= int(m_subtitleLines.size()))
        return;
    update([this, index] {
        // Destroying the model disposes it; its connection goes with it.
        m_subtitleLines.erase(m_subtitleLines.begin() + index);
        m_subtitlesEdited = true;
        syncOverlayDrafts();
    });
    scheduleDraftSave();
}

// Does not call update or save the draft itself; restoreSubtitleRecommendations wraps it in update
// and schedules the save afterwards. Texts are trimmed, blank ones dropped and the rest cut off at
// kMaxSubtitleLines. With restoreOverlays the overlay edits are thrown away, otherwise
// syncOverlayDrafts keeps them by position.
void VideoCreationPageState::replaceSubtitleLines(const QStringList &texts,
                                                  bool edited,
                                                  bool restoreOverlays)
{
    m_subtitleLines.clear();
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            continue;
        m_subtitleLines.push_back(newSubtitleLine(trimmed));
        if (m_subtitleLines.size() == kMaxSubtitleLines)
            break;
    }
    m_subtitlesEdited = edited;
    if (restoreOverlays) {
        // Cleared along with the drafts, so that later line edits go on refreshing the overlays.
        m_textOverlaysEdited = false;
        m_textOverlayDrafts = recommendedOverlayDrafts();
    } else {
        syncOverlayDrafts();
    }
}

// What the user typed wins, and the brief is consulted only for a field that is blank. The result
// has at most two lines, the product before the benefit, and is empty when neither source has
// text.
QStringList VideoCreationPageState::recommendedSubtitleLines() const
{
    QString product = m_productName->text().trimmed();
    if (product.isEmpty() && m_briefResult)
        product = m_briefResult->brief.productName.trimmed();
    QString benefit = m_sellingPoints->text().trimmed();
    if (benefit.isEmpty() && m_briefResult &&
        !m_briefResult->brief.sellingPointSuggestions.isEmpty())
        benefit = m_briefResult->brief.sellingPointSuggestions.first().text.trimmed();
    QStringList lines;
    for (const QString &line : {product, benefit}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

void VideoCreationPageState::restoreSubtitleRecommendations()
{
    const QStringList lines = recommendedSubtitleLines();
    update([this, &lines] { replaceSubtitleLines(lines, false, true); });
    scheduleDraftSave();
}

// The outer list is indexed by overlay row; openOverlayEditor takes the inner list for the row
// being edited.
QList<QList<VideoTextOverlaySuggestion>>
VideoCreationPageState::recommendedOverlaySuggestions() const
{
    return recommendedVideoTextOverlaySuggestions(
        languageCode(), m_productName->text(), m_sellingPoints->text(), activeSubtitleLines());
}

QList<VideoTextOverlayDraft> VideoCreationPageState::recommendedOverlayDrafts() const
{
    return recommendedVideoTextOverlayDrafts(
        languageCode(), m_productName->text(), m_sellingPoints->text(), activeSubtitleLines());
}

void VideoCreationPageState::syncOverlayDrafts()
{
    const QList<VideoTextOverlayDraft> recommended = recommendedOverlayDrafts();
    if (!m_textOverlaysEdited) {
        m_textOverlayDrafts = recommended;
        return;
    }
    // Positional: what the user edited stays at its row; rows past the lines go.
    QList<VideoTextOverlayDraft> kept;
    // The recommendations set the length. Three edited drafts against two recommendations keep the
    // first two; two drafts against three recommendations keep both and add the third recommended
    // one.
    for (qsizetype i = 0; i < recommended.size(); ++i)
        kept.append(i < m_textOverlayDrafts.size() ? m_textOverlayDrafts.at(i) : recommended.at(i));
    m_textOverlayDrafts = kept;
}

void VideoCreationPageState::updateOverlay(int index, const VideoTextOverlayDraft &draft)
{
    if (index < 0)
        return;
    QList<VideoTextOverlayDraft> drafts = m_textOverlayDrafts;
    const QList<VideoTextOverlayDraft> recommended = recommendedOverlayDrafts();
    // The row may not exist yet, so the list is padded up to it. With one draft and index 2, rows
    // 1 and 2 are filled from the recommendations or, where those run out, with disabled blanks;
    // row 2 is then overwritten by the new draft.
    while (drafts.size() <= index) {
        const qsizetype next = drafts.size();
        drafts.append(next < recommended.size()
                          ? recommended.at(next)
                          : VideoTextOverlayDraft{.enabled = false,
                                                  .text = QString(),
                                                  .style = VideoTextOverlayStyle::defaultDraft()});
    }
    drafts[index] = draft;
    update([this, &drafts] {
        m_textOverlayDrafts = drafts;
        // From here on syncOverlayDrafts keeps the drafts by position instead of replacing them.
        m_textOverlaysEdited = true;
    });
    scheduleDraftSave();
}

// Falls back from the stored draft to the recommended one and then to a disabled blank, the same
// order in which updateOverlay pads. The caller therefore gets a draft for any index, negative
// ones included.
VideoTextOverlayDraft VideoCreationPageState::overlayDraftForLine(int index) const
{
    if (index >= 0 && index < m_textOverlayDrafts.size())
        return m_textOverlayDrafts.at(index);
    const QList<VideoTextOverlayDraft> recommended = recommendedOverlayDrafts();
    if (index >= 0 && index < recommended.size())
        return recommended.at(index);
    return VideoTextOverlayDraft{
        .enabled = false, .text = QString(), .style = VideoTextOverlayStyle::defaultDraft()};
}

QCoro::Task<> VideoCreationPageState::openOverlayEditor(int index, VideoTextOverlayDraft draft)
{
    QWidget *context = m_dialogContext;
    // m_overlayEditor, when set, takes the place of the dialog and needs no widget context. With
    // neither of them there is nothing to open.
    if (!m_overlayEditor && context == nullptr)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    const QList<QList<VideoTextOverlaySuggestion>> all = recommendedOverlaySuggestions();
    const QList<VideoTextOverlaySuggestion> suggestions =
        index >= 0 && index < all.size() ? all.at(index) : QList<VideoTextOverlaySuggestion>();
    QCoro::Task<std::optional<VideoTextOverlayDraft>> editing =
        m_overlayEditor ? m_overlayEditor(draft, suggestions)
                        : VideoTextOverlayEditor::open(context, draft, suggestions);
    const std::optional<VideoTextOverlayDraft> edited = co_await std::move(editing);
    // An empty result leaves the drafts untouched. The guard is tested before m_disposed, because
    // a member must not be read once the state is gone.
    if (!edited || (!guard || m_disposed))
        co_return;
    updateOverlay(index, *edited);
}
