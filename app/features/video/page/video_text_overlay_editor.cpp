/*
 * Builds a form over a private copy of an overlay draft and hands the edited draft back through
 * the navigator. Choices and switches write straight into m_style, m_enabled and
 * m_backgroundEnabled, and refreshControls() mirrors that state back into the controls. The text
 * and colour fields instead hold their own content until savedDraft() merges it with the style.
 * Widgets must exist before anything is filled in, so buildContent() runs first, then
 * refreshTexts() supplies labels and options, then refreshControls() selects values. open() waits
 * on the modal that close() pops.
 */
#include "features/video/page/video_text_overlay_editor.h"

#include "core/theme/scaled_font.h"
#include "features/video/page/video_creation_page_keys.h"
#include "features/video/video_texts.h"

#include "core/strings/app_strings_scope.h"
#include "platform/controls/glyph_icon.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"
#include "platform/scope_follower.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

constexpr int kSpacing = 10;
constexpr int kPadding = 16;
// Pixel sizes offered in the size field; refreshTexts() labels them, for example "36 px".
const QList<int> kFontSizes = {36, 48, 60, 72, 84};

QFrame *divider(QWidget *parent)
{
    // A hairline in the theme's muted colour rather than the text colour.
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    // A plain child widget does not paint its background by default, so without this the one-pixel
    // strip would not show.
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    return line;
}

// The colour is read from the palette at the moment of the call, so the icon has to be built again
// after a theme change; refreshTexts() does that for the chips.
QIcon sparkleIcon(const QWidget *widget)
{
    const QColor color = widget->palette().color(QPalette::Highlight);
    return GlyphIcon::icon(
        16, widget->devicePixelRatioF(), {{.color = color}}, [](QPainter &p, const QColor &c) {
            QPainterPath star;
            // A four-pointed star in a 16 by 16 box. The tips lie at (8,1), (15,8), (8,15) and
            // (1,8), and the control points one unit from the centre (8,8) pull the edges inward.
            star.moveTo(8, 1);
            star.quadTo(9, 7, 15, 8);
            star.quadTo(9, 9, 8, 15);
            star.quadTo(7, 9, 1, 8);
            star.quadTo(7, 7, 8, 1);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPath(star);
        });
}

VideoTextOverlayStyle presetStyle(const QString &preset)
{
    if (preset == u"banner"_s)
        return VideoTextOverlayStyle::banner();
    if (preset == u"badge"_s)
        return VideoTextOverlayStyle::badge();
    if (preset == u"clean"_s)
        return VideoTextOverlayStyle::clean();
    // Reached for "endcard" and equally for a name that matches none of the above, so the function
    // always gives a style.
    return VideoTextOverlayStyle::endCard();
}

// A style without a background still needs a colour to show in the field and to fall back on in
// savedDraft().
QString backgroundOf(const VideoTextOverlayStyle &style)
{
    return style.backgroundColor.value_or(
        QString::fromLatin1(VideoTextOverlayEditor::kDefaultBackground));
}

// The name argument is a pointer to an AppStrings member function, which lets one helper serve the
// preset, font, position, alignment and animation fields. The untranslated value is what gets
// stored in the style; only the label depends on the language.
QList<ModalSelectOption> textOptions(const QStringList &values,
                                     QString (AppStrings::*name)(const QString &) const,
                                     const AppStrings &strings)
{
    QList<ModalSelectOption> options;
    for (const QString &value : values)
        options.append(ModalSelectOption::of(value, (strings.*name)(value)));
    return options;
}

} // namespace

// The background switch gets its own flag, taken from whether the draft's style has a colour.
// Switching it off therefore leaves m_style untouched, and the colour is only dropped from the
// draft that savedDraft() builds.
VideoTextOverlayEditor::VideoTextOverlayEditor(VideoTextOverlayDraft draft,
                                               QList<VideoTextOverlaySuggestion> suggestions,
                                               QWidget *parent)
    : QWidget(parent)
    , m_enabled(draft.enabled)
    , m_style(draft.style)
    , m_backgroundEnabled(draft.style.backgroundColor.has_value())
    , m_suggestions(std::move(suggestions))
{
    setObjectName(VideoCreationPageKeys::overlayEditor(u"sheet"_s));
    buildContent();
    m_text->setPlainText(draft.text.left(kMaxTextLength));
    m_textColor->setText(m_style.color);
    m_backgroundColor->setText(backgroundOf(m_style));
    m_outlineColor->setText(m_style.outlineColor);
    // A style change also runs refreshTexts(), because the chip icons depend on the palette and
    // the shortened chip labels on the font.
    new ScopeFollower(this,
                      ScopeFollower::Callbacks{.texts = [this] { refreshTexts(); },
                                               .style = [this] { refreshTexts(); },
                                               .any = {}});
    // Options are set before refreshControls() picks the current value among them.
    refreshTexts();
    refreshControls();
}

