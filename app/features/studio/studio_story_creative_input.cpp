/*
 * Builds the story's input form and keeps it in step with a page state that it borrows. An edit
 * goes from a field into the state's setter. The other way, syncForm copies the state's texts into
 * the fields, while refresh sets the select values, the enabled flags and the generate button. A
 * flag parts the two directions, so that filling the text fields is not taken for typing.
 * refreshTexts sets labels and translated options; like syncForm it ends in refresh.
 */
#include "features/studio/studio_story_creative_input.h"

#include "features/studio/desktop/studio_desktop_story_layout.h"
#include "features/studio/studio_story_stage_parts.h"
#include "features/studio/studio_story_workspace_page_state.h"
#include "features/studio/texts/studio_texts.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

ModalSelectField *select(const QString &name, std::function<void(const QString &)> onChanged)
{
    auto *field = new ModalSelectField;
    field->setObjectName(name);
    field->setOptionsKey(name + u"-options"_s);
    field->setOnChangedAs<QString>(std::move(onChanged));
    return field;
}

QList<ModalSelectOption> options(const QList<std::pair<QString, QString>> &choices)
{
    QList<ModalSelectOption> list;
    for (const auto &[value, label] : choices)
        list.append(ModalSelectOption::of(value, label));
    return list;
}

// Hands the label back through the reference, because its text is set only later, in refreshTexts.
// As its buddy, the field takes the focus when the label's shortcut is pressed.
QLineEdit *lineField(const QString &name, QLabel *&label)
{
    label = new QLabel;
    label->setObjectName(name + u"-label"_s);
    auto *field = new QLineEdit;
    field->setObjectName(name);
    label->setBuddy(field);
    return field;
}

// Puts the label above the field. With a suffix the two share a row, in which the field takes the
// spare width.
QWidget *labelled(QLabel *label, QWidget *field, QLabel *suffix = nullptr)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label);
    if (!suffix) {
        column->addWidget(field);
        return box;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(field, 1);
    row->addWidget(suffix);
    column->addLayout(row);
    return box;
}

// A small ring in place of the button's icon while it waits.
QIcon ringIcon(const QColor &color)
{
    // 36 pixels at a ratio of 2 make 18 logical ones, the size of the play icon it replaces, so
    // the button keeps its layout.
    QPixmap pixmap(36, 36);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // The pen is 2 wide and reaches 1 beyond the rectangle on each side, so a box from 1 to 17
    // just fits into 18. Angles count in sixteenths of a degree: the arc starts at the top and
    // runs three quarters clockwise, ending on the left.
    painter.drawArc(QRectF(1, 1, 16, 16), 90 * 16, -270 * 16);
    return QIcon(pixmap);
}

} // namespace

StudioStoryCreativeInput::StudioStoryCreativeInput(StudioStoryWorkspacePageState &state,
                                                   QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"studio-story-creative-input"_s);
    m_heading = new QLabel;
    m_heading->setObjectName(u"studio-story-input-heading"_s);
    m_hint = new QLabel;
    m_hint->setObjectName(u"studio-story-input-hint"_s);
    m_hint->setProperty("tone", u"muted"_s);
    m_hint->setWordWrap(true);
    m_description = new CountedTextField(CountedTextField::Counting::utf16Units,
                                         StudioStoryWorkspacePageState::kSourceTextLimit,
                                         7,
                                         14);
    m_description->setObjectName(u"studio-story-source-field"_s);
    m_description->editor()->setObjectName(u"studio-story-source-text"_s);
    connect(m_description, &CountedTextField::textChanged, this, [this] {
        // Without this test, the setText in syncForm would send the text back into the state in
        // the middle of the sync.
        if (!m_syncing)
            m_state.setSourceText(m_description->text());
    });

    m_sourceType = select(u"studio-story-source-type"_s,
                          [this](const QString &value) { m_state.setSourceType(value); });
    m_aspectRatio = select(u"studio-story-aspect-ratio"_s,
                           [this](const QString &value) { m_state.setAspectRatio(value); });
    // Ratios and resolutions read the same in every language, so their options are set once here;
    // the translated ones are set in refreshTexts.
    m_aspectRatio->setOptions(
        options({{u"16:9"_s, u"16:9"_s}, {u"9:16"_s, u"9:16"_s}, {u"1:1"_s, u"1:1"_s}}));
    m_resolution = select(u"studio-story-resolution"_s,
                          [this](const QString &value) { m_state.setVideoResolution(value); });
    m_resolution->setOptions(
        options({{u"480P"_s, u"480P"_s}, {u"720P"_s, u"720P"_s}, {u"1080P"_s, u"1080P"_s}}));
    m_contentLocale = select(u"studio-story-content-locale"_s,
                             [this](const QString &value) { m_state.setContentLocale(value); });
    auto *pair = new QWidget;
    auto *pairRow = new QHBoxLayout(pair);
    pairRow->setContentsMargins(0, 0, 0, 0);
    pairRow->setSpacing(12);
    pairRow->addWidget(m_aspectRatio, 1);
    pairRow->addWidget(m_resolution, 1);

    m_duration = lineField(u"studio-story-duration"_s, m_durationLabel);
    m_duration->setPlaceholderText(u"60"_s);
    // Only a hint for on-screen keyboards and other input methods. It checks nothing, so the state
    // can receive any text here.
    m_duration->setInputMethodHints(Qt::ImhDigitsOnly);
    m_seconds = new QLabel;
    m_seconds->setObjectName(u"studio-story-duration-suffix"_s);
    m_seconds->setProperty("tone", u"muted"_s);
    connect(m_duration, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_syncing)
            m_state.setDurationText(text);
    });
    m_audience = lineField(u"studio-story-audience"_s, m_audienceLabel);
    connect(m_audience, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_syncing)
            m_state.setAudienceText(text);
    });
    m_genre = lineField(u"studio-story-genre"_s, m_genreLabel);
    connect(m_genre, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_syncing)
            m_state.setGenreText(text);
    });

    m_generate = new QPushButton;
    m_generate->setObjectName(u"studio-story-generate"_s);
    connect(m_generate, &QPushButton::clicked, this, [this] {
        runDetached(m_state.generateStory(), u"studio story generate"_s);
    });

    // Takes the widgets as they are now, so every field and label has to exist by this point.
    m_layout = new StudioDesktopStoryInput({m_heading, m_hint, m_description},
                                           {m_sourceType,
                                            studioStoryDivider(u"input-output"_s),
                                            pair,
                                            m_contentLocale,
                                            labelled(m_durationLabel, m_duration, m_seconds),
                                            studioStoryDivider(u"input-positioning"_s),
                                            labelled(m_audienceLabel, m_audience),
                                            labelled(m_genreLabel, m_genre),
                                            studioStoryDivider(u"input-action"_s),
                                            studioStoryAction(m_generate)},
                                           this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_layout);
    // refreshTexts has to follow: it brings the options of the source type and the content
    // language, and then sets the chosen values again through refresh.
    syncForm();
    refreshTexts();
}

