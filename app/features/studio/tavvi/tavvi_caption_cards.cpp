/*
 * Builds the two kinds of card for an export's captions: one for transcribing and saving the list,
 * and one for editing a single caption. Both read the workspace state when they are built and send
 * clicks and edits back to it by position. The state's changed signal then updates the invalid
 * lines and the save button. Everything else, such as titles, field contents and whether the
 * fields are enabled, keeps the values read at construction, so a card has to be rebuilt to show
 * those anew.
 */
#include "features/studio/tavvi/tavvi_caption_cards.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_junctions.h"
#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_share.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_text_output.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTimeLimit = 32;
constexpr int kCaptionLimit = 200;

// The caption at position, null when there is none.
Json captionAt(const Json &captions, int position)
{
    // The position is checked before the conversion to an unsigned index, where -1 would become a
    // huge number. Callers get a copy, so a later change to the list does not reach them.
    if (!captions.is_array() || position < 0 || position >= int(captions.size()))
        return Json();
    return captions[std::size_t(position)];
}

QLabel *title(const QString &text, const VantleAppTheme &theme, const QString &key = {})
{
    QLabel *label = tavviPlainLabel(key);
    label->setText(text);
    label->setFont(theme.textTheme.titleSmall.font());
    return label;
}

QLabel *invalidLine(const QString &key, const TavviStrings &texts)
{
    QLabel *label = tavviPlainLabel(key);
    label->setText(texts.tavviCaptionInvalid());
    label->setProperty("tone", u"error"_s);
    return label;
}

QPushButton *button(const QString &key, const QString &text, const char *variant)
{
    auto *button = new QPushButton(tavviButtonText(text));
    button->setObjectName(key);
    button->setProperty("variant", QString::fromLatin1(variant));
    // The accessible name gets the text as it was passed in, not the form tavviButtonText() makes
    // for the button's face.
    button->setAccessibleName(text);
    return button;
}

} // namespace

// The card keeps a reference to the state, and its click handlers keep a pointer to it, so the
// state must outlive the card. The context widget supplies the texts and theme here and is the
// page the save dialog later belongs to.
TavviSubtitleCard::TavviSubtitleCard(TavviWorkspacePageState &state, QWidget *context)
    : OutlinedCard(u"tavvi-subtitles"_s, 16, 12), m_state(state)
{
    const TavviStrings texts = TavviStrings::of(context);
    const VantleAppTheme &theme = ThemeScope::of(context);
    TavviWorkspacePageState *owner = &state;
    // Read once: the stale notice and the transcribe button do not follow later changes of the
    // export.
    const bool current = state.currentExport();
    column()->addWidget(title(texts.tavviSubtitles(), theme));
    QLabel *intro = tavviPlainLabel();
    intro->setText(texts.captionsIntro());
    column()->addWidget(intro);
    if (!current) {
        QLabel *stale = tavviPlainLabel(u"tavvi-captions-stale"_s);
        stale->setText(texts.tavviStaleExport());
        column()->addWidget(stale);
    }
    QPushButton *transcribe = button(u"tavvi-transcribe"_s, texts.tavviTranscribe(), "outlined");
    transcribe->setEnabled(current);
    connect(transcribe, &QPushButton::clicked, this, [owner] { owner->transcribe(); });
    column()->addWidget(transcribe, 0, Qt::AlignLeft);

    m_invalid = invalidLine(u"tavvi-captions-invalid"_s, texts);
    column()->addWidget(m_invalid);
    m_save = button(u"tavvi-save-srt"_s, texts.captionsSaveSrt(), "outlined");
    // The page, not the card: the card may be rebuilt while the save dialog is open.
    const QPointer<QWidget> page(context);
    // The conditions of the enabled button are tested again at the click, together with the page
    // still being there. The subtitle text is made from the captions as they are at that moment,
    // not as they were when the card was built.
    connect(m_save, &QPushButton::clicked, this, [owner, page] {
        if (!page || !owner->validCaptions() || owner->reportedCaptions())
            return;
        // Every text goes into the file as it stands, untrimmed.
        runDetached(shareTavviText(page, tavviSrt(owner->media().captions), u"captions.srt"_s),
                    u"tavvi save captions"_s);
    });
    column()->addWidget(m_save, 0, Qt::AlignLeft);
    connect(&state, &TavviWorkspacePageState::changed, this, [this] { follow(); });
    // The first call sets the starting visibility, since the signal only reports later changes.
    follow();
}

void TavviSubtitleCard::follow()
{
    // With no captions both controls are hidden. With a list that is not valid, the message shows
    // and the button is disabled. With a valid list that has been reported, the button is visible
    // but disabled, and no message explains it.
    const bool listed = !m_state.media().captions.empty();
    const bool valid = m_state.validCaptions();
    m_invalid->setVisible(listed && !valid);
    m_save->setVisible(listed);
    m_save->setEnabled(valid && !m_state.reportedCaptions());
}