void VideoTextOverlayEditor::buildContent()
{
    const auto name = [](QWidget *widget, const QString &control) {
        widget->setObjectName(VideoCreationPageKeys::overlayEditor(control));
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, 0, kPadding, kPadding);
    column->setSpacing(kSpacing);

    auto *header = new QHBoxLayout;
    m_title = new QLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont = scaledFont(titleFont, 1.15);
    m_title->setFont(titleFont);
    m_closeIcon = new QToolButton(this);
    name(m_closeIcon, u"close-icon"_s);
    m_closeIcon->setText(u"\u2715"_s);
    m_closeIcon->setAutoRaise(true);
    header->addWidget(m_title, 1);
    header->addWidget(m_closeIcon);
    column->addLayout(header);
    column->addWidget(divider(this));

    m_enabledSwitch = new QCheckBox(this);
    name(m_enabledSwitch, u"enabled"_s);
    column->addWidget(m_enabledSwitch);

    m_textLabel = new QLabel(this);
    m_text = new QPlainTextEdit(this);
    name(m_text, u"text"_s);
    // Tab moves on to the next control instead of typing a tab character into the overlay text.
    m_text->setTabChangesFocus(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int lineHeight = m_text->fontMetrics().lineSpacing();
    // Room for two lines, the document margin above and below, and 12 extra pixels. With a line
    // spacing of 16 and a margin of 4 that is 32 + 8 + 12 = 52.
    m_text->setFixedHeight(lineHeight * 2 + 2 * int(m_text->document()->documentMargin()) + 12);
    m_textHelp = new QLabel(this);
    m_textHelp->setWordWrap(true);
    m_textHelp->setForegroundRole(QPalette::PlaceholderText);
    m_textLabel->setBuddy(m_text);
    column->addWidget(m_textLabel);
    column->addWidget(m_text);
    column->addWidget(m_textHelp);

    m_suggestionsCaption = new QLabel(this);
    m_suggestionsCaption->setVisible(!m_suggestions.isEmpty());
    column->addWidget(m_suggestionsCaption);
    if (!m_suggestions.isEmpty()) {
        auto *chips = new QVBoxLayout;
        chips->setSpacing(6);
        // Chips are appended in the order of m_suggestions, so a row number is valid in both
        // lists. refreshTexts() and the click handler rely on this.
        for (int row = 0; row < m_suggestions.size(); ++row) {
            auto *chip = new QToolButton(this);
            name(chip, u"suggestion-%1"_s.arg(row));
            chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The chip's label is shortened to kChipLabelWidth, so the tooltip carries the whole
            // text.
            chip->setToolTip(m_suggestions.at(row).text);
            chips->addWidget(chip, 0, Qt::AlignLeft);
            connect(chip, &QToolButton::clicked, this, [this, row] {
                applySuggestion(m_suggestions.at(row));
            });
            m_chips.append(chip);
        }
        column->addLayout(chips);
    }

    // Takes the member pointer by reference so that it can assign the new field to it. Labels and
    // options are left to refreshTexts(), which has the strings.
    const auto select = [this, &name, column](ModalSelectField *&field, const QString &control) {
        field = new ModalSelectField(this);
        name(field, control);
        field->setOptionsKey(VideoCreationPageKeys::selectionModal());
        column->addWidget(field);
    };
    select(m_preset, u"preset"_s);
    select(m_font, u"font"_s);
    select(m_size, u"size"_s);
    select(m_position, u"position"_s);
    select(m_align, u"align"_s);
    select(m_animation, u"animation"_s);
    // The callback type has to fit the type of the option values: text for these fields, int for
    // the size. Apart from the preset, each callback passes copyWith() just the one property that
    // changed and lets setStyle() store the result.
    m_preset->setOnChangedAs<QString>([this](const QString &value) { applyPreset(value); });
    m_font->setOnChangedAs<QString>(
        [this](const QString &value) { setStyle(m_style.copyWith({.fontFamily = value})); });
    m_size->setOnChangedAs<int>(
        [this](const int &value) { setStyle(m_style.copyWith({.fontSize = value})); });
    m_position->setOnChangedAs<QString>(
        [this](const QString &value) { setStyle(m_style.copyWith({.position = value})); });
    m_align->setOnChangedAs<QString>(
        [this](const QString &value) { setStyle(m_style.copyWith({.align = value})); });
    m_animation->setOnChangedAs<QString>(
        [this](const QString &value) { setStyle(m_style.copyWith({.animation = value})); });

    // No signal is connected to the colour fields. While the user types, m_style keeps its earlier
    // colour, which savedDraft() uses when the typed one is not valid.
    const auto colourField =
        [this, &name, column](QLabel *&label, QLineEdit *&field, const QString &control) {
            label = new QLabel(this);
            field = new QLineEdit(this);
            name(field, control);
            label->setBuddy(field);
            column->addWidget(label);
            column->addWidget(field);
        };
    colourField(m_textColorLabel, m_textColor, u"text-color"_s);
    colourField(m_outlineColorLabel, m_outlineColor, u"outline-color"_s);
    m_backgroundSwitch = new QCheckBox(this);
    name(m_backgroundSwitch, u"background"_s);
    column->addWidget(m_backgroundSwitch);
    colourField(m_backgroundColorLabel, m_backgroundColor, u"background-color"_s);
    m_boldSwitch = new QCheckBox(this);
    name(m_boldSwitch, u"bold"_s);
    column->addWidget(m_boldSwitch);

    column->addWidget(divider(this));
    auto *actions = new QHBoxLayout;
    m_close = new QPushButton(this);
    name(m_close, u"close"_s);
    m_close->setFlat(true);
    m_save = new QPushButton(this);
    name(m_save, u"save"_s);
    m_save->setDefault(true);
    actions->addStretch();
    actions->addWidget(m_close);
    actions->addWidget(m_save);
    column->addLayout(actions);

    // Switches act on their state, so a screen reader's toggle does what a click does.
    connect(m_enabledSwitch, &QCheckBox::toggled, this, [this](bool on) { m_enabled = on; });
    // Only the flag changes here. The colour field is hidden, not emptied, so switching the
    // background on again brings back what was typed.
    connect(m_backgroundSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_backgroundEnabled = on;
        refreshControls();
    });
    connect(m_boldSwitch, &QCheckBox::toggled, this, [this](bool on) {
        setStyle(m_style.copyWith({.bold = on}));
    });
    // Keeps the text within kMaxTextLength on typing and pasting. Pasting 90 characters sets the
    // first 80, which emits textChanged again; that nested call finds 80 and returns, so the
    // recursion ends.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        if (text.size() <= kMaxTextLength)
            return;
        m_text->setPlainText(text.left(kMaxTextLength));
        // setPlainText() puts the cursor at the start, so it is moved back to the end for typing
        // to go on.
        m_text->moveCursor(QTextCursor::End);
    });
    connect(m_closeIcon, &QToolButton::clicked, this, [this] { close(std::nullopt); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(std::nullopt); });
    connect(m_save, &QPushButton::clicked, this, [this] { close(savedDraft()); });
}

