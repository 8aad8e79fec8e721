/*
 * Builds the card of one shot from the page state, once, in the constructor. It first chooses
 * between the hidden notice and the full card; the full card is then filled from top to bottom by
 * addMedia, addFields and addActions, which read the shot again by its index. Handlers work
 * differently: they keep the shot's id and call the state, because places and contents can change
 * after the card is built. The card stores no edits of its own, so the state has to outlive it.
 */
#include "features/studio/tavvi/tavvi_shot_card.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_media_poster.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_take_picker.h"
#include "features/studio/tavvi/tavvi_text_output.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/choice_chip.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGlyphSize = 18;
constexpr int kNameLimit = 120;
constexpr int kPromptLimit = 5000;
constexpr int kStateLimit = 1000;
constexpr int kLongestShot = 15;

QLabel *plainLine(const QString &text, const QString &key = {})
{
    QLabel *label = TavviTextOutput::plainText(text);
    if (!key.isEmpty())
        label->setObjectName(key);
    return label;
}

QPushButton *outlinedButton(const QString &key, const QString &text)
{
    // A single & in a button's text marks the next letter as its shortcut, so it is doubled: "A &
    // B" is passed as "A && B" and shows as "A & B". The accessible name takes the text unchanged.
    auto *button = new QPushButton(QString(text).replace(u'&', u"&&"_s));
    button->setObjectName(key);
    button->setProperty("variant", u"outlined"_s);
    button->setAccessibleName(text);
    return button;
}

QToolButton *iconButton(const QString &key, const QString &text)
{
    // The button shows a glyph or an arrow and no words, so the same text serves as tooltip and as
    // accessible name.
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setToolTip(text);
    button->setAccessibleName(text);
    return button;
}

// A value that is not a string counts as blank, and so does one that is empty once trimmed.
bool blankText(const Json &value)
{
    return !value.is_string() || tavviTrimmed(value.get<QString>()).isEmpty();
}

// Goes through the values of the whole shot, not a list of known keys. A number such as the
// duration or the characterIds array counts for nothing, while a name or a sceneId alone is
// enough.
bool anyText(const Json &shot)
{
    if (!shot.is_object())
        return false;
    for (const Json &value : shot) {
        if (!blankText(value))
            return true;
    }
    return false;
}

} // namespace

TavviShotCard::TavviShotCard(TavviWorkspacePageState &state,
                             int index,
                             bool videoStage,
                             QWidget *context)
    : OutlinedCard(QString(), 16, 12)
    , m_state(state)
    , m_context(context)
    , m_index(index)
    , m_videoStage(videoStage)
{
    // The index has to name a shot in the list at this moment; the id taken here goes into the
    // object names, which therefore stay the same for a shot that moves.
    const Json shot = state.shots().at(std::size_t(index));
    const QString id = QString::number(JsonRead::integer(shot, "id"));
    setObjectName(u"tavvi-shot-card-"_s + id);
    const TavviStrings texts = TavviStrings::of(context);
    const bool loaded = !state.reportsLoading();
    const bool reset = state.shotHasReset(shot);
    // Until the hidden list is in, every shot counts as reported.
    const bool reported = !loaded || state.shotReported(shot);
    // A reset lifts the notice. While the list loads, a shot without a reset shows the notice and
    // one with a reset already gets the full card.
    if (reported && !reset) {
        column()->addWidget(plainLine(texts.deckHidden(), u"tavvi-shot-hidden-"_s + id));
        // Clearing needs the loaded list: before that, reported is only assumed, and acting on it
        // would clear shots that nobody reported.
        if (loaded && !state.busy() && !state.loading() && !state.reporting())
            state.clearReportedShotLater(shot);
        return;
    }
    // The media go when the shot's text is hidden; the fields are still added, inside a
    // TavviTextOutput that is given the same kind and shot.
    if (!state.textHidden(u"shot"_s, shot))
        addMedia(id);
    // The line goes away once tavviShotComplete accepts the shot, even though the reset is still
    // on record.
    if (reset && !tavviShotComplete(shot))
        column()->addWidget(plainLine(texts.shotCleared(), u"tavvi-shot-cleared-"_s + id));
    addFields(id);
    addActions(id);
}

