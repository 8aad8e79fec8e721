/*
 * Shows a character's costume and voice controls and keeps them in step with a shared
 * TavviCharacterToolsState. The controls are built once in the constructor; after that, refresh()
 * reads the state and writes texts, values, visibility and enabled flags into them. User input
 * runs the other way: a handler calls a method of the state, and the state's changed() signal
 * leads back to refresh(). Candidate cards and audition rows are matched to jobs by job id, so a
 * widget whose job is still listed is updated and not rebuilt. Deleting a costume is a coroutine,
 * as it has to wait for a dialog.
 */
#include "features/studio/tavvi/tavvi_character_tools.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_collapsible_section.h"
#include "features/studio/tavvi/tavvi_confirm_dialog.h"
#include "features/studio/tavvi/tavvi_costume_candidate.h"
#include "features/studio/tavvi/tavvi_keyed_field.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPreviewIcon = 18;
constexpr int kVoiceIdLimit = 128;
constexpr int kVoiceTextLimit = 3000;

// One row of the costume form. The key serves three ends: it names the JSON member of the costume
// entry, ends the input's object name ("scene" gives "tavvi-costume-scene") and ends the field's
// identity. Changing a key therefore changes which stored value the field reads and writes.
struct CostumeField
{
    const char *key;
    // A pointer to the getter and not a text, so the label can be looked up again at each refresh
    // in the strings that apply then.
    QString (TavviStrings::*label)() const;
    int maxLength;
    int lines;
};

// The order here is the order on screen. It is also the index shared with m_costumeFields:
// buildCostumes() appends one input per entry, and refreshCostumes() pairs input i with entry i.
constexpr CostumeField kCostumeFields[] = {
    {"name", &TavviStrings::costumeName, 100, 1},
    {"scene", &TavviStrings::costumeScene, 300, 2},
    {"description", &TavviStrings::costumeDescription, 1000, 3},
    {"prompt", &TavviStrings::costumePrompt, 1500, 3},
};

QPushButton *button(const QString &key, const char *variant, QWidget *parent)
{
    auto *created = new QPushButton(parent);
    created->setObjectName(key);
    created->setProperty("variant", QString::fromLatin1(variant));
    return created;
}

// The accessible name gets the text as given, while the visible text first goes through
// tavviButtonText.
void label(QPushButton *target, const QString &text)
{
    target->setText(tavviButtonText(text));
    target->setAccessibleName(text);
}

QLabel *note(const QString &key, QWidget *parent)
{
    // The label is created without a parent, so it is given one here and is then deleted along
    // with it.
    QLabel *created = tavviPlainLabel(key);
    created->setParent(parent);
    created->setProperty("tone", u"muted"_s);
    return created;
}

// The layout becomes the parent's top-level layout. A Qt widget can hold only one, so this must be
// called once for a widget and before any other layout is set on it.
QVBoxLayout *stack(QWidget *parent)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(VantleToken::kPaddingS);
    return column;
}

// Takes widget away later, as the press that removed it may come from it; nothing finds it
// by its name meanwhile.
void dropLater(QWidget *widget)
{
    // The callers pass guarded pointers, which read as null once their widget has been deleted
    // elsewhere.
    if (!widget)
        return;
    widget->setObjectName(QString());
    widget->hide();
    widget->deleteLater();
}

} // namespace

// Wraps the inputs in a state of this block's own and delegates, so both ways of construction run
// the same building code.
TavviCharacterTools::TavviCharacterTools(TavviCharacterToolsInputs inputs, QWidget *parent)
    : TavviCharacterTools(std::make_shared<TavviCharacterToolsState>(std::move(inputs)), parent)
{}

