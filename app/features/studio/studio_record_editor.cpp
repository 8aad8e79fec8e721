/*
 * Builds a modal form from constant field specifications and edits a private JSON copy of the
 * caller's record. showStudioRecordEditor opens the dialog and waits; the edited record comes back
 * through a shared result slot, while the popped value only says whether Save was pressed. The
 * draft, the item keys and the text inputs are the shared state: rebuild lays the form out from
 * them, and saveForm writes typed text back into the draft. Choices go straight into the draft.
 * Adding or removing an item must save first, then change the list and its keys together, then
 * rebuild.
 */
#include "features/studio/studio_record_editor.h"

#include "features/studio/studio_workflow_glyphs.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kContentWidth = 480;
constexpr int kMaxFormHeight = 560;
// Offered to a speechType field that brings no choices of its own. The order matters, because
// choiceField writes the first choice into a record that has no value.
constexpr std::string_view kSpeechTypes[] = {
    "dialogue", "offscreen", "narration", "inner_monologue"};

struct SharedChoiceLabel
{
    std::string_view value;
    StudioTextRow label;
};

// Fallback labels shared by all fields; choiceLabel looks here only after the field's own labels.
// A value missing from both tables is shown as its raw text.
constexpr SharedChoiceLabel kChoiceLabels[] = {
    {"dialogue", &StudioWorkflowTexts::choiceDialogue},
    {"offscreen", &StudioWorkflowTexts::choiceOffscreen},
    {"narration", &StudioWorkflowTexts::choiceNarration},
    {"inner_monologue", &StudioWorkflowTexts::choiceInnerMonologue},
    {"live_action", &StudioWorkflowTexts::choiceLiveAction},
    {"2d", &StudioWorkflowTexts::choice2d},
    {"3d", &StudioWorkflowTexts::choice3d},
    {"mixed", &StudioWorkflowTexts::choiceMixed},
    {"documentary", &StudioWorkflowTexts::choiceDocumentary},
    {"cinematic", &StudioWorkflowTexts::choiceCinematic},
    {"stylized_realism", &StudioWorkflowTexts::choiceStylizedRealism},
    {"stylized", &StudioWorkflowTexts::choiceStylized},
    {"animated", &StudioWorkflowTexts::choiceAnimated},
    {"light", &StudioWorkflowTexts::choiceLight},
    {"reimagine", &StudioWorkflowTexts::choiceReimagine},
    {"keep_native_all", &StudioWorkflowTexts::choiceKeepNativeAll},
    {"keep_native_ambience_replace_dialogue", &StudioWorkflowTexts::choiceKeepAmbience},
    {"mute_native_use_post_audio", &StudioWorkflowTexts::choiceMuteNative},
    {"native_video_no_dialogue", &StudioWorkflowTexts::choiceNativeNoDialogue},
    {"audio_reference_driven", &StudioWorkflowTexts::choiceAudioReference},
};

// Also decides the kind of control: addFields makes a select for a field with choices and a text
// input for one where this is empty.
std::span<const std::string_view> choicesOf(const StudioEditField &field)
{
    if (!field.choices.empty())
        return field.choices;
    if (field.key == "speechType")
        return kSpeechTypes;
    return {};
}

// Field keys are dotted paths into nested maps: "a.b.c" gives the names a, b and c, and a key
// without a dot gives just itself.
QStringList keyPath(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size())).split(u'.');
}

// The map holding the field's last entry name, made on the way where missing or null.
Json &holder(Json &map, const StudioEditField &field)
{
    const QStringList names = keyPath(field.key);
    Json *current = &map;
    // Stops before the last name, which the caller reads or writes itself. For "a.b.c" it walks
    // through a and b and returns the map at b; for a plain key it returns the given map.
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        Json &next = (*current)[names[i].toStdString()];
        // Replaces a value of any other type too, so a string or number standing where a nested
        // map is needed is lost.
        if (!next.is_object())
            next = Json::object();
        current = &next;
    }
    return *current;
}

