/*
 * Breaks a shot's prompt down into a group of smaller shots with staging notes, lets the user edit
 * it on a page of its own, and composes the prompt again from the result. tavviShotGroup supplies
 * the group to edit, the editor changes its own copy and gives it back when applied, and
 * tavviSaveShotGroup writes the prompt and the group. The composed text is stored on both sides,
 * in the shot and as the group's sourcePrompt, and comparing the two later tells whether the group
 * still fits.
 */
#include "features/studio/tavvi/tavvi_shot_groups.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/format_exception.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/outlined_card.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <array>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The key of a shot's group: its id as text, whether stored as a number or a text.
std::string shotKey(const Json &shot)
{
    const Json &id = tavviAt(shot, "id");
    if (id.is_number_integer())
        return tavviKey(id.get<qint64>());
    return JsonRead::toString(id).toStdString();
}

// Groups are filed under the episode that is current in the document, so saving and reading meet
// at the same entry only while that episode is the same.
std::string episodeKey(const Json &document)
{
    return tavviKey(tavviCurrentEpisode(document));
}

QString text(const Json &map, std::string_view key)
{
    return JsonRead::string(map, key);
}

// Makes a group of one shot that carries the whole prompt as its description, so nothing the user
// wrote is lost. The shot's framing is taken over if it has one.
Json defaultGroup(const Json &shot)
{
    const QString prompt = text(shot, "prompt");
    const QString framing = text(shot, "framing");
    const Json micro = {
        {"id", "1"},
        {"desc", prompt},
        {"dialogue", ""},
        {"shotType",
         framing.isEmpty() ? tavviFixedText(TavviFixedTexts::kGroupDefaultFraming) : framing},
        {"cameraPos", tavviFixedText(TavviFixedTexts::kGroupDefaultCameraPosition)},
        {"cameraMove", tavviFixedText(TavviFixedTexts::kGroupDefaultCameraMove)},
    };
    // Json::array is spelled out because bare braces around a single value may yield that value
    // itself instead of a list of one.
    return {{"sourcePrompt", prompt},
            {"blocking", ""},
            {"space", ""},
            {"axis", ""},
            {"movement", ""},
            {"shots", Json::array({micro})}};
}

// Puts the name on the first line, even when it is empty, then the staging notes that are filled
// in, then one line for each small shot. With only axis filled in and two small shots, the prompt
// has four lines.
QString composePrompt(const Json &shot, const Json &group, const Json &micros)
{
    const QString colon = tavviFixedText(TavviFixedTexts::kFullWidthColon);
    QStringList lines{text(shot, "name")};
    const std::array<std::pair<const char *, const char16_t *>, 4> notes{{
        {"blocking", TavviFixedTexts::kGroupBlocking},
        {"space", TavviFixedTexts::kGroupSpace},
        {"axis", TavviFixedTexts::kGroupAxis},
        {"movement", TavviFixedTexts::kGroupMovement},
    }};
    for (const auto &[key, label] : notes) {
        // Notes are trimmed, so one made of spaces adds no line; the texts of the small shots
        // below are used as typed.
        const QString value = tavviTrimmed(text(group, key));
        if (!value.isEmpty())
            lines.append(tavviFixedText(label) + colon + value);
    }
    int number = 0;
    for (const Json &micro : micros) {
        QStringList parts;
        // The order of the parts in the line, which differs from the order of the editor's fields.
        // Empty ones are skipped, so no separator stands without a text beside it.
        for (const char *key : {"shotType", "cameraPos", "cameraMove", "desc"}) {
            const QString value = text(micro, key);
            if (!value.isEmpty())
                parts.append(value);
        }
        // The number is the place in the list, not the id: after a removal the prompt still counts
        // 1, 2, 3 without a gap.
        QString line = tavviFixedText(TavviFixedTexts::kGroupShotWord) + QString::number(++number) +
                       colon + parts.join(tavviFixedText(TavviFixedTexts::kGroupComma));
        const QString dialogue = text(micro, "dialogue");
        if (!dialogue.isEmpty())
            line += tavviFixedText(TavviFixedTexts::kGroupDialogueLine) + dialogue;
        lines.append(line);
    }
    return lines.join(u'\n');
}