// The state must not be null, as its asset id is read right away for the section keys. Both build
// methods have to run before the first refresh(), which touches controls from each of them.
TavviCharacterTools::TavviCharacterTools(std::shared_ptr<TavviCharacterToolsState> state,
                                         QWidget *parent)
    : QWidget(parent), m_state(std::move(state))
{
    setObjectName(u"tavvi-character-tools"_s);
    auto *column = stack(this);
    column->setSpacing(VantleToken::kPaddingM);
    // The key holds the asset id, so an asset "a1" gets "costumes:a1" here and "voice:a1" below,
    // and the two sections are told apart from each other and from those of other characters.
    m_costumes = new TavviCollapsibleSection(u"costumes:"_s + m_state->assetId(), this);
    m_costumes->toggle()->setObjectName(u"tavvi-costume-section"_s);
    column->addWidget(m_costumes);
    m_voice = new TavviCollapsibleSection(u"voice:"_s + m_state->assetId(), this);
    m_voice->toggle()->setObjectName(u"tavvi-voice-section"_s);
    column->addWidget(m_voice);
    buildCostumes();
    buildVoice();
    // Thumbnails are asked for when a section first shows its candidates.
    connect(m_costumes, &TavviCollapsibleSection::openChanged, this, [this] { refresh(); });
    // The state is shared and may live longer than this block. With this as the context object, Qt
    // ends the connection when the block is destroyed.
    connect(m_state.get(), &TavviCharacterToolsState::changed, this, [this] { refresh(); });
    // A state sends changed() while it is being constructed, before anything can be connected to
    // it, so the first filling has to be asked for here.
    refresh();
}

// Creates the costume controls without texts or values; refreshCostumes() supplies those. The
// picker and the add button sit outside m_costumeBody, so a costume can still be chosen or added
// while the body is hidden because none is selected.
void TavviCharacterTools::buildCostumes()
{
    QVBoxLayout *rows = m_costumes->column();
    rows->setSpacing(VantleToken::kPaddingS);
    m_picker = new ModalSelectField(m_costumes->body());
    m_picker->setObjectName(u"tavvi-costume-picker"_s);
    // The value that arrives is a costume id, because refreshCostumes() builds the options with
    // the id as value and the name as text.
    m_picker->setOnChangedAs<QString>([this](const QString &id) {
        if (m_state)
            m_state->selectCostume(id);
    });
    rows->addWidget(m_picker);
    m_add = button(u"tavvi-add-costume"_s, "outlined", m_costumes->body());
    connect(m_add, &QPushButton::clicked, this, [this] {
        // The default name is looked up at the moment of the press, so it follows the strings in
        // force then. The state itself knows no display texts.
        m_state->addCostume(TavviStrings::of(this).costumeNew());
    });
    rows->addWidget(m_add, 0, Qt::AlignLeft);

    // Holds what needs a selected costume, so hiding this one widget hides the fields, the
    // generate buttons, the candidates and the delete button together.
    m_costumeBody = new QWidget(m_costumes->body());
    m_costumeBody->setObjectName(u"tavvi-costume-body"_s);
    QVBoxLayout *body = stack(m_costumeBody);
    for (const CostumeField &field : kCostumeFields) {
        // Local to one pass of the loop, and therefore captured by value in the callback below,
        // which runs long after the loop has ended.
        const QString key = QString::fromLatin1(field.key);
        auto *input = new TavviKeyedField(
            u"tavvi-costume-"_s + key,
            field.maxLength,
            field.lines,
            [this, key](const QString &text) { m_state->edit(key, text); },
            m_costumeBody);
        m_costumeFields.append(input);
        body->addWidget(input);
    }
    m_generateReference = button(u"tavvi-generate-costume-reference"_s, "filled", m_costumeBody);
    connect(m_generateReference, &QPushButton::clicked, this, [this] {
        m_state->generateCostumeReference();
    });
    body->addWidget(m_generateReference, 0, Qt::AlignLeft);
    // Stays empty here. syncCandidates() counts positions from 0, so nothing but candidate cards
    // may be put into this layout or into m_lookColumn.
    m_referenceColumn = new QVBoxLayout;
    m_referenceColumn->setSpacing(VantleToken::kPaddingS);
    body->addLayout(m_referenceColumn);
    m_referenceNote = note(u"tavvi-costume-reference-note"_s, m_costumeBody);
    body->addWidget(m_referenceNote);
    m_generateLook = button(u"tavvi-generate-costume-look"_s, "filled", m_costumeBody);
    connect(m_generateLook, &QPushButton::clicked, this, [this] { m_state->generateLook(); });
    body->addWidget(m_generateLook, 0, Qt::AlignLeft);
    m_lookColumn = new QVBoxLayout;
    m_lookColumn->setSpacing(VantleToken::kPaddingS);
    body->addLayout(m_lookColumn);
    m_delete = button(u"tavvi-delete-costume"_s, "outlined", m_costumeBody);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The removal waits for the user's answer, which a click handler cannot do, so the
        // coroutine is started and left to finish by itself.
        runDetached(removeCostume(), u"tavvi remove costume"_s);
    });
    body->addWidget(m_delete, 0, Qt::AlignLeft);
    rows->addWidget(m_costumeBody);
}

