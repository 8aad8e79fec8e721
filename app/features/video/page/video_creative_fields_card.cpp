/*
 * Builds the card for the creative inputs and keeps it in line with VideoCreationPageState, which
 * holds the data. The constructor creates the widgets and ends with refreshTexts, which sets
 * labels, icons and voice options and then calls refresh for chips, subtitle rows, the chosen
 * voice and enabled states. User actions go the other way: the buttons and the voice selector call
 * the state, and a suggestion chip writes into its text field. The card does not subscribe to the
 * state itself, so refresh has to be called when the state changes.
 */
#include "features/video/page/video_creative_fields_card.h"

#include "features/video/page/video_bound_text_field.h"
#include "features/video/page/video_creation_page_keys.h"
#include "features/video/page/video_creation_page_state.h"
#include "features/video/page/video_glyphs.h"
#include "features/video/page/video_subtitle_line_view.h"
#include "features/video/product_audio_profile.h"
#include "features/video/video_texts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/modal_select_field.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// These values index m_fields and the labels in refreshTexts, so they must keep the order of the
// rows built in the constructor.
enum FieldIndex { kProductName, kSellingPoints, kBrandStyle, kDirection, kMotion };

const QList<ProductVideoSuggestion> &suggestionsOf(const ProductVideoBrief &brief, int field)
{
    // Static because a reference is returned, and a local list would be gone by then. kMotion ends
    // up here, as it has no suggestions.
    static const QList<ProductVideoSuggestion> kNone;
    switch (field) {
    case kProductName:
        return brief.productNameSuggestions;
    case kSellingPoints:
        return brief.sellingPointSuggestions;
    case kBrandStyle:
        return brief.brandStyleSuggestions;
    case kDirection:
        return brief.videoDirectionSuggestions;
    default:
        return kNone;
    }
}

} // namespace

VideoCreativeFieldsCard::VideoCreativeFieldsCard(VideoCreationPageState &state, QWidget *parent)
    : OutlinedCard(u"video-creation-creative-card"_s, 16, 12, parent), m_state(state)
{
    const struct
    {
        const char16_t *name;
        VideoTextModel &model;
        int lines;
    } fields[] = {
        {u"video-creation-product-name", state.productName(), 1},
        {u"video-creation-selling-points", state.sellingPoints(), 3},
        {u"video-creation-brand-style", state.brandStyle(), 1},
        {u"video-creation-direction", state.direction(), 3},
        {u"video-creation-motion", state.motion(), 2},
    };
    for (const auto &row : fields) {
        Field field;
        field.field =
            new VideoBoundTextField(QString::fromUtf16(row.name), row.model, row.lines, this);
        column()->addWidget(field.field);
        // Compared by address, since the rows hold references to the state's own models. The
        // motion field gets no chip row; its chips pointer stays null, which refresh tests before
        // calling refreshChips.
        if (&row.model != &state.motion()) {
            field.chips = new QWidget(this);
            field.chipLayout = new WrapLayout(6, field.chips);
            field.chipLayout->setContentsMargins(0, 0, 0, 0);
            column()->addWidget(field.chips);
        }
        m_fields.append(field);
    }

    m_subtitleTitle = new QLabel(this);
    m_subtitleTitle->setWordWrap(true);
    m_restore = new QPushButton(this);
    m_restore->setObjectName(u"video-creation-subtitle-restore"_s);
    m_restore->setProperty("variant", u"text"_s);
    connect(m_restore, &QPushButton::clicked, this, [this] {
        m_state.restoreSubtitleRecommendations();
    });
    m_heading = new QGridLayout;
    m_heading->setContentsMargins(0, 0, 0, 0);
    column()->addLayout(m_heading);
    // Needs the title, the restore button and the grid to exist already, as it puts the first two
    // into the third.
    placeHeading();
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_note->setProperty("tone", u"muted"_s);
    column()->addWidget(m_note);
    m_lines = new QVBoxLayout;
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(8);
    column()->addLayout(m_lines);
    m_add = new QPushButton(this);
    m_add->setObjectName(u"video-creation-subtitle-add"_s);
    m_add->setProperty("variant", u"outlined"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { m_state.addSubtitleLine(); });
    column()->addWidget(m_add, 0, Qt::AlignLeft);

    m_voice = new ModalSelectField(this);
    m_voice->setObjectName(u"video-creation-voice-profile"_s);
    m_voice->setOptionsKey(VideoCreationPageKeys::selectionModal());
    m_voice->setOnChangedAs<QString>([this](const QString &id) { m_state.setAudioProfileId(id); });
    column()->addWidget(m_voice);
    refreshTexts();
}

// Runs at the end of construction and is also handed to m_scopes, so each step replaces what an
// earlier call set and adds nothing twice.
void VideoCreativeFieldsCard::refreshTexts()
{
    const VideoTexts texts = VideoTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QString labels[] = {texts.productNameLabel(),
                              texts.sellingPointsLabel(),
                              texts.brandStyleLabel(),
                              texts.creativeDirectionLabel(),
                              texts.motionDirectionLabel()};
    for (int i = 0; i < m_fields.size(); ++i) {
        m_fields.at(i).field->setLabel(labels[i]);
        m_fields.at(i).field->setSuffix(i == kProductName || i == kMotion ? texts.optionalSuffix()
                                                                          : QString());
    }
    m_subtitleTitle->setText(texts.subtitleCopyTitle());
    m_subtitleTitle->setFont(theme.textTheme.titleSmall.font());
    m_restore->setText(texts.restoreSuggestionsLabel());
    m_restore->setIcon(VideoGlyphs::icon(VideoGlyphs::kRestore, 16, theme.scheme.primary));
    m_note->setText(texts.subtitleNote());
    m_note->setFont(theme.textTheme.bodySmall.font());
    m_add->setText(texts.addSubtitleLabel());
    m_add->setIcon(VideoGlyphs::icon(VideoGlyphs::kAdd, 16, theme.scheme.primary));
    m_voice->setLabel(texts.voiceProfileLabel());
    m_voice->setAccessibleName(texts.voiceProfileLabel());
    const bool chinese = m_state.languageCode() == u"zh";
    QList<ModalSelectOption> voices{ModalSelectOption::of(u"auto"_s, texts.voiceAutoLabel())};
    for (const ProductAudioProfile &profile : ProductAudioProfile::all())
        voices.append(
            ModalSelectOption::of(profile.id, chinese ? profile.labelZh : profile.labelEn));
    m_voice->setOptions(voices);
    // Last, because refresh sets the selected voice, which has to be matched against the options
    // just replaced.
    refresh();
}