// The editor's space around its list and after each field.
constexpr int kEditorInset = 16;

// A field's identity: the map's id, else "group", then the key.
QString fieldKey(const Json &map, const char *key)
{
    // A small shot with id "1" gives "1-desc"; the group made by defaultGroup has no id, so its
    // axis field becomes "group-axis".
    const Json &id = JsonRead::entry(map, "id");
    return (id.is_null() ? u"group"_s : JsonRead::toString(id)) + u'-' + QString::fromUtf8(key);
}

Json newMicroShot()
{
    return {{"id", tavviNewId()},
            {"desc", ""},
            {"dialogue", ""},
            {"shotType", tavviFixedText(TavviFixedTexts::kGroupDefaultFraming)},
            {"cameraPos", tavviFixedText(TavviFixedTexts::kGroupDefaultCameraPosition)},
            {"cameraMove", tavviFixedText(TavviFixedTexts::kGroupDefaultCameraMove)}};
}

// Takes old out of the page at once; it goes when the current event is done, since the
// button that asked for this may be inside it.
void retire(QWidget *old)
{
    if (!old)
        return;
    old->hide();
    // Losing the parent also takes the widget out of its layout, so the places at which its
    // successor is inserted are right again.
    old->setParent(nullptr);
    old->deleteLater();
}

QPushButton *variantButton(const QString &name, const char16_t *variant)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setProperty("variant", QString::fromUtf16(variant));
    return button;
}

} // namespace

Json tavviShotGroup(const Json &document, const Json &shot)
{
    const Json &stored =
        tavviPath(document, {"webDetails", "shotGroups", episodeKey(document), shotKey(shot)});
    const Json &source = tavviAt(stored, "sourcePrompt");
    const Json &prompt = tavviAt(shot, "prompt");
    // Equal texts mean the prompt has not been touched since the group was saved. After an edit by
    // hand they differ, and a default group made from the new prompt replaces the outdated one.
    // The string tests matter because two missing values would also compare equal.
    if (source.is_string() && prompt.is_string() && source == prompt)
        return tavviCopy(stored);
    return defaultGroup(shot);
}

void tavviSaveShotGroup(Json &document, Json &shot, const Json &group)
{
    const Json micros = tavviRows(tavviAt(group, "shots"));
    // Both limits are checked before the first write, so a throw leaves the document and the shot
    // as they were.
    if (micros.empty() || micros.size() > kTavviShotGroupLimit)
        throw FormatException(tavviFixedText(TavviFixedTexts::kGroupShotCount));
    const QString prompt = composePrompt(shot, group, micros);
    if (prompt.size() > kTavviShotGroupPromptLimit)
        throw FormatException(tavviFixedText(TavviFixedTexts::kGroupPromptTooLong));

    Json stored = tavviCopy(tavviMap(group));
    // Replaces the sourcePrompt the group came with; the next tavviShotGroup compares against this
    // one.
    stored["sourcePrompt"] = prompt;
    // The shot may live inside document: it is written before the document's maps grow.
    shot["prompt"] = prompt;
    // Walks the same path that tavviShotGroup reads: webDetails, shotGroups, the episode, then the
    // shot. An earlier group of this shot is replaced.
    Json &details = tavviEnsureMap(document, "webDetails");
    Json &groups = tavviEnsureMap(details, "shotGroups");
    Json &episode = tavviEnsureMap(groups, episodeKey(document));
    episode[shotKey(shot)] = std::move(stored);
}