// Creates the voice controls. The notice and the form take turns, depending on whether there is a
// speech model. The audition column is added to the section and not to the form, so earlier
// auditions stay visible when the form is hidden.
void TavviCharacterTools::buildVoice()
{
    QVBoxLayout *rows = m_voice->column();
    rows->setSpacing(VantleToken::kPaddingS);
    m_voiceNotice = note(u"tavvi-voice-unavailable"_s, m_voice->body());
    rows->addWidget(m_voiceNotice);
    m_voiceForm = new QWidget(m_voice->body());
    QVBoxLayout *form = stack(m_voiceForm);
    m_speechModel = new ModalSelectField(m_voiceForm);
    m_speechModel->setObjectName(u"tavvi-voice-model"_s);
    m_speechModel->setOnChangedAs<QString>([this](const QString &name) {
        if (m_state)
            m_state->setVoice(u"model"_s, name);
    });
    form->addWidget(m_speechModel);
    // The callbacks of the two voice fields name the member of the voice object they change,
    // "voiceId" and "text". refreshVoice() reads the same names back, so they must be changed in
    // both places.
    m_voiceId = new TavviKeyedField(
        u"tavvi-voice-id"_s,
        kVoiceIdLimit,
        1,
        [this](const QString &text) { m_state->setVoice(u"voiceId"_s, text); },
        m_voiceForm);
    form->addWidget(m_voiceId);
    m_voiceText = new TavviKeyedField(
        u"tavvi-voice-text"_s,
        kVoiceTextLimit,
        3,
        [this](const QString &text) { m_state->setVoice(u"text"_s, text); },
        m_voiceForm);
    form->addWidget(m_voiceText);
    m_storyboardNote = note(u"tavvi-voice-storyboard-note"_s, m_voiceForm);
    form->addWidget(m_storyboardNote);
    m_generateVoice = button(u"tavvi-generate-character-voice"_s, "filled", m_voiceForm);
    connect(m_generateVoice, &QPushButton::clicked, this, [this] { m_state->generateAudition(); });
    form->addWidget(m_generateVoice, 0, Qt::AlignLeft);
    m_billingNote = note(u"tavvi-voice-billing-note"_s, m_voiceForm);
    form->addWidget(m_billingNote);
    rows->addWidget(m_voiceForm);
    m_auditionColumn = new QVBoxLayout;
    m_auditionColumn->setSpacing(VantleToken::kPaddingS);
    rows->addLayout(m_auditionColumn);
}

// No refresh is called here: the state sends changed() at the end of its own setInputs(), and that
// runs refresh() in each block connected to it.
void TavviCharacterTools::setInputs(TavviCharacterToolsInputs inputs)
{
    m_state->setInputs(std::move(inputs));
}

QList<TavviCostumeCandidate *> TavviCharacterTools::candidates() const
{
    QList<TavviCostumeCandidate *> cards;
    for (const Candidates *list : {&m_referenceCards, &m_lookCards}) {
        for (const QPointer<TavviCostumeCandidate> &card : *list) {
            // A card that was deleted elsewhere leaves a null entry in the list until the next
            // sync, so it is skipped.
            if (card)
                cards.append(card);
        }
    }
    return cards;
}

// Names the record that a field is showing. Asset "a1" with costume "c2" and key "name" gives
// "a1:c2:name", and without a selected costume "a1::name". The identity changes when another
// costume is picked, although the input widget stays the same. The voice fields are named here
// too, so their identity also changes with the costume.
QString TavviCharacterTools::fieldIdentity(const QString &key) const
{
    return m_state->assetId() + u':' + m_state->selectedCostume().value_or(QString()) + u':' + key;
}