// Positions count from zero and the title from one: position 2 gives the key
// "tavvi-caption-card-2" and the title for caption 3.
TavviCaptionCard::TavviCaptionCard(TavviWorkspacePageState &state, int position, QWidget *context)
    : OutlinedCard(u"tavvi-caption-card-"_s + QString::number(position), 16, 12), m_state(state)
{
    const TavviStrings texts = TavviStrings::of(context);
    const VantleAppTheme &theme = ThemeScope::of(context);
    const Json caption = captionAt(state.media().captions, position);
    // The card stays empty when the position names no caption. m_invalid is then still null, so
    // the signal that uses it must not be connected before this point.
    if (!caption.is_object())
        return;
    // The callbacks below address the caption by its position, so a card is good only for the list
    // it was built from. If entry 1 left the list, the card built for position 2 would write to
    // the former entry 3.
    TavviWorkspacePageState *owner = &state;
    const bool editable = !state.blocked() && state.currentExport();
    const std::optional<QString> source = state.media().captionSourceId;
    // Each field is bound under its own key. Source "a", revision 3 and position 2 give
    // "caption:a:3:2:start" for the start field. With the source and revision in the key, the same
    // position in another export or at another revision does not share a key with this one.
    const QString identity = u"caption:"_s + source.value_or(QString()) + u':' +
                             QString::number(state.navigation().revision) + u':' +
                             QString::number(position) + u':';
    const QString suffix = u'-' + QString::number(position);

    QList<QWidget *> children{title(texts.deckCaption(position + 1), theme)};
    // The name serves as the JSON key, as part of the object name, as the end of the binding key
    // and as the argument that tells writeCaptionTime() which end to change.
    for (const char *name : {"start", "end"}) {
        const QString field = QString::fromLatin1(name);
        auto *time = new TavviField(state,
                                    field == u"start" ? texts.captionStart() : texts.captionEnd(),
                                    {.maxLength = kTimeLimit});
        time->setObjectName(u"tavvi-caption-"_s + field + suffix);
        time->bind(identity + field,
                   timeText(tavviAt(caption, name)),
                   [owner, position, field](const QString &text) {
                       owner->writeCaptionTime(position, field, text);
                   });
        // The hint guides on-screen keyboards and does not filter what is typed, so
        // writeCaptionTime() can receive text that is not a number.
        time->input()->editor()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        time->setEnabled(editable);
        children.append(time);
    }
    auto *text = new TavviField(
        state, texts.captionText(), {.lines = 4, .maxLength = kCaptionLimit, .minLines = 1});
    text->setObjectName(u"tavvi-caption-text"_s + suffix);
    const Json &words = tavviAt(caption, "text");
    // A caption whose text is missing or not a string starts with an empty field.
    text->bind(
        identity + u"text"_s,
        words.is_string() ? words.get<QString>() : QString(),
        [owner, position](const QString &typed) { owner->writeCaptionText(position, typed); });
    text->setEnabled(editable);
    children.append(text);

    TavviTextOutput::Options options;
    options.sourceJobId = source;
    // Looks the caption up afresh on each call, so the block can compare or send the edited
    // caption and not the copy taken above. It gives null once the position is past the end of the
    // list.
    options.currentItem = [owner, position] {
        return captionAt(owner->media().captions, position);
    };
    auto *block = new TavviTextOutput(state,
                                      u"caption"_s,
                                      caption,
                                      children,
                                      u"tavvi-report-caption-"_s + QString::number(position),
                                      std::move(options),
                                      context);
    column()->addWidget(block);
    // The removal button exists only if the block is hidden at this moment; a block hidden later
    // gets the button when the card is next built.
    if (block->hidden()) {
        QPushButton *remove =
            button(u"tavvi-remove-caption"_s + suffix, texts.captionRemove(), "text");
        remove->setEnabled(editable);
        connect(remove, &QPushButton::clicked, this, [owner, position] {
            owner->removeCaption(position);
        });
        column()->addWidget(remove, 0, Qt::AlignLeft);
    }

    m_invalid = invalidLine(u"tavvi-caption-invalid"_s + suffix, texts);
    column()->addWidget(m_invalid);
    // validCaptions() judges the whole list, so one wrong time can show this line on cards whose
    // own fields are fine.
    m_invalid->setVisible(!state.validCaptions());
    connect(&state, &TavviWorkspacePageState::changed, this, [this] {
        m_invalid->setVisible(!m_state.validCaptions());
    });
}

QString TavviCaptionCard::timeText(const Json &value)
{
    // The number 1.5 gives "1.5", while the string "1.5", null or a missing value gives an empty
    // field.
    return value.is_number() ? QString::fromUtf8(toJsonBytes(value)) : QString();
}