void TavviShotCard::addMedia(const QString &id)
{
    const Json shot = m_state.shots().at(std::size_t(m_index));
    const TavviStrings texts = TavviStrings::of(m_context);
    const VantleAppTheme &theme = ThemeScope::of(m_context);
    const std::optional<TavviJob> image = m_state.shotJob(shot, u"image"_s);
    const std::optional<TavviJob> video = m_state.shotJob(shot, u"video"_s);
    // The video comes before the image, and a hidden job is passed over: a hidden video with a
    // visible image shows the image. When neither can be shown, the poster gets an empty optional.
    std::optional<TavviJob> shown;
    if (video && !m_state.isHidden(*video))
        shown = video;
    else if (image && !m_state.isHidden(*image))
        shown = image;
    auto *poster = new TavviMediaPoster(m_state, id, shown);
    // Handlers capture this pointer by value; capturing the local reference variables of this
    // method would leave them dangling after it returns.
    TavviWorkspacePageState *owner = &m_state;
    poster->setOnOpen([owner](const TavviJob &job) {
        runDetached(owner->preview(job), u"tavvi shot preview"_s);
    });
    column()->addWidget(poster);

    // Both status lines are made whether or not the shot has a job of that kind, so the state's
    // label also has to cover a shot without one.
    for (const QString kind : {u"image"_s, u"video"_s}) {
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto *glyph = new QLabel;
        glyph->setPixmap(
            LucideGlyphs::icon(kind == u"image" ? LucideGlyphs::kImage : LucideGlyphs::kVideo,
                               kGlyphSize,
                               theme.scheme.onSurfaceVariant,
                               devicePixelRatioF())
                .pixmap(kGlyphSize, kGlyphSize));
        row->addWidget(glyph);
        row->addWidget(plainLine((kind == u"image" ? texts.shotImage() : texts.shotVideo()) +
                                     u" · "_s + m_state.shotStatusLabel(shot, kind),
                                 u"tavvi-shot-"_s + kind + u"-status-"_s + id),
                       1);
        column()->addWidget(line);
    }

    QPushButton *group = outlinedButton(u"tavvi-edit-group-"_s + id, texts.shotEditGroup());
    group->setEnabled(!m_state.blocked());
    // The shot is looked up at the click, so the editor starts from its present contents and not
    // from those at build time. If it is gone by then, the click does nothing.
    connect(group, &QPushButton::clicked, this, [owner, shotId = JsonRead::integer(shot, "id")] {
        if (const std::optional<Json> current = owner->shotById(shotId))
            runDetached(owner->editShotGroup(*current), u"tavvi shot group"_s);
    });
    column()->addWidget(group, 0, Qt::AlignLeft);

    for (const QString kind : {u"image"_s, u"video"_s}) {
        if (m_state.takePickerShown(shot, kind))
            column()->addWidget(new TavviTakePicker(m_state, shot, kind, m_context));
    }
}