// Rewrites the controls from the state. It runs on the state's changed(), when the costume section
// opens or closes, and through m_scopes. It can ask the state for thumbnails on the way, and the
// state holds its signal back during that call, so this method is not entered a second time from
// within itself.
void TavviCharacterTools::refresh()
{
    if (!m_state)
        return;
    // Strings and heading font are read afresh in each pass and not stored, so a change of either
    // shows after the next refresh.
    const TavviStrings texts = TavviStrings::of(this);
    const QFont heading = ThemeScope::of(this).textTheme.titleSmall.font();
    m_costumes->setTitle(texts.toolsCostumes());
    m_costumes->toggle()->setFont(heading);
    m_voice->setTitle(texts.toolsVoice());
    m_voice->toggle()->setFont(heading);
    refreshCostumes(texts);
    refreshVoice(texts);
}

void TavviCharacterTools::refreshCostumes(const TavviStrings &texts)
{
    TavviCharacterToolsState &state = *m_state;
    const bool locked = state.inputs().locked;
    const Json costumes = state.costumes();
    QList<ModalSelectOption> options;
    for (const Json &entry : costumes)
        options.append(
            ModalSelectOption::of(JsonRead::string(entry, "id"), JsonRead::string(entry, "name")));
    m_picker->setLabel(texts.costumePicker());
    m_picker->setOptions(options);
    const std::optional<QString> &selected = state.selectedCostume();
    // An empty QVariant stands for no selection. The options are set first, so the chosen id is
    // already among them when the value arrives.
    m_picker->setValue(selected ? QVariant(*selected) : QVariant());
    // Choosing a costume only shows it, so it stays possible while locked.
    m_picker->setVisible(!costumes.empty());
    label(m_add, texts.costumeAdd());
    m_add->setEnabled(state.canAddCostume());

    const std::optional<Json> costume = state.costume();
    m_costumeBody->setVisible(costume.has_value());
    for (qsizetype i = 0; i < m_costumeFields.size(); ++i) {
        // Relies on m_costumeFields having been filled in table order, one input per entry.
        const CostumeField &field = kCostumeFields[i];
        // Without a costume the inputs are bound to empty texts, so nothing of the previous one is
        // left in them while the body is hidden.
        m_costumeFields[i]->bind(fieldIdentity(QString::fromLatin1(field.key)),
                                 (texts.*field.label)(),
                                 costume ? JsonRead::string(*costume, field.key) : QString(),
                                 !locked);
    }
    label(m_generateReference, texts.costumeGenerateReference());
    m_generateReference->setEnabled(state.canGenerate());
    m_referenceNote->setText(texts.costumeReferenceFirst());
    // Shown under the same condition that blocks canGenerateLook(), so the note explains why the
    // look button below it is disabled.
    m_referenceNote->setVisible(!state.inputs().reference);
    label(m_generateLook, texts.costumeGenerateLook());
    m_generateLook->setEnabled(state.canGenerateLook());
    label(m_delete, texts.costumeDelete());
    m_delete->setEnabled(!locked);
    // The two calls differ in the stage they ask for and in the flag that is passed on to the
    // cards; each keeps its own card list and layout.
    syncCandidates(m_referenceColumn, m_referenceCards, state.candidates(u"reference"_s), true);
    syncCandidates(m_lookColumn, m_lookCards, state.candidates(u"look"_s), false);
}