std::string lastName(const StudioEditField &field)
{
    return keyPath(field.key).constLast().toStdString();
}

// The inverse of what saveForm stores: a list becomes one line per entry and a string is shown as
// it is. Anything else appears as its JSON text, so the number 12 shows as "12". A missing or null
// value gives an empty input.
QString startingText(const Json *value, const StudioEditField &field)
{
    if (!value || value->is_null())
        return {};
    if (field.lineList && value->is_array()) {
        QStringList lines;
        for (const Json &item : *value)
            lines.append(item.is_string() ? utf8Text(item.get_ref<const std::string &>())
                                          : utf8Text(item.dump()));
        return lines.join(u'\n');
    }
    if (value->is_string())
        return utf8Text(value->get_ref<const std::string &>());
    return utf8Text(value->dump());
}

// A whole number stays whole, a decimal is a real; none for anything else or below zero.
std::optional<Json> parseNonNegative(const QString &text)
{
    // Whole numbers are tried first, so "12" is stored as the integer 12 and "12.0" as a real.
    static const QRegularExpression whole(u"^\\+?[0-9]+$"_s);
    static const QRegularExpression decimal(
        u"^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"_s);
    const QString trimmed = text.trimmed();
    if (whole.match(trimmed).hasMatch()) {
        bool ok = false;
        const qint64 value = trimmed.toLongLong(&ok);
        // Digits too large for 64 bits fall through to the decimal branch, so
        // "9223372036854775808" becomes a real rather than being refused.
        if (ok)
            return Json(value);
    }
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return Json(value);
}

QString editorText(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    if (const auto *block = qobject_cast<const QPlainTextEdit *>(editor))
        return block->toPlainText();
    return {};
}

} // namespace

QString studioLabel(const QWidget *context, StudioTextRow row)
{
    return (StudioWorkflowTexts::of(context).*row)();
}

// Completes once the dialog has closed. The result slot is shared with the editor, so the edited
// record can still be read here when the widget is gone. Only a popped true counts as saved; no
// value at all means the dialog was cancelled or dismissed.
QCoro::Task<std::optional<Json>> showStudioRecordEditor(QWidget *context,
                                                        std::span<const StudioEditField> fields,
                                                        Json initial,
                                                        QString title,
                                                        std::span<const StudioEditRows> rows)
{
    auto result = std::make_shared<std::optional<Json>>();
    auto *editor = new StudioRecordEditor(
        StudioWorkflowTexts::of(context), fields, initial, title, rows, result);
    QCoro::Task<std::optional<QVariant>> shown = showAppDialogValue(context, editor);
    const std::optional<QVariant> closed = co_await std::move(shown);
    if (!closed || !closed->toBool())
        co_return std::nullopt;
    co_return *result;
}