// Each text is set only when it differs. Setting an equal one would still move the cursor to the
// end and drop the undo history of a field being typed in.
void StudioStoryCreativeInput::syncForm()
{
    m_syncing = true;
    if (m_description->text() != m_state.sourceText())
        m_description->setText(m_state.sourceText());
    if (m_duration->text() != m_state.durationText())
        m_duration->setText(m_state.durationText());
    if (m_audience->text() != m_state.audienceText())
        m_audience->setText(m_state.audienceText());
    if (m_genre->text() != m_state.genreText())
        m_genre->setText(m_state.genreText());
    // The fields' signals are handled directly within setText, so none is still on its way when
    // the flag drops.
    m_syncing = false;
    refresh();
}

void StudioStoryCreativeInput::refresh()
{
    // busy locks the whole form, while an active job only blocks the button and changes its text,
    // so the fields can still be edited during a job.
    const bool busy = m_state.busy();
    const bool active = m_state.jobActive();
    m_sourceType->setValue(m_state.sourceType());
    m_aspectRatio->setValue(m_state.aspectRatio());
    m_resolution->setValue(m_state.videoResolution());
    m_contentLocale->setValue(m_state.contentLocale());
    // The type is written out because the pointers are of different classes, from which no common
    // element type can be deduced.
    for (QWidget *control : std::initializer_list<QWidget *>{m_description,
                                                             m_sourceType,
                                                             m_aspectRatio,
                                                             m_resolution,
                                                             m_contentLocale,
                                                             m_duration,
                                                             m_audience,
                                                             m_genre})
        control->setEnabled(!busy);
    m_generate->setEnabled(!busy && !active);
    const StudioTexts texts = StudioTexts::of(this);
    m_generate->setText(active ? texts.storyGenerating() : texts.storyGeneratePlan());
    const VantleAppTheme &theme = ThemeScope::of(this);
    // Read after setEnabled above, since the icon is drawn in a fixed colour that has to match the
    // button's new state. isEnabled is also false when a parent widget is disabled.
    const QColor color = m_generate->isEnabled() ? theme.components.filledButton.foreground
                                                 : theme.colors.textDisabled;
    m_generate->setIcon(busy || active ? ringIcon(color)
                                       : LucideGlyphs::icon(LucideGlyphs::kPlay, 18, color));
}

void StudioStoryCreativeInput::refreshTexts()
{
    const StudioTexts texts = StudioTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_heading->setText(texts.storyStartingPoint());
    m_heading->setFont(theme.textTheme.titleMedium.font());
    m_hint->setText(texts.storyInputHint());
    m_description->setLabel(texts.storyCreativeDescription());
    // The placeholder needs the concrete editor class; with an editor of another kind this step is
    // skipped.
    if (auto *edit = qobject_cast<QPlainTextEdit *>(m_description->editor()))
        edit->setPlaceholderText(texts.storyCreativePlaceholder());
    m_sourceType->setLabel(texts.storySourceType());
    // The first of each pair is the value the state keeps and the second is only shown, so a
    // change of language leaves the choice as it was.
    m_sourceType->setOptions(options({{u"auto"_s, texts.storyAutoDetect()},
                                      {u"keywords"_s, texts.storyKeywords()},
                                      {u"novel"_s, texts.storyNovel()},
                                      {u"script"_s, texts.storyScript()}}));
    m_aspectRatio->setLabel(texts.storyAspectRatio());
    m_resolution->setLabel(texts.storyResolution());
    m_contentLocale->setLabel(texts.storyContentLanguage());
    m_contentLocale->setOptions(options({{u"auto"_s, texts.storyAutoDetect()},
                                         {u"zh-CN"_s, texts.storySimplifiedChinese()},
                                         {u"en-US"_s, texts.storyEnglish()}}));
    m_durationLabel->setText(texts.storyDuration());
    // Gives screen readers the same name for the field that the label shows.
    m_duration->setAccessibleName(texts.storyDuration());
    m_seconds->setText(texts.storySeconds());
    m_audienceLabel->setText(texts.storyAudience());
    m_audience->setAccessibleName(texts.storyAudience());
    m_genreLabel->setText(texts.storyGenre());
    m_genre->setAccessibleName(texts.storyGenre());
    // Sets the select values again after their options were replaced, and redraws the button in
    // the current language and theme.
    refresh();
}