// Gathers the title, fields, chips and selects in one list, in the order they appear, and hands
// them to a single TavviTextOutput at the end instead of adding them to the column directly.
void TavviShotCard::addFields(const QString &id)
{
    const Json shot = m_state.shots().at(std::size_t(m_index));
    const qint64 shotId = JsonRead::integer(shot, "id");
    const TavviStrings texts = TavviStrings::of(m_context);
    const VantleAppTheme &theme = ThemeScope::of(m_context);
    TavviWorkspacePageState *owner = &m_state;
    const bool blocked = m_state.blocked();
    // Goes into the bind key of the text fields, so the same shot has other keys under another
    // revision: at revision 3 the prompt of shot 7 is bound as "shot:3:7:prompt".
    const QString revision = QString::number(m_state.navigation().revision);
    QList<QWidget *> children;

    QLabel *title =
        plainLine(QString::number(m_index + 1) + u" · "_s + JsonRead::string(shot, "name"),
                  u"tavvi-shot-title-"_s + id);
    title->setFont(theme.textTheme.titleSmall.font());
    children.append(title);

    // Captures by reference, which is fine because it is called within this method alone. The
    // write callback inside runs later, on typing, and so copies the id and the key name.
    const auto field = [&](const char *key, const QString &label, int lines, int limit) {
        auto *input = new TavviField(m_state, label, {.lines = lines, .maxLength = limit});
        input->setObjectName(u"tavvi-shot-"_s + QString::fromLatin1(key) + u'-' + id);
        const QString name = QString::fromLatin1(key);
        input->bind(
            u"shot:"_s + revision + u':' + id + u':' + name,
            JsonRead::string(shot, key),
            [owner, shotId, name](const QString &text) { owner->writeShot(shotId, name, text); });
        children.append(input);
    };
    field("name", texts.shotName(), 1, kNameLimit);
    field("prompt", texts.shotPrompt(), 5, kPromptLimit);
    field("framing", texts.shotFraming(), 1, kNameLimit);

    children.append(plainLine(texts.shotCast()));
    auto *chips = new QWidget;
    chips->setObjectName(u"tavvi-shot-cast-"_s + id);
    auto *wrap = new WrapLayout(8, chips);
    const Json &cast = tavviAt(shot, "characterIds");
    auto *none = new ChoiceChip(texts.shotNoCast());
    none->setObjectName(u"tavvi-shot-cast-none-"_s + id);
    // Lit for a list that is present and empty. If characterIds is missing or is no list, neither
    // this chip nor a character's chip is lit, which tells "not chosen yet" from "nobody".
    none->showChecked(cast.is_array() && cast.empty());
    none->setEnabled(!blocked);
    // The guard covers the chip being deleted in the course of the edit.
    connect(none, &ChoiceChip::toggled, this, [owner, shotId, none = QPointer<ChoiceChip>(none)] {
        owner->editShot(shotId, u"characterIds"_s, Json::array(), false);
        // Choosing it again changes nothing, so nothing redraws it: it stays chosen.
        if (none)
            none->showChecked(true);
    });
    wrap->addWidget(none);
    // The chips follow the draft's characters, not the cast: an id in characterIds without a
    // matching character gets no chip.
    for (const Json &character : tavviRows(tavviAt(m_state.draft(), "characters"))) {
        const QString asset = tavviAssetId(character);
        bool chosen = false;
        if (cast.is_array()) {
            for (const Json &entry : cast)
                chosen = chosen || (entry.is_string() && entry.get<QString>() == asset);
        }
        auto *chip = new ChoiceChip(JsonRead::string(character, "name"));
        chip->setObjectName(u"tavvi-shot-cast-"_s + id + u'-' + asset);
        chip->showChecked(chosen);
        chip->setEnabled(!blocked);
        // The shot is read again on each choice: the card is not rebuilt for every edit.
        connect(chip, &ChoiceChip::toggled, this, [owner, shotId, asset] {
            owner->toggleShotCharacter(shotId, asset);
        });
        wrap->addWidget(chip);
    }
    children.append(chips);

    const Json scenes = tavviRows(tavviAt(m_state.draft(), "scenes"));
    // Without scenes there is nothing to choose from, so the select is left out, not shown empty.
    if (!scenes.empty()) {
        auto *location = new ModalSelectField;
        location->setObjectName(u"tavvi-shot-scene-"_s + id);
        location->setLabel(texts.shotLocation());
        QList<ModalSelectOption> options;
        for (const Json &scene : scenes)
            options.append(
                ModalSelectOption::of(tavviAssetId(scene), JsonRead::string(scene, "name")));
        location->setOptions(options);
        const Json &sceneId = tavviAt(shot, "sceneId");
        // A value of another type becomes an empty QVariant, meaning no choice; asking it for a
        // string would throw.
        location->setValue(sceneId.is_string() ? QVariant(sceneId.get<QString>()) : QVariant());
        location->setOnChangedAs<QString>([owner, shotId](const QString &scene) {
            // The edit is passed on as a callback instead of being made right here in the select's
            // own handler. It holds copies, so it can still run after this handler has returned.
            tavviAfterChoice(owner, [owner, shotId, scene] {
                owner->editShot(shotId, u"sceneId"_s, scene, false);
            });
        });
        location->setEnabled(!blocked);
        children.append(location);
    }

    field("startState", texts.shotStartState(), 3, kStateLimit);
    field("endState", texts.shotEndState(), 3, kStateLimit);

    auto *duration = new ModalSelectField;
    duration->setObjectName(u"tavvi-shot-duration-"_s + id);
    duration->setLabel(texts.shotDuration());
    QList<ModalSelectOption> seconds;
    // The options run from 1 to 15 seconds, as qint64 like the value and the callback. A stored 20
    // matches none of them.
    for (qint64 value = 1; value <= kLongestShot; ++value)
        seconds.append(ModalSelectOption::of(value, texts.shotSeconds(QString::number(value))));
    duration->setOptions(seconds);
    const Json &current = tavviAt(shot, "duration");
    // Whole numbers alone are taken over: 5 selects an option, while 5.0, stored as a
    // floating-point number, leaves the select without a value.
    duration->setValue(current.is_number_integer() ? QVariant(current.get<qint64>()) : QVariant());
    duration->setOnChangedAs<qint64>([owner, shotId](const qint64 &value) {
        tavviAfterChoice(
            owner, [owner, shotId, value] { owner->editShot(shotId, u"duration"_s, value, true); });
    });
    duration->setEnabled(!blocked);
    children.append(duration);

    // The block's own report is switched off, since addActions makes one report button for the
    // shot's text and media together.
    column()->addWidget(new TavviTextOutput(
        m_state, u"shot"_s, shot, children, QString(), {.report = false}, m_context));
}

