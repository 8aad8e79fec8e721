/*
 * Presents what a video run used as collapsible entries nested in one collapsible section. The
 * constructor builds the four entries once; afterwards refresh() shows, hides and retitles them
 * from the page state, on its changed signal and on a change of texts. Titles are set every time,
 * but an entry's content is rebuilt only when its data differs from the copy kept in the m_shown
 * members. Those copies must be updated together with the content, or an entry would go stale or
 * lose its selection.
 */
#include "features/video/page/video_production_details.h"

#include "features/video/page/video_collapsible_entry.h"
#include "features/video/page/video_creation_page_state.h"
#include "features/video/playback/video_report_targets.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;
using Glyph = VideoCardGlyphs::Glyph;

namespace {

constexpr int kIndent = 12;

// Makes an indented container and hands its layout back through the out-parameter for the caller
// to fill. The parent owns the widget and the widget owns the layout, so the caller frees neither.
QWidget *column(QWidget *parent, QVBoxLayout **layout, int spacing)
{
    auto *widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(kIndent, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

// A dense row of the timeline: the cue's text over its time range on one elided line.
class CueRow : public QWidget
{
public:
    CueRow(const QString &text, const QString &range, QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(0);
        auto *title = new QLabel(text, this);
        // Cue text is data, so anything in it that looks like markup is shown literally.
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        m_range = new QLabel(this);
        m_range->setProperty("tone", u"muted"_s);
        // The label stays empty here because the width is not known yet; the first resize event
        // fills it.
        m_rangeText = range;
        layout->addWidget(title);
        layout->addWidget(m_range);
        // Uses the full range, so a screen reader does not read the elided form.
        setAccessibleName(text + u", "_s + range);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Elides from the stored full text each time, so widening the row brings back what was
        // cut. The row's width is the label's too, as the layout has no side margins.
        m_range->setText(m_range->fontMetrics().elidedText(m_rangeText, Qt::ElideRight, width()));
    }

private:
    QLabel *m_range = nullptr;
    QString m_rangeText;
};

} // namespace

VideoProductionDetails::VideoProductionDetails(VideoCreationPageState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"video-creation-production-details"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_section = new VideoCollapsibleEntry(Glyph::details, this);
    m_section->header()->setObjectName(u"video-creation-production-details-toggle"_s);
    outer->addWidget(m_section);

    QVBoxLayout *entries = nullptr;
    QWidget *content = column(m_section, &entries, 6);
    m_overlay = new VideoCollapsibleEntry(Glyph::shield, content);
    m_overlay->setObjectName(u"video-creation-overlay-safety-report"_s);
    m_audio = new VideoCollapsibleEntry(Glyph::audio, content);
    m_audio->setObjectName(u"video-creation-audio-report"_s);
    m_timeline = new VideoCollapsibleEntry(Glyph::timeline, content);
    m_timeline->setObjectName(u"video-creation-subtitle-timeline"_s);
    m_prompt = new VideoCollapsibleEntry(Glyph::prompt, content);
    m_prompt->setObjectName(u"video-creation-prompt-preview"_s);
    // This order is the order on screen.
    for (VideoCollapsibleEntry *entry : {m_overlay, m_audio, m_timeline, m_prompt})
        entries->addWidget(entry);
    m_section->setContent(content);

    connect(&m_state, &VideoCreationPageState::changed, this, [this] { refresh(); });
    // The signal covers later changes only, so the present state is read once here.
    refresh();
}

bool VideoProductionDetails::hasContent(const VideoCreationPageState &state)
{
    return state.generationPrompt() || state.advertisingPlan() || state.overlaySafetyReport() ||
           state.audioReport();
}

QString VideoProductionDetails::reportText(const Json &report)
{
    return QString::fromStdString(report.dump(2));
}

bool VideoProductionDetails::overlayPassed(const Json &report)
{
    // The key must be tested first: on a const object, operator[] of the JSON library requires the
    // key to exist.
    const Json *status =
        report.is_object() && report.contains("status") ? &report["status"] : nullptr;
    // Strict on purpose of the label it drives: a missing status, one that is not a string, or
    // "Passed" with a capital all count as not passed.
    return status && status->is_string() && status->get<std::string>() == "passed";
}

void VideoProductionDetails::refresh()
{
    const VideoTexts texts = VideoTexts::of(this);
    m_section->setTitle(texts.productionDetailsTitle());

    const std::optional<Json> &overlay = m_state.overlaySafetyReport();
    m_overlay->setVisible(overlay.has_value());
    m_overlay->setTitle(texts.overlaySafetyReportTitle());
    if (overlay) {
        // Set outside the comparison below, since the label's language can change while the report
        // stays the same.
        m_overlay->setSummary(overlayPassed(*overlay) ? texts.reportPassedLabel()
                                                      : texts.reportFailedLabel());
        if (m_shownOverlay != overlay)
            m_overlay->setContent(
                VideoCollapsibleEntry::textPanel(reportText(*overlay), m_overlay));
    }
    // Also records that the report is gone, so the same report coming back later is set anew.
    m_shownOverlay = overlay;

    const std::optional<Json> &audio = m_state.audioReport();
    m_audio->setVisible(audio.has_value());
    m_audio->setTitle(texts.audioReportTitle());
    if (audio && m_shownAudio != audio)
        m_audio->setContent(VideoCollapsibleEntry::textPanel(reportText(*audio), m_audio));
    m_shownAudio = audio;

    m_timeline->setTitle(texts.subtitleTimelineTitle());
    refreshTimeline();

    // No prompt and a blank one are treated alike: the entry is hidden. Trimming serves the test
    // only; the panel shows the prompt with its own spacing.
    const QString prompt = m_state.generationPrompt().value_or(QString());
    m_prompt->setVisible(!prompt.trimmed().isEmpty());
    m_prompt->setTitle(texts.fullPromptTitle());
    if (prompt != m_shownPrompt && !prompt.trimmed().isEmpty())
        m_prompt->setContent(VideoCollapsibleEntry::textPanel(prompt, m_prompt));
    m_shownPrompt = prompt;
}

// Rebuilds all rows when any cue differs, and none otherwise.
void VideoProductionDetails::refreshTimeline()
{
    const QList<Json> cues =
        m_state.advertisingPlan() ? m_state.advertisingPlan()->subtitles : QList<Json>();
    // Has to precede the early return: at first both lists are empty and compare equal, and the
    // entry must still be hidden.
    m_timeline->setVisible(!cues.isEmpty());
    if (cues == m_shownCues)
        return;
    m_shownCues = cues;
    QVBoxLayout *rows = nullptr;
    QWidget *content = column(m_timeline, &rows, 2);
    for (const Json &cue : cues) {
        // A cue without a string text still gets a row, with an empty title above its range, so
        // the number of rows matches the number of cues.
        const Json *text = cue.is_object() && cue.contains("text") ? &cue["text"] : nullptr;
        const QString line = text && text->is_string()
                                 ? QString::fromStdString(text->get<std::string>())
                                 : QString();
        rows->addWidget(new CueRow(line, cueRangeLabel(cue), content));
    }
    m_timeline->setContent(content);
}