StudioRecordEditor::StudioRecordEditor(const StudioWorkflowTexts &texts,
                                       std::span<const StudioEditField> fields,
                                       const Json &initial,
                                       const QString &title,
                                       std::span<const StudioEditRows> rows,
                                       std::shared_ptr<std::optional<Json>> result,
                                       QWidget *parent)
    : QWidget(parent), m_texts(texts), m_fields(fields), m_rows(rows), m_result(std::move(result))
{
    setObjectName(u"studio-record-editor"_s);
    // A deep copy through the encoded text, so nothing of the caller's record is shared.
    m_draft = parseJson(toJsonBytes(initial)).value_or(Json::object());
    // A record that is not a map, or could not be parsed back, starts as an empty one, because
    // everything below indexes the draft by name.
    if (!m_draft.is_object())
        m_draft = Json::object();
    for (const StudioEditRows &group : m_rows) {
        Json &list = m_draft[std::string(group.key)];
        // Indexing a missing key has just inserted null, which becomes an empty list here. A value
        // of some other type stays and gets no keys, so no items are shown for it.
        if (list.is_null())
            list = Json::array();
        // Each item gets a key that stays with it while its position may change; keys[i] always
        // belongs to list[i]. The counter runs across all groups: with two items in the first
        // group and three in the second, the keys are 0, 1 and 2, 3, 4. Keys are not reused within
        // one editor.
        QList<int> &keys = m_itemKeys[QString::fromUtf8(group.key.data(), group.key.size())];
        for (std::size_t i = 0; list.is_array() && i < list.size(); ++i)
            keys.append(m_nextItemKey++);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(u"studio-edit-title"_s);
    heading->setFont(ThemeScope::of(this).textTheme.titleLarge.font());
    column->addWidget(heading);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent, so the dialog's own fill shows behind the form in either theme.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_form = new QWidget;
    m_form->setFixedWidth(kContentWidth);
    m_scroll->setWidget(m_form);
    // After setWidget, which turns the fill on.
    m_form->setAutoFillBackground(false);
    // Makes 496. The form has a fixed width and the sideways scroll bar is off, so a narrower
    // viewport would cut off its edge.
    m_scroll->setMinimumWidth(kContentWidth + 16);
    column->addWidget(m_scroll, 1);

    auto *cancel = new QPushButton(m_texts.editCancel(), this);
    cancel->setObjectName(u"studio-edit-cancel"_s);
    cancel->setProperty("variant", u"text"_s);
    // The explicit this-> is needed, because the local button of the same name hides the method.
    connect(cancel, &QPushButton::clicked, this, [this] { this->cancel(); });
    auto *saveButton = new QPushButton(m_texts.editSave(), this);
    saveButton->setObjectName(u"studio-edit-save"_s);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    column->addLayout(buttons);
    rebuild();
}

// Nothing is written when a field fails validation, and the dialog stays open with its messages.
// The result slot must be filled before the pop, since showStudioRecordEditor reads it once the
// dialog has closed.
void StudioRecordEditor::save()
{
    if (!validate())
        return;
    saveForm();
    *m_result = m_draft;
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(QVariant(true));
}

// Pops without a value and leaves the result slot alone, so the caller gets none. Choices already
// written to the draft are dropped with it.
void StudioRecordEditor::cancel()
{
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop();
}

// Saves the typed text, then appends an empty item and a fresh key together so that both lists
// keep the same length and order. Defaults for the new item's choice fields are filled in by the
// rebuild.
void StudioRecordEditor::addItem(const StudioEditRows &group)
{
    saveForm();
    Json &list = m_draft[std::string(group.key)];
    if (!list.is_array())
        list = Json::array();
    list.push_back(Json::object());
    m_itemKeys[QString::fromUtf8(group.key.data(), group.key.size())].append(m_nextItemKey++);
    rebuild();
}

// Works by key, not position. With keys 0, 1, 2, removing key 1 leaves 0 and 2, and the item with
// key 2 moves to position 1 but keeps its inputs, as their identity contains the key.
void StudioRecordEditor::removeItem(const StudioEditRows &group, int itemKey)
{
    // Must come before the erase: itemMap finds each input's item through the keys and the list,
    // which have to match.
    saveForm();
    QList<int> &keys = m_itemKeys[QString::fromUtf8(group.key.data(), group.key.size())];
    const qsizetype index = keys.indexOf(itemKey);
    Json &list = m_draft[std::string(group.key)];
    // A key that is no longer listed, or a list that is out of step with its keys, ends the
    // removal without touching the draft.
    if (index < 0 || !list.is_array() || std::size_t(index) >= list.size())
        return;
    list.erase(list.begin() + index);
    keys.removeAt(index);
    rebuild();
}

// Lays the form out again from the draft while keeping the live text inputs. Each input is first
// marked unused, textInput marks those it meets again, and the rest are deleted at the end.
void StudioRecordEditor::rebuild()
{
    // The input boxes move into the new layout; everything else is made again.
    for (Input &input : m_inputs) {
        input.used = false;
        // Detached boxes are not found among the form's children below; otherwise they would be
        // deleted with the old labels, cards and buttons, and the typed text with them.
        input.box->setParent(nullptr);
    }
    // A widget holds only one layout, so the old one must go before a new one can be set. Deleting
    // it does not delete the widgets it arranged.
    delete m_form->layout();
    // Later, and nameless until then: the pressed Add or Remove button is among them.
    for (QWidget *old : m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        for (QObject *named : old->findChildren<QObject *>())
            named->setObjectName({});
        old->setObjectName({});
        old->hide();
        old->deleteLater();
    }
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The empty group and the key -1 stand for the draft itself rather than an item; itemMap
    // understands them the same way.
    addFields(column, m_draft, m_fields, u"studio-edit"_s, {}, -1);
    for (const StudioEditRows &group : m_rows) {
        const QString groupKey = QString::fromUtf8(group.key.data(), group.key.size());
        auto *title = new QLabel((m_texts.*group.title)(), m_form);
        title->setFont(ThemeScope::of(this).textTheme.titleSmall.font());
        column->addWidget(title);
        Json &list = m_draft[std::string(group.key)];
        const QList<int> keys = m_itemKeys.value(groupKey);
        for (qsizetype i = 0; i < keys.size() && list.is_array() && std::size_t(i) < list.size();
             ++i) {
            Json &item = list[std::size_t(i)];
            if (!item.is_object())
                item = Json::object();
            // Built from the stable key, so the item with key 3 has the prefix "<group>-3" and its
            // inputs "<group>-3-<field>" wherever it stands in the list.
            const QString prefix = u"%1-%2"_s.arg(groupKey).arg(keys[i]);
            auto *card = new OutlinedCard(prefix + u"-card"_s, 12, 8, m_form);
            addFields(card->column(), item, group.fields, prefix, groupKey, keys[i]);
            auto *remove = new QPushButton(m_texts.editRemoveItem(), card);
            remove->setObjectName(u"studio-edit-remove-%1"_s.arg(prefix));
            remove->setProperty("variant", u"text"_s);
            const int itemKey = keys[i];
            // Captures the item key, since the loop position may be out of date by the time of the
            // click. The reference to the group relies on the row specifications outliving the
            // dialog.
            connect(remove, &QPushButton::clicked, this, [this, &group, itemKey] {
                removeItem(group, itemKey);
            });
            card->column()->addWidget(remove, 0, Qt::AlignLeft);
            column->addWidget(card);
        }
        auto *add = new QPushButton(m_texts.editAdd(), m_form);
        add->setObjectName(u"studio-edit-add-%1"_s.arg(groupKey));
        add->setProperty("variant", u"text"_s);
        add->setIcon(LucideGlyphs::icon(
            StudioWorkflowGlyphs::kPlus, 16, ThemeScope::of(this).scheme.primary));
        connect(add, &QPushButton::clicked, this, [this, &group] { addItem(group); });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    // As tall as the form, up to a height that fits the window; longer forms scroll.
    m_scroll->setFixedHeight(std::min(column->sizeHint().height(), kMaxFormHeight));
    // Drops the inputs that no field asked for, such as those of a removed item. Their boxes have
    // had no parent since the start of the rebuild, so they are deleted here, and the label,
    // editor and error text go with them.
    m_inputs.removeIf([](const QHash<QString, Input>::iterator it) {
        if (it->used)
            return false;
        delete it->box;
        return true;
    });
}

// Adds one control per field, in order, for either the draft or a single item. The identity made
// from prefix and key is both the object name and the key under which a text input is found again.
void StudioRecordEditor::addFields(QVBoxLayout *column,
                                   Json &map,
                                   std::span<const StudioEditField> fields,
                                   const QString &prefix,
                                   const QString &group,
                                   int itemKey)
{
    for (const StudioEditField &field : fields) {
        const QString identity =
            prefix + u'-' + QString::fromUtf8(field.key.data(), qsizetype(field.key.size()));
        if (!choicesOf(field).empty()) {
            column->addWidget(choiceField(map, field, identity, group, itemKey));
            continue;
        }
        // The reference points into the hash and must not be kept past this pass, because the next
        // new input may move the entries.
        Input &input = textInput(map, field, identity, group, itemKey);
        input.box->setParent(column->parentWidget());
        column->addWidget(input.box);
        // Setting a new parent hides a widget, so a reused box would stay invisible without this.
        input.box->show();
    }
}

// Made afresh on each rebuild, which loses nothing because every choice is already in the draft.
QWidget *StudioRecordEditor::choiceField(Json &map,
                                         const StudioEditField &field,
                                         const QString &identity,
                                         const QString &group,
                                         int itemKey)
{
    Json &owner = holder(map, field);
    const std::string name = lastName(field);
    const std::span<const std::string_view> choices = choicesOf(field);
    // Writes the default into the draft, not just the display, so a record without a speechType is
    // saved as "dialogue" even if the user never opens the select.
    if (!owner.contains(name) || owner[name].is_null())
        owner[name] = std::string(choices.front());
    auto *select = new ModalSelectField;
    select->setObjectName(identity);
    select->setLabel((m_texts.*field.label)());
    select->setAccessibleName(select->label());
    QList<ModalSelectOption> options;
    for (const std::string_view choice : choices) {
        options.append(
            ModalSelectOption::of(QString::fromUtf8(choice.data(), qsizetype(choice.size())),
                                  choiceLabel(field, choice)));
    }
    select->setOptions(options);
    const Json &value = owner[name];
    select->setValue(value.is_string() ? QVariant(utf8Text(value.get_ref<const std::string &>()))
                                       : QVariant(utf8Text(value.dump())));
    // The owner map can move when the draft grows, so the place is found again on each choice.
    const StudioEditField *editField = &field;
    select->setOnChangedAs<QString>(
        [this, editField, group, itemKey, select](const QString &chosen) {
            // Null once the item has been removed; the choice is then ignored.
            Json *target = itemMap(group, itemKey);
            if (!target)
                return;
            holder(*target, *editField)[lastName(*editField)] = chosen.toStdString();
            select->setValue(chosen);
        });
    return select;
}

// Returns the existing input with its typed text when the identity is known, and reads the draft
// only when making a new one. That way a number that cannot be parsed stays visible after Add or
// Remove, although the draft still has its earlier value.
StudioRecordEditor::Input &StudioRecordEditor::textInput(const Json &map,
                                                         const StudioEditField &field,
                                                         const QString &identity,
                                                         const QString &group,
                                                         int itemKey)
{
    auto found = m_inputs.find(identity);
    if (found != m_inputs.end()) {
        found->used = true;
        return *found;
    }
    // holder may create nested maps on the way, hence the cast. The map passed in is the draft or
    // one of its items, neither of which is really const.
    Json &owner = holder(const_cast<Json &>(map), field);
    const std::string name = lastName(field);
    // Asks first, because plain indexing would add a null entry to the draft for a missing field.
    const Json *value = owner.contains(name) ? &owner[name] : nullptr;
    Input input{.field = &field, .group = group, .itemKey = itemKey, .used = true};
    input.box = new QWidget;
    auto *column = new QVBoxLayout(input.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel((m_texts.*field.label)(), input.box);
    column->addWidget(label);
    const QString text = startingText(value, field);
    if (field.lines <= 1) {
        auto *line = new QLineEdit(text, input.box);
        // Only a hint for on-screen keyboards; other text can still be typed, and validate is what
        // checks it.
        if (field.numeric)
            line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        input.editor = line;
    } else {
        auto *block = new QPlainTextEdit(text, input.box);
        const int lineHeight = block->fontMetrics().lineSpacing();
        // Room for the given number of lines, growing by at most three more. With three lines and
        // a line height of 18 the box is between 70 and 124 pixels high.
        block->setMinimumHeight(lineHeight * field.lines + 16);
        block->setMaximumHeight(lineHeight * (field.lines + 3) + 16);
        input.editor = block;
    }
    input.editor->setObjectName(identity);
    input.editor->setAccessibleName(label->text());
    label->setBuddy(input.editor);
    column->addWidget(input.editor);
    input.error = new QLabel(input.box);
    input.error->setObjectName(identity + u"-error"_s);
    input.error->setProperty("tone", u"error"_s);
    input.error->hide();
    column->addWidget(input.error);
    return *m_inputs.insert(identity, input);
}

// Finds the place in the draft an input belongs to, by key at the time of use. The pointer must
// not be kept, since adding or removing items can move them in memory. Returns null when the key
// or its item is gone.
Json *StudioRecordEditor::itemMap(const QString &group, int itemKey)
{
    if (group.isEmpty())
        return &m_draft;
    const qsizetype index = m_itemKeys.value(group).indexOf(itemKey);
    Json &list = m_draft[group.toStdString()];
    if (index < 0 || !list.is_array() || std::size_t(index) >= list.size())
        return nullptr;
    return &list[std::size_t(index)];
}

// Checks every input without stopping at the first failure, so all messages appear at once. An
// empty required field gets the required message even when it is numeric. A numeric field must
// hold a number even when it is not required.
bool StudioRecordEditor::validate()
{
    bool valid = true;
    for (Input &input : m_inputs) {
        const QString text = editorText(input.editor);
        QString message;
        if (input.field->required && text.trimmed().isEmpty())
            message = m_texts.editRequired();
        else if (input.field->numeric && !parseNonNegative(text))
            message = m_texts.editNonNegative();
        input.error->setText(message);
        input.error->setVisible(!message.isEmpty());
        input.editor->setProperty("error", !message.isEmpty());
        // A style sheet does not re-evaluate its property selectors by itself when a property
        // changes; unpolish and polish make the new error state visible.
        input.editor->style()->unpolish(input.editor);
        input.editor->style()->polish(input.editor);
        valid = valid && message.isEmpty();
    }
    return valid;
}

// Writes every text input into the draft without validating. It also runs on Add and Remove, when
// fields may still be incomplete.
void StudioRecordEditor::saveForm()
{
    for (const Input &input : std::as_const(m_inputs)) {
        Json *map = itemMap(input.group, input.itemKey);
        if (!map)
            continue;
        const QString text = editorText(input.editor);
        Json &owner = holder(*map, *input.field);
        const std::string name = lastName(*input.field);
        if (input.field->numeric) {
            // An unparsable number leaves the draft's value; Save refuses it first.
            if (const std::optional<Json> number = parseNonNegative(text))
                owner[name] = *number;
        } else if (input.field->lineList) {
            Json lines = Json::array();
            // Trims the lines and drops blank ones: "a", an empty line and " b " are stored as the
            // two entries "a" and "b". An empty editor stores an empty list.
            for (const QString &line : text.split(u'\n')) {
                const QString trimmed = line.trimmed();
                if (!trimmed.isEmpty())
                    lines.push_back(trimmed.toStdString());
            }
            owner[name] = lines;
        } else {
            owner[name] = text.toStdString();
        }
    }
}

// The field's own labels win over the shared ones, so one value can read differently in different
// fields.
QString StudioRecordEditor::choiceLabel(const StudioEditField &field, std::string_view value) const
{
    for (const StudioEditChoiceLabel &own : field.choiceLabels) {
        if (own.value == value)
            return (m_texts.*own.label)();
    }
    for (const SharedChoiceLabel &shared : kChoiceLabels) {
        if (shared.value == value)
            return (m_texts.*shared.label)();
    }
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}