// Makes the cards in column match jobs, in job order. With cards for j1 and j2 and jobs j2 and j3,
// the card of j2 is reused and moved to position 0, a new card for j3 goes to position 1, and the
// card of j1 is dropped. Reusing a card keeps its widget, and with it things such as keyboard
// focus, across a refresh.
void TavviCharacterTools::syncCandidates(QVBoxLayout *column,
                                         Candidates &cards,
                                         const QList<TavviJob> &jobs,
                                         bool reference)
{
    QHash<QString, QPointer<TavviCostumeCandidate>> known;
    for (const QPointer<TavviCostumeCandidate> &card : std::as_const(cards)) {
        // The key comes from the content the card was last given. This works because setContent()
        // is called on a card before it enters the list.
        if (card)
            known.insert(card->content().job.id, card);
    }
    Candidates kept;
    // The callbacks hold a guarded pointer and no share of the state. A card waiting for its
    // deferred deletion may outlast the state, and the pointer then reads as null.
    const QPointer<TavviCharacterToolsState> state = m_state.get();
    for (const TavviJob &job : jobs) {
        // take() also removes the entry, so what remains in known after the loop is exactly the
        // cards without a job.
        QPointer<TavviCostumeCandidate> card = known.take(job.id);
        if (!card) {
            card = new TavviCostumeCandidate({.preview =
                                                  [state](const TavviJob &shown) {
                                                      if (state)
                                                          state->preview(shown);
                                                  },
                                              .toggle =
                                                  [state](const QString &id, bool checked) {
                                                      if (state)
                                                          state->toggleReference(id, checked);
                                                  },
                                              .adopt =
                                                  [state](const QString &id) {
                                                      if (state)
                                                          state->adoptLook(id);
                                                  }},
                                             m_costumeBody);
        }
        // Taken out and put back in, which moves a reused card to its new place. The cards placed
        // in earlier passes fill positions 0 to kept.size() - 1, so kept.size() is the next free
        // one, and cards not yet handled slide down behind it.
        column->removeWidget(card);
        column->insertWidget(int(kept.size()), card);
        // At once, not when the layout gets to it: a screen reader finds it right away.
        card->show();
        TavviCostumeCandidate::Content content;
        content.job = job;
        content.reference = reference;
        const bool current = m_state->current(job);
        // Asking for a thumbnail starts a load the first time, so a closed section must not ask.
        // Opening it runs refresh() again and gets here with isOpen() true.
        if (job.succeeded() && m_costumes->isOpen()) {
            const TavviCharacterToolsState::Thumbnail thumbnail = m_state->thumbnail(job);
            content.thumbnail = thumbnail.bytes;
            // True for ready only, so a failed load does not count as arrived.
            content.thumbnailArrived =
                thumbnail.picture == TavviCharacterToolsState::Picture::ready;
        }
        content.checked = m_state->referenceChecked(job);
        content.checkEnabled = m_state->referenceEnabled(job);
        content.adopted = m_state->approved(job);
        content.adoptEnabled = m_state->adoptEnabled(job);
        // Marks a finished result that current() does not match to the costume as it stands now.
        // The adopted look is left out, so it is shown as adopted and not as outdated.
        content.previous = job.succeeded() && !current && !content.adopted;
        card->setContent(content);
        kept.append(card);
    }
    // These belong to jobs that are gone, or to a costume that was selected before.
    for (const QPointer<TavviCostumeCandidate> &gone : std::as_const(known))
        dropLater(gone);
    cards = std::move(kept);
}

// Without a speech model the notice replaces the form. speechModel() falls back to the first model
// on offer, so that happens only when there is no model at all.
void TavviCharacterTools::refreshVoice(const TavviStrings &texts)
{
    TavviCharacterToolsState &state = *m_state;
    const bool locked = state.inputs().locked;
    const std::optional<TavviModel> model = state.speechModel();
    m_voiceNotice->setText(texts.voiceUnavailable());
    m_voiceNotice->setVisible(!model);
    m_voiceForm->setVisible(model.has_value());
    QList<ModalSelectOption> options;
    for (const TavviModel &entry : state.speechModels())
        options.append(ModalSelectOption::of(entry.name, entry.displayName));
    m_speechModel->setLabel(texts.voiceModel());
    m_speechModel->setOptions(options);
    // Shows the model that speechModel() settled on. If the stored name is not on offer, this is
    // the first of the list, the same one that generateAudition() would submit.
    m_speechModel->setValue(model ? QVariant(model->name) : QVariant());
    m_speechModel->setEnabled(!locked && !options.isEmpty());
    const Json voice = state.voice();
    // Only some models need a voice id. Hiding the field leaves the stored value alone, so it is
    // there again when such a model is chosen.
    m_voiceId->setVisible(model && model->requiresVoice);
    m_voiceId->bind(
        fieldIdentity(u"voice-id"_s), texts.voiceId(), JsonRead::string(voice, "voiceId"), !locked);
    m_voiceText->bind(fieldIdentity(u"voice-text"_s),
                      texts.voiceText(),
                      JsonRead::string(voice, "text"),
                      !locked);
    m_storyboardNote->setText(texts.voiceStoryboardFirst());
    m_storyboardNote->setVisible(!state.hasShots());
    label(m_generateVoice, texts.voiceGenerate());
    m_generateVoice->setEnabled(state.canGenerateAudition());
    m_billingNote->setText(texts.voiceBilling());
    syncAuditions(texts);
}