// Sets every label, option list and accessible name, both at construction and whenever the
// language or style changes. It leaves the typed text and colours alone, so edits survive such a
// change.
void VideoTextOverlayEditor::refreshTexts()
{
    // The leading :: is needed because the local variable hides the function of the same name.
    const AppStrings &strings = ::strings(this);
    const VideoTexts texts(strings);
    m_title->setText(texts.editStyleLabel());
    m_closeIcon->setToolTip(strings.closeLabel());
    m_closeIcon->setAccessibleName(strings.closeLabel());
    m_enabledSwitch->setText(texts.showAdvertisingTextLabel());
    m_textLabel->setText(texts.advertisingTextLabel());
    m_text->setAccessibleName(texts.advertisingTextLabel());
    m_textHelp->setText(texts.advertisingTextHelp());
    m_suggestionsCaption->setText(texts.aiRecommendedLabel());
    for (int row = 0; row < m_chips.size(); ++row) {
        const VideoTextOverlaySuggestion &suggestion = m_suggestions.at(row);
        // Line breaks become slashes to keep the chip on one line: a label "Offer" with the text
        // "Buy now", line break, "Save 10%" gives "Offer · Buy now / Save 10%".
        const QString label = (strings.isChinese() ? suggestion.labelZh : suggestion.labelEn) +
                              u" \u00b7 "_s + QString(suggestion.text).replace(u'\n', u" / "_s);
        QToolButton *chip = m_chips.at(row);
        chip->setIcon(sparkleIcon(chip));
        // Measured with the chip's own font. The accessible name below gets the unshortened label.
        chip->setText(chip->fontMetrics().elidedText(label, Qt::ElideRight, kChipLabelWidth));
        chip->setAccessibleName(label);
    }
    m_preset->setLabel(texts.textPresetLabel());
    // These values are the names that presetStyle() compares against; "endcard" is the one it
    // handles by its final return.
    m_preset->setOptions(textOptions({u"clean"_s, u"banner"_s, u"badge"_s, u"endcard"_s},
                                     &AppStrings::overlayPresetName,
                                     strings));
    m_font->setLabel(texts.fontLabel());
    m_font->setOptions(
        textOptions({u"sans"_s, u"serif"_s, u"mono"_s}, &AppStrings::overlayFontName, strings));
    m_size->setLabel(texts.textSizeLabel());
    QList<ModalSelectOption> sizes;
    for (const int size : kFontSizes)
        sizes.append(ModalSelectOption::of(size, u"%1 px"_s.arg(size)));
    m_size->setOptions(sizes);
    m_position->setLabel(texts.positionLabel());
    m_position->setOptions(textOptions(
        {u"top"_s, u"center"_s, u"bottom"_s}, &AppStrings::overlayPositionName, strings));
    m_align->setLabel(texts.alignmentLabel());
    m_align->setOptions(
        textOptions({u"left"_s, u"center"_s, u"right"_s}, &AppStrings::overlayAlignName, strings));
    m_animation->setLabel(texts.animationLabel());
    m_animation->setOptions(
        textOptions({u"none"_s, u"fade"_s, u"pop"_s}, &AppStrings::overlayAnimationName, strings));
    m_textColorLabel->setText(texts.textColorLabel());
    m_textColor->setAccessibleName(texts.textColorLabel());
    m_outlineColorLabel->setText(texts.outlineColorLabel());
    m_outlineColor->setAccessibleName(texts.outlineColorLabel());
    m_backgroundSwitch->setText(texts.showTextBackgroundLabel());
    m_backgroundColorLabel->setText(texts.backgroundColorLabel());
    m_backgroundColor->setAccessibleName(texts.backgroundColorLabel());
    m_boldSwitch->setText(texts.boldLabel());
    m_close->setText(strings.closeLabel());
    m_save->setText(texts.saveLabel());
}