// Lays out the row from the start: a button for each visible medium, the stretch, the report
// button and, outside the video stage, the buttons that move and delete.
void TavviShotCard::addActions(const QString &id)
{
    const Json shot = m_state.shots().at(std::size_t(m_index));
    const qint64 shotId = JsonRead::integer(shot, "id");
    const TavviStrings texts = TavviStrings::of(m_context);
    const VantleAppTheme &theme = ThemeScope::of(m_context);
    TavviWorkspacePageState *owner = &m_state;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    // The jobs visible when the card is built. They decide whether reporting makes sense and go
    // along with the report, so a hidden job is not reported again.
    QList<TavviJob> shown;
    for (const QString kind : {u"image"_s, u"video"_s}) {
        const std::optional<TavviJob> job = m_state.shotJob(shot, kind);
        if (!job || m_state.isHidden(*job))
            continue;
        shown.append(*job);
        QPushButton *open =
            outlinedButton(u"tavvi-preview-"_s + kind + u'-' + id,
                           kind == u"image" ? texts.shotViewImage() : texts.shotPlayVideo());
        // Viewing changes nothing in the shot, so it waits for busy() and not for blocked(), which
        // holds back the edits.
        open->setEnabled(!m_state.busy());
        // The handler keeps this very job, so the button opens the medium the card was built for,
        // even if the shot has a newer one by then.
        const TavviJob target = *job;
        connect(open, &QPushButton::clicked, this, [owner, target] {
            runDetached(owner->preview(target), u"tavvi shot preview"_s);
        });
        row->addWidget(open);
    }
    row->addStretch();
    const auto glyph = [&](char32_t code) {
        return LucideGlyphs::icon(code, kGlyphSize, theme.scheme.onSurface, devicePixelRatioF());
    };
    // Without text or a visible medium there is nothing to report, and the button is left out.
    if (anyText(shot) || !shown.isEmpty()) {
        QToolButton *report = iconButton(u"tavvi-report-shot-"_s + id, texts.shotReport());
        report->setIcon(glyph(LucideGlyphs::kReport));
        report->setEnabled(!m_state.busy() && !m_state.loading());
        // Combines two moments: the shot as it is at the click, and the jobs that were on show
        // when the card was built.
        connect(report, &QToolButton::clicked, this, [owner, shotId, shown] {
            if (const std::optional<Json> current = owner->shotById(shotId))
                runDetached(owner->reportShot(*current, shown), u"tavvi report shot"_s);
        });
        row->addWidget(report);
    }
    if (!m_videoStage) {
        const bool blocked = m_state.blocked();
        const int count = int(m_state.shots().size());
        QToolButton *up = iconButton(u"tavvi-shot-up-"_s + id, texts.shotMoveUp());
        up->setArrowType(Qt::UpArrow);
        up->setEnabled(!blocked && m_index > 0);
        connect(up, &QToolButton::clicked, this, [owner, shotId] { owner->moveShot(shotId, -1); });
        QToolButton *down = iconButton(u"tavvi-shot-down-"_s + id, texts.shotMoveDown());
        down->setArrowType(Qt::DownArrow);
        // Of three shots, the one at index 0 cannot go up and the one at index 2 cannot go down; a
        // single shot can do neither.
        down->setEnabled(!blocked && m_index < count - 1);
        connect(down, &QToolButton::clicked, this, [owner, shotId] { owner->moveShot(shotId, 1); });
        QToolButton *remove = iconButton(u"tavvi-shot-delete-"_s + id, texts.shotDelete());
        remove->setIcon(glyph(LucideGlyphs::kTrash));
        remove->setEnabled(!blocked);
        connect(
            remove, &QToolButton::clicked, this, [owner, shotId] { owner->deleteShot(shotId); });
        row->addWidget(up);
        row->addWidget(down);
        row->addWidget(remove);
    }
    column()->addLayout(row);
}
