#include "features/video/page/video_brief_card.h"

#include "features/reporting/content_report_button.h"
#include "features/video/page/video_brief_option_picker.h"
#include "features/video/page/video_card_header.h"
#include "features/video/page/video_creation_page_state.h"
#include "features/video/page/video_glyphs.h"
#include "features/video/playback/video_report_targets.h"
#include "features/video/video_texts.h"

#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

using Option = VideoCreationPageState::BriefOption;

constexpr std::array<Option, 4> kOptions{
    Option::colorPalette, Option::targetAudience, Option::environment, Option::adConcept};

VideoTextModel &customText(VideoCreationPageState &state, Option option)
{
    switch (option) {
    case Option::colorPalette:
        return state.colorPaletteCustom();
    case Option::targetAudience:
        return state.targetAudienceCustom();
    case Option::environment:
        return state.environmentCustom();
    case Option::adConcept:
        break;
    }
    return state.adConceptCustom();
}

QString optionLabel(const VideoTexts &texts, Option option)
{
    switch (option) {
    case Option::colorPalette:
        return texts.colorPaletteLabel();
    case Option::targetAudience:
        return texts.targetAudienceLabel();
    case Option::environment:
        return texts.environmentLabel();
    case Option::adConcept:
        break;
    }
    return texts.adConceptLabel();
}

const QList<ProductVideoOption> &optionsOf(const ProductVideoBrief &brief, Option option)
{
    switch (option) {
    case Option::colorPalette:
        return brief.colorPalettes;
    case Option::targetAudience:
        return brief.targetAudiences;
    case Option::environment:
        return brief.environments;
    case Option::adConcept:
        break;
    }
    return brief.adConcepts;
}

} // namespace

VideoBriefCard::VideoBriefCard(VideoCreationPageState &state, QWidget *parent)
    : OutlinedCard(u"video-creation-brief-card"_s, 16, 12, parent), m_state(state)
{
    m_header = new VideoCardHeader(VideoGlyphs::kSparkles, this);
    m_report = new ContentReportButton([this] {
        const std::optional<ProductVideoBriefResult> &brief = m_state.briefResult();
        return brief ? briefReportTarget(*brief) : ContentReportTarget{};
    });
    m_report->setObjectName(u"video-creation-brief-report"_s);
    m_header->addTrailing(m_report);
    column()->addWidget(m_header);

    m_fallback = new QLabel(this);
    m_fallback->setWordWrap(true);
    m_fallback->setProperty("tone", u"muted"_s);
    column()->addWidget(m_fallback);

    m_analysing = new QWidget(this);
    m_analysing->setObjectName(u"video-creation-analysing"_s);
    auto *analysingRow = new QHBoxLayout(m_analysing);
    analysingRow->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new CircularProgressIndicator(m_analysing);
    spinner->setStrokeWidth(2);
    spinner->setFixedSize(16, 16);
    analysingRow->addWidget(spinner);
    m_analysingText = new QLabel(m_analysing);
    analysingRow->addWidget(m_analysingText, 1);
    column()->addWidget(m_analysing);

    m_productName = new QLabel(this);
    m_productName->setWordWrap(true);
    m_productName->setObjectName(u"video-creation-brief-name"_s);
    column()->addWidget(m_productName);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    column()->addWidget(m_summary);
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const Option option = kOptions.at(i);
        m_pickers.at(i) = new VideoBriefOptionPicker(
            customText(m_state, option),
            [this, option](int index) { m_state.setBriefOptionIndex(option, index); },
            this);
        column()->addWidget(m_pickers.at(i));
    }
    refreshTexts();
}

void VideoBriefCard::refreshTexts()
{
    disconnect(m_reportsConnection);
    m_reportsConnection = ContentReportScope::onChanged(this, [this] { refresh(); });
    const VideoTexts texts = VideoTexts::of(this);
    m_header->setTitle(texts.productAnalysisTitle());
    m_fallback->setText(texts.fallbackBriefNote());
    m_analysingText->setText(texts.analyzingProductLabel());
    m_productName->setFont(ThemeScope::of(this).textTheme.titleSmall.font());
    refresh();
}

void VideoBriefCard::refresh()
{
    const std::optional<ProductVideoBriefResult> &brief = m_state.briefResult();
    if (brief && isContentReported(this, briefReportTarget(*brief))) {
        setVisible(false);
        return;
    }
    setVisible(true);
    const bool analysing = m_state.analyzingImage();
    m_report->setVisible(brief.has_value());
    m_fallback->setVisible(brief && brief->fallback);
    m_analysing->setVisible(analysing);
    const bool showBrief = !analysing && brief;
    m_productName->setVisible(showBrief);
    m_summary->setVisible(showBrief && !brief->brief.summary.isEmpty());
    for (VideoBriefOptionPicker *picker : m_pickers)
        picker->setVisible(showBrief);
    if (!showBrief)
        return;
    m_productName->setText(brief->brief.productName);
    m_summary->setText(brief->brief.summary);
    const VideoTexts texts = VideoTexts::of(this);
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const Option option = kOptions.at(i);
        m_pickers.at(i)->setContent(optionLabel(texts, option),
                                    optionsOf(brief->brief, option),
                                    m_state.briefOptionIndex(option));
    }
}