// Called after each state change that other controls must reflect. The text and colour fields are
// left out on purpose of their separate state: writing m_style's colours here would overwrite what
// the user is typing.
void VideoTextOverlayEditor::refreshControls()
{
    // The blockers last until the end of the function. Without them a changed check mark would run
    // its toggled handler, and those of the background and bold switches call refreshControls()
    // again from inside itself.
    const QSignalBlocker quietEnabled(m_enabledSwitch);
    const QSignalBlocker quietBackground(m_backgroundSwitch);
    const QSignalBlocker quietBold(m_boldSwitch);
    m_enabledSwitch->setChecked(m_enabled);
    m_backgroundSwitch->setChecked(m_backgroundEnabled);
    m_boldSwitch->setChecked(m_style.bold);
    m_backgroundColorLabel->setVisible(m_backgroundEnabled);
    m_backgroundColor->setVisible(m_backgroundEnabled);
    m_preset->setValue(QVariant::fromValue(m_style.preset));
    m_font->setValue(QVariant::fromValue(m_style.fontFamily));
    m_size->setValue(QVariant::fromValue(m_style.fontSize));
    m_position->setValue(QVariant::fromValue(m_style.position));
    m_align->setValue(QVariant::fromValue(m_style.align));
    m_animation->setValue(QVariant::fromValue(m_style.animation));
}