void VideoCreativeFieldsCard::refresh()
{
    const bool enabled = !m_state.analyzingImage() && !m_state.generating();
    const std::optional<ProductVideoBriefResult> &brief = m_state.briefResult();
    for (int i = 0; i < m_fields.size(); ++i) {
        Field &field = m_fields[i];
        field.field->setEditingEnabled(enabled);
        if (field.chips)
            refreshChips(field,
                         brief ? suggestionsOf(brief->brief, i) : QList<ProductVideoSuggestion>{});
    }
    m_restore->setEnabled(enabled);

    const int count = m_state.subtitleLineCount();
    // Views are added and removed at the end only, since each is built for an index and not for a
    // particular line. Going from 4 lines to 3 deletes the view for index 3, whichever line was
    // removed.
    while (m_lineViews.size() > count)
        delete m_lineViews.takeLast();
    while (m_lineViews.size() < count) {
        auto *view = new VideoSubtitleLineView(m_state, int(m_lineViews.size()), this);
        m_lines->addWidget(view);
        // Shown now, not on the layout's later turn: a caller may look at it at once.
        view->show();
        m_lineViews.append(view);
    }
    for (VideoSubtitleLineView *view : m_lineViews)
        view->setEditingEnabled(enabled);
    // The same limit that addSubtitleLine checks, so the button is disabled when a click would do
    // nothing.
    m_add->setEnabled(enabled && count < VideoCreationPageState::kMaxSubtitleLines);
    m_voice->setValue(QVariant::fromValue(m_state.audioProfileId()));
    m_voice->setEnabled(enabled);
}

// Rebuilds the chips only when the suggestions differ from those last shown. An unchanged list
// just has its enabled state updated, so the buttons survive the frequent refreshes.
void VideoCreativeFieldsCard::refreshChips(Field &field,
                                           const QList<ProductVideoSuggestion> &suggestions)
{
    field.chips->setVisible(!suggestions.isEmpty());
    // field.shown starts out empty, so a field without suggestions takes this path from the first
    // call and has no buttons to update.
    if (suggestions == field.shown) {
        for (QPushButton *chip : field.chips->findChildren<QPushButton *>())
            chip->setEnabled(field.field->isEnabled() && field.field->field()->isEnabled());
        return;
    }
    field.shown = suggestions;
    // takeAt releases the layout item but not the button it manages. Deleting the item alone would
    // leave the old button as a child of field.chips, where findChildren would still find it.
    while (QLayoutItem *item = field.chipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    VideoBoundTextField *target = field.field;
    for (int i = 0; i < suggestions.size(); ++i) {
        const ProductVideoSuggestion &suggestion = suggestions.at(i);
        auto *chip = new QPushButton(suggestion.title, field.chips);
        chip->setObjectName(target->field()->objectName() + u"-chip-"_s + QString::number(i));
        chip->setProperty("variant", u"outlined"_s);
        chip->setEnabled(target->field()->isEnabled());
        // Copied for the handler, because suggestion refers into the caller's list, which may be
        // gone by the time of the click.
        const QString text = suggestion.text;
        connect(chip, &QPushButton::clicked, target, [target, text] {
            // Tested again at the click, as the field may have been disabled since the chip was
            // last refreshed.
            if (target->field()->isEnabled())
                target->replaceText(text);
        });
        field.chipLayout->addWidget(chip);
        chip->show();
    }
}

void VideoCreativeFieldsCard::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first; the heading is then arranged for the new width.
    OutlinedCard::resizeEvent(event);
    placeHeading();
}

void VideoCreativeFieldsCard::placeHeading()
{
    const bool inRow = width() >= kHeadingRowWidth;
    // Resizing calls this often, so an unchanged arrangement returns early. The count test lets
    // the first call through: m_headingInRow starts as true, and a wide card would otherwise
    // return with the grid still empty.
    if (inRow == m_headingInRow && m_heading->count() > 0)
        return;
    m_headingInRow = inRow;
    // Both are taken out before being placed again, so that neither sits in the grid twice. On the
    // first call they are not in it yet, and removeWidget then does nothing.
    m_heading->removeWidget(m_subtitleTitle);
    m_heading->removeWidget(m_restore);
    m_heading->addWidget(m_subtitleTitle, 0, 0);
    // At a width of 360 the title and the button share row 0; at 359 the button goes to row 1
    // below the title.
    if (inRow) {
        m_heading->addWidget(m_restore, 0, 1, Qt::AlignRight);
        // The title column takes the spare width, which pushes the button to the right edge.
        m_heading->setColumnStretch(0, 1);
    } else {
        m_heading->addWidget(m_restore, 1, 0, Qt::AlignRight);
    }
}