TavviShotGroupEditor::TavviShotGroupEditor(Json group, QWidget *parent)
    : PageScaffold(new PageAppBar, new QScrollArea, parent)
    , m_group(tavviCopy(tavviMap(group)))
    , m_outcome(std::make_shared<std::optional<Json>>())
{
    setObjectName(u"tavvi-shot-group-editor"_s);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(kEditorInset, kEditorInset, kEditorInset, kEditorInset);
    m_column->setSpacing(0);
    m_add = variantButton(u"tavvi-shot-group-add"_s, u"text");
    connect(m_add, &QPushButton::clicked, this, &TavviShotGroupEditor::addShot);
    // The button and the stretch go in first. refreshTexts later inserts the staging fields at 0
    // and the cards at 1, which gives the order staging, cards, button, stretch.
    m_column->addWidget(m_add, 0, Qt::AlignLeading);
    m_column->addStretch(1);
    // The cast holds because the constructor passed a QScrollArea as the body.
    tavviScrollContent(static_cast<QScrollArea *>(body()), content);

    auto *bottom = new QWidget;
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(24, 12, 24, 16);
    // Made last of the controls, so refreshTexts can take a set m_apply as the sign that the
    // others exist too.
    m_apply = variantButton(u"tavvi-shot-group-apply"_s, u"filled");
    connect(m_apply, &QPushButton::clicked, this, &TavviShotGroupEditor::apply);
    row->addWidget(m_apply, 1);
    setBottomBar(bottom);
    refreshTexts();
}

QCoro::Task<std::optional<Json>> TavviShotGroupEditor::open(
    QWidget *context, Json group, std::function<QWidget *(QWidget *page)> wrap)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    // Without a navigator the caller gets the same empty result as when the user leaves without
    // applying.
    if (!navigator)
        co_return std::nullopt;
    auto *page = new TavviShotGroupEditor(std::move(group));
    // The page is gone once the route is popped; its result outlives it here.
    const std::shared_ptr<std::optional<Json>> outcome = page->m_outcome;
    QWidget *shown = wrap ? wrap(page) : page;
    QCoro::Task<AppNavigator::Result> pushed = navigator->push(AppRoute::page(shown));
    co_await std::move(pushed);
    co_return std::move(*outcome);
}

qsizetype TavviShotGroupEditor::shotCount() const
{
    const Json &shots = tavviAt(m_group, "shots");
    return shots.is_array() ? qsizetype(shots.size()) : 0;
}

void TavviShotGroupEditor::addShot()
{
    // Checked here as well as on the button, so the list stays within the limit whoever calls
    // this.
    if (shotCount() >= kTavviShotGroupLimit)
        return;
    if (!tavviAt(m_group, "shots").is_array())
        m_group["shots"] = Json::array();
    m_group["shots"].push_back(newMicroShot());
    rebuildShots();
}

void TavviShotGroupEditor::removeShot(std::size_t index)
{
    // The last shot cannot be removed, since tavviSaveShotGroup refuses an empty group.
    if (shotCount() <= 1 || index >= std::size_t(shotCount()))
        return;
    Json &shots = m_group["shots"];
    shots.erase(shots.begin() + std::ptrdiff_t(index));
    // Removing index 1 of three moves the third shot to index 1. Its old fields would still write
    // to index 2, so the cards have to be made again.
    rebuildShots();
}

// The outcome is filled before the pop, because open takes it once the route has ended. Leaving in
// another way keeps it empty.
void TavviShotGroupEditor::apply()
{
    *m_outcome = m_group;
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop();
}

// Makes a field that writes each change straight into m_group. It finds its map through at on
// every change instead of keeping a reference, which would dangle once the list of shots grows.
// The key is kept as a bare pointer, so it has to be a literal or live as long as the field.
QWidget *TavviShotGroupEditor::field(const Json &map,
                                     const char *key,
                                     const QString &label,
                                     std::function<Json &(Json &group)> at)
{
    auto *input = new CountedTextField(CountedTextField::Counting::utf16Units, kFieldLimit, 1, 4);
    input->setObjectName(fieldKey(map, key));
    input->setLabel(label);
    input->editor()->setAccessibleName(label);
    // At its own height in the scrolling list, never squeezed to fit the window.
    input->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const Json &value = JsonRead::entry(map, key);
    // Filled before the signal is connected, so this does not count as typing. A value that is no
    // text shows as empty and stays in m_group until the user types.
    input->setText(value.is_string() ? JsonRead::toString(value) : QString());
    connect(input, &CountedTextField::textChanged, this, [this, input, key, at = std::move(at)] {
        at(m_group)[key] = input->text();
    });
    auto *wrap = new QWidget;
    auto *column = new QVBoxLayout(wrap);
    column->setContentsMargins(0, 0, 0, kEditorInset);
    column->addWidget(input);
    return wrap;
}