// Replaces the whole style, so callers pass a complete copy of m_style with their change applied.
// The background flag and the typed colours are not affected.
void VideoTextOverlayEditor::setStyle(const VideoTextOverlayStyle &style)
{
    m_style = style;
    refreshControls();
}

void VideoTextOverlayEditor::applyPreset(const QString &preset)
{
    VideoTextOverlayStyle style = presetStyle(preset);
    // The font is copied from the current style before m_style is overwritten.
    style.fontFamily = m_style.fontFamily;
    m_style = style;
    m_backgroundEnabled = style.backgroundColor.has_value();
    // A preset without a background leaves the field's text as it was, so switching the background
    // on later offers the earlier colour. The text and outline colour fields are not written
    // either, and a valid colour in them takes precedence over the preset's in savedDraft().
    if (style.backgroundColor)
        m_backgroundColor->setText(*style.backgroundColor);
    refreshControls();
}

// Unlike a preset, a suggestion replaces the font too, fills in the text and switches the overlay
// on. The colour fields must be written along with m_style, since savedDraft() reads them first
// and would otherwise return the previous colours.
void VideoTextOverlayEditor::applySuggestion(const VideoTextOverlaySuggestion &suggestion)
{
    m_enabled = true;
    m_style = suggestion.style;
    m_backgroundEnabled = suggestion.style.backgroundColor.has_value();
    // Cut beforehand, so the textChanged handler finds nothing to shorten.
    m_text->setPlainText(suggestion.text.left(kMaxTextLength));
    m_textColor->setText(suggestion.style.color);
    m_outlineColor->setText(suggestion.style.outlineColor);
    if (suggestion.style.backgroundColor)
        m_backgroundColor->setText(*suggestion.style.backgroundColor);
    refreshControls();
}

QString VideoTextOverlayEditor::validHex(const QString &value, const QString &fallback)
{
    // Static, so the pattern is built once. It lists only upper-case letters because the candidate
    // is converted first: " #1a2b3c " becomes "#1A2B3C", while "#FFF" has too few digits and gives
    // the fallback. The fallback itself is returned unchecked.
    static const QRegularExpression kHex(u"^#[0-9A-F]{6}$"_s);
    const QString candidate = value.trimmed().toUpper();
    return kHex.match(candidate).hasMatch() ? candidate : fallback;
}

// Merges the fields into a copy of the style and leaves the editor's own state unchanged, so it
// can be called at any time.
VideoTextOverlayDraft VideoTextOverlayEditor::savedDraft() const
{
    VideoTextOverlayStyle::Changes changes;
    changes.color = validHex(m_textColor->text(), m_style.color);
    if (m_backgroundEnabled)
        changes.backgroundColor = validHex(m_backgroundColor->text(), backgroundOf(m_style));
    else
        changes.clearBackgroundColor = true;
    changes.outlineColor = validHex(m_outlineColor->text(), m_style.outlineColor);
    // The text is trimmed only here, so one made of spaces alone is saved as empty.
    return VideoTextOverlayDraft{.enabled = m_enabled,
                                 .text = m_text->toPlainText().trimmed(),
                                 .style = m_style.copyWith(changes)};
}

// Without a navigator above the editor nothing happens. A draft is popped as the type that open()
// requests from showAppModal(); popping without a value is how the two close buttons report that
// nothing was saved.
void VideoTextOverlayEditor::close(std::optional<VideoTextOverlayDraft> result)
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return;
    if (result)
        navigator->pop(QVariant::fromValue(*result));
    else
        navigator->pop();
}

QCoro::Task<std::optional<VideoTextOverlayDraft>> VideoTextOverlayEditor::open(
    QWidget *context, VideoTextOverlayDraft draft, QList<VideoTextOverlaySuggestion> suggestions)
{
    // Created without a parent and passed to showAppModal() for display. The draft and suggestions
    // are moved in, as this function does not need them again.
    auto *editor = new VideoTextOverlayEditor(std::move(draft), std::move(suggestions));
    AppModalOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.useSafeArea = true;
    options.scrollDesktopContent = true;
    QCoro::Task<std::optional<VideoTextOverlayDraft>> shown =
        showAppModal<VideoTextOverlayDraft>(context, editor, std::move(options));
    // Suspends here until the modal has closed.
    const std::optional<VideoTextOverlayDraft> result = co_await std::move(shown);
    co_return result;
}