// Follows the same plan as syncCandidates(), but the rows are plain widgets that know no job.
// Their job id is therefore the key of m_auditionRows, and their parts are found again by object
// name.
void TavviCharacterTools::syncAuditions(const TavviStrings &texts)
{
    const QList<TavviJob> jobs = m_state->auditions();
    QHash<QString, QPointer<QWidget>> rows;
    const QPointer<TavviCharacterToolsState> state = m_state.get();
    const VantleAppTheme &theme = ThemeScope::of(this);
    for (const TavviJob &job : jobs) {
        // Rows still in m_auditionRows after the loop are the ones whose job is no longer listed.
        QPointer<QWidget> row = m_auditionRows.take(job.id);
        if (!row) {
            row = new QWidget(m_voice->body());
            row->setObjectName(u"tavvi-voice-audition-"_s + job.id);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto *labels = new QVBoxLayout;
            labels->setSpacing(VantleToken::kPaddingXs);
            labels->addWidget(tavviPlainLabel(u"tavvi-voice-audition-model"_s));
            QLabel *status = tavviPlainLabel(u"tavvi-voice-audition-status"_s);
            status->setProperty("tone", u"muted"_s);
            labels->addWidget(status);
            // Adding the inner layout to the row's layout also makes row the parent of the two
            // labels, and findChild() below depends on that.
            line->addLayout(labels, 1);
            auto *play = new QToolButton(row);
            play->setObjectName(u"tavvi-voice-audition-preview"_s);
            play->setAutoRaise(true);
            connect(play, &QToolButton::clicked, row, [state, job] {
                if (state)
                    state->preview(job);
            });
            line->addWidget(play, 0, Qt::AlignVCenter);
        }
        m_auditionColumn->removeWidget(row);
        // rows grows by one with each job handled, so its size is the position of the current row.
        m_auditionColumn->insertWidget(int(rows.size()), row);
        row->show();
        // The three names looked up from here on must stay the same as those set when the row is
        // built, since findChild() returns null for a name it does not find.
        row->findChild<QLabel *>(u"tavvi-voice-audition-model"_s)->setText(job.model);
        row->findChild<QLabel *>(u"tavvi-voice-audition-status"_s)
            ->setText(texts.tavviStatus(job.status));
        auto *play = row->findChild<QToolButton *>(u"tavvi-voice-audition-preview"_s);
        // Only a job that succeeded has something to play; the row of any other shows just its
        // model and status.
        play->setVisible(job.succeeded());
        // The icon is drawn in a theme colour, so it is made anew in each pass and not only when
        // the row is created.
        play->setIcon(
            LucideGlyphs::icon(LucideGlyphs::kPlay, kPreviewIcon, theme.scheme.onSurfaceVariant));
        play->setToolTip(texts.tavviPreview());
        play->setAccessibleName(texts.tavviPreview());
        rows.insert(job.id, row);
    }
    for (const QPointer<QWidget> &gone : std::as_const(m_auditionRows))
        dropLater(gone);
    m_auditionRows = std::move(rows);
}

// Supplies the question and leaves the rest to the state, which checks whether a removal is
// allowed, calls the lambda for the answer and sends the patch.
QCoro::Task<> TavviCharacterTools::removeCostume()
{
    // The block can be deleted while the dialog is open, so the lambda goes through this pointer
    // and not through this.
    const QPointer<TavviCharacterTools> self(this);
    // Held, so the state outlives a block that goes while the dialog is open.
    const std::shared_ptr<TavviCharacterToolsState> state = m_state;
    QCoro::Task<> removing = state->removeCostume([self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        const TavviStrings texts = TavviStrings::of(self);
        QWidget *dialog = tavviConfirmDialog(self,
                                             texts.costumeDelete(),
                                             texts.costumeDeleteBody(),
                                             texts.costumeDeleteCancel(),
                                             texts.costumeDeleteConfirm());
        QCoro::Task<std::optional<bool>> showing = showAppDialog<bool>(self, dialog);
        const std::optional<bool> answer = co_await std::move(showing);
        // A dialog closed without an answer counts as no. So does a yes that arrives when the
        // block is gone or no longer visible; self is tested before isVisible() is called on it.
        co_return answer.value_or(false) && self && self->isVisible();
    });
    // Waiting here keeps this coroutine's frame alive, and with it the share of the state, until
    // the removal has ended.
    co_await std::move(removing);
}