void TavviShotGroupEditor::rebuildShots()
{
    // Cards are made again from m_group, which holds every typed text: their indices stay
    // right until the next change of the list, which rebuilds them.
    retire(m_shots);
    m_shots = new QWidget;
    m_shots->setObjectName(u"tavvi-shot-group-shots"_s);
    auto *cards = new QVBoxLayout(m_shots);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kEditorInset);
    const TavviStrings texts = TavviStrings::of(this);
    const std::array<std::pair<const char *, QString>, 5> keys{{
        {"desc", texts.groupDescription()},
        {"dialogue", texts.groupDialogue()},
        {"shotType", texts.groupFraming()},
        {"cameraPos", texts.groupCameraPosition()},
        {"cameraMove", texts.groupCameraMovement()},
    }};
    const qsizetype count = shotCount();
    for (std::size_t index = 0; index < std::size_t(count); ++index) {
        const Json &micro = m_group["shots"][index];
        // A skipped entry keeps its place: if the second of three is no object, the two cards
        // write to indices 0 and 2.
        if (!micro.is_object())
            continue;
        auto *card = new OutlinedCard(
            u"tavvi-shot-group-card-"_s + JsonRead::string(micro, "id"), kEditorInset, 0);
        for (const auto &[key, label] : keys) {
            card->column()->addWidget(field(micro, key, label, [index](Json &group) -> Json & {
                return group["shots"][index];
            }));
        }
        QPushButton *remove = variantButton(u"tavvi-shot-group-delete"_s, u"text");
        remove->setText(tavviButtonText(texts.groupDelete()));
        remove->setEnabled(count > 1);
        connect(remove, &QPushButton::clicked, this, [this, index] { removeShot(index); });
        card->column()->addWidget(remove, 0, Qt::AlignLeading);
        cards->addWidget(card);
    }
    // Place 1 is right only with the staging block already at 0, which is why refreshTexts inserts
    // that block before it calls this method.
    m_column->insertWidget(1, m_shots);
    m_shots->setVisible(count > 0);
    m_add->setEnabled(count < kTavviShotGroupLimit);
}

void TavviShotGroupEditor::refreshTexts()
{
    // The scopes may call before the controls exist.
    if (!m_apply)
        return;
    const TavviStrings texts = TavviStrings::of(this);
    appBar()->setTitle(texts.shotGroupTitle());
    m_add->setText(tavviButtonText(texts.groupAdd()));
    m_apply->setText(tavviButtonText(texts.groupApply()));
    // The labels of every field change: the fields are made again from m_group.
    retire(m_staging);
    m_staging = new QWidget;
    m_staging->setObjectName(u"tavvi-shot-group-staging"_s);
    auto *staging = new QVBoxLayout(m_staging);
    staging->setContentsMargins(0, 0, 0, 0);
    staging->setSpacing(0);
    const std::array<std::pair<const char *, QString>, 4> keys{{
        {"blocking", texts.groupBlocking()},
        {"space", texts.groupSpace()},
        {"axis", texts.groupAxis()},
        {"movement", texts.groupMovement()},
    }};
    // The notes sit in the group itself, so at returns the whole group and not one of its shots.
    for (const auto &[key, label] : keys)
        staging->addWidget(field(m_group, key, label, [](Json &group) -> Json & { return group; }));
    m_column->insertWidget(0, m_staging);
    rebuildShots();
}
