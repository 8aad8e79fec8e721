/*
 * Builds the controls for the asset found at one storage and position, then keeps them current
 * without making them again. build() creates the widgets, and their makers append closures to
 * m_refreshers; refresh() runs these on each changed() of the state. Edits travel the other way,
 * from a control's callback into the state. The asset is looked up again by position each time, so
 * the closures hold no reference into the draft.
 */
#include "features/studio/tavvi/tavvi_asset_card.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/tavvi/tavvi_character_tools.h"
#include "features/studio/tavvi/tavvi_character_tools_state.h"
#include "features/studio/tavvi/tavvi_collapsible_section.h"
#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_library.h"
#include "features/studio/tavvi/tavvi_library_state.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_text_output.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/theme/vantle_tokens.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNameLimit = 100;
constexpr int kDescriptionLimit = 2000;
constexpr int kPromptLimit = 1500;
// The limit for profile entries that name none of their own.
constexpr int kProfileLimit = 1000;

struct ProfileField
{
    const char *key;
    // A pointer to the text's method, not the text itself, so the static tables hold no language
    // and the label is read when a card is built.
    QString (TavviStrings::*label)() const;
    // An entry with two values falls back to this: "age" allows 300 characters, "personality"
    // 1000.
    int maxLength = kProfileLimit;
};

const QList<ProfileField> &characterProfile()
{
    static const QList<ProfileField> fields = {
        {"age", &TavviStrings::profileAge, 300},
        {"aliases", &TavviStrings::profileAliases, 2000},
        {"personality", &TavviStrings::profilePersonality},
        {"appearance", &TavviStrings::profileAppearance},
        {"background", &TavviStrings::profileBackground},
    };
    return fields;
}

const QList<ProfileField> &sceneProfile()
{
    static const QList<ProfileField> fields = {
        {"type", &TavviStrings::profileType},
        {"time", &TavviStrings::profileTime},
        {"weather", &TavviStrings::profileWeather},
        {"atmosphere", &TavviStrings::profileAtmosphere},
    };
    return fields;
}

// For assets stored under "characters" whose type is set to something other than "character", such
// as a creature.
const QList<ProfileField> &otherProfile()
{
    static const QList<ProfileField> fields = {
        {"category", &TavviStrings::profileCategory},
        {"material", &TavviStrings::profileMaterial},
        {"color", &TavviStrings::profileColor},
        {"size", &TavviStrings::profileSize},
        {"breed", &TavviStrings::profileBreed},
    };
    return fields;
}

// Turns a detail into editable text. A string is returned as it is, a list is joined, and anything
// else gives an empty text. Entries of a list that are not strings are skipped: ["Al", 3, "Bo"]
// becomes "Al, Bo".
QString detailText(const Json &details, const char *key)
{
    const Json &value = tavviAt(details, key);
    if (value.is_string())
        return value.get<QString>();
    if (!value.is_array())
        return {};
    QStringList parts;
    for (const Json &part : value) {
        if (part.is_string())
            parts.append(part.get<QString>());
    }
    return parts.join(u", "_s);
}

} // namespace

TavviAssetCard::TavviAssetCard(
    TavviWorkspacePageState &state, QString storage, int position, Preview preview, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_storage(std::move(storage))
    , m_position(position)
    , m_preview(std::move(preview))
{
    // Storage and position make the name unique among the cards, for example
    // "tavvi-asset-scenes-2".
    setObjectName(u"tavvi-asset-"_s + m_storage + u'-' + QString::number(m_position));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(VantleToken::kPaddingM);
    build();
    connect(&m_state, &TavviWorkspacePageState::changed, this, [this] { refresh(); });
}

QString TavviAssetCard::textKind() const
{
    return cast() ? u"character"_s : u"scene"_s;
}

// Empty when the position no longer holds an object, which can happen between a deletion and the
// removal of the card.
QString TavviAssetCard::assetId() const
{
    const Json &asset = m_state.asset(m_storage, m_position);
    return asset.is_object() ? tavviAssetId(asset) : QString();
}

// Identifies what a field is bound to. Revision 4, storage "characters", asset c1 and name "age"
// give "asset:4:characters:c1:age", so a new revision or another asset at this position changes
// the key even though the widget is the same.
QString TavviAssetCard::fieldKey(const char *name) const
{
    return u"asset:"_s + QString::number(m_state.navigation().revision) + u':' + m_storage + u':' +
           assetId() + u':' + QString::fromLatin1(name);
}

void TavviAssetCard::build()
{
    // A button of the old body may still be delivering the click that rebuilds it.
    if (m_body) {
        // Hidden at once, because deleteLater() leaves the old body in the layout until control
        // returns to the event loop.
        m_body->hide();
        m_body->deleteLater();
    }
    // The old closures hold plain pointers to controls of the old body, so they must go before
    // anything can run them again.
    m_refreshers.clear();
    m_body = new QWidget(this);
    auto *rows = new QVBoxLayout(m_body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(VantleToken::kPaddingM);
    m_column->addWidget(m_body);

    const TavviStrings texts = TavviStrings::of(this);
    const Json asset = m_state.asset(m_storage, m_position);
    // With no asset the body stays empty and no refresher is registered.
    if (!asset.is_object())
        return;
    // Stored before refresh() is called below, which compares against it; a stale value there
    // would build the card again without end.
    m_hidden = m_state.textHidden(textKind(), asset);

    // Made whether or not the text is hidden, so a hidden asset still has its delete action.
    auto *remove = new QPushButton(tavviButtonText(texts.assetDelete()));
    remove->setObjectName(u"tavvi-delete-"_s + m_storage + u'-' + QString::number(m_position));
    remove->setProperty("variant", u"outlined"_s);
    connect(remove, &QPushButton::clicked, this, [this] {
        m_state.deleteAsset(m_storage, m_position);
    });
    m_refreshers.append([this, remove] { remove->setEnabled(!m_state.sharedBlocked()); });

    // Stays empty for a hidden asset, which then has neither fields nor refreshers for them.
    QList<QWidget *> children;
    if (!m_hidden)
        children = fields(asset);
    auto *frame =
        new TavviTextOutput(m_state,
                            textKind(),
                            asset,
                            children,
                            u"tavvi-report-"_s + m_storage + u'-' + QString::number(m_position),
                            {.actions = {remove},
                             .currentItem =
                                 [this] {
                                     // Looks the asset up at each call, while the frame's other
                                     // argument is the copy taken when the card was built.
                                     return m_state.asset(m_storage, m_position);
                                 }},
                            m_body);
    rows->addWidget(frame);

    if (!m_hidden) {
        rows->addWidget(librarySection(asset));
        // A missing type counts as a character. A creature, also stored under "characters", gets
        // the library but not the character tools.
        const Json &type = tavviAt(asset, "assetType");
        if (cast() && (type.is_null() || type == "character"))
            rows->addWidget(characterToolsSection(asset));
    }
    // Gives the new controls their first values; the makers leave values and enabled states to the
    // refreshers.
    refresh();
}

void TavviAssetCard::refresh()
{
    const Json &asset = m_state.asset(m_storage, m_position);
    if (!asset.is_object())
        return;
    if (m_state.textHidden(textKind(), asset) != m_hidden) {
        // build() replaces the list of refreshers and ends with a refresh of its own, so this call
        // has to stop here.
        build();
        return;
    }
    for (const std::function<void()> &refresher : std::as_const(m_refreshers))
        refresher();
}

// Makes the editing controls from top to bottom and returns them without a parent, for build() to
// hand to the frame. What the asset's type decides, such as the gender select and the profile
// table, is fixed here until the next build; values are filled in by the refreshers.
QList<QWidget *> TavviAssetCard::fields(const Json &asset)
{
    const TavviStrings texts = TavviStrings::of(this);
    QList<QWidget *> children;
    const QString position = QString::number(m_position);

    auto *name =
        new TavviField(m_state, texts.assetName(), {.maxLength = kNameLimit, .shared = true});
    name->setObjectName(u"tavvi-asset-name-"_s + position);
    m_refreshers.append([this, name] {
        // Bound again on every refresh with the current key and text. The callback uses only the
        // position, so an edit goes to whatever asset stands there at that time.
        name->bind(
            fieldKey("name"),
            TavviRead::textOr(m_state.asset(m_storage, m_position), "name", QString()),
            [this](const QString &text) { m_state.renameAsset(m_storage, m_position, text); });
    });
    children.append(name);

    // Everything under "characters" except a creature has a gender, including an asset without a
    // type.
    if (cast() && tavviAt(asset, "assetType") != "creature") {
        auto *gender = new ModalSelectField;
        gender->setObjectName(u"tavvi-character-gender-"_s + position);
        gender->setLabel(texts.assetGender());
        gender->setOptions({ModalSelectOption::of(u"female"_s, texts.genderFemale()),
                            ModalSelectOption::of(u"male"_s, texts.genderMale()),
                            ModalSelectOption::of(u"non_binary"_s, texts.genderNonBinary()),
                            ModalSelectOption::of(u"unspecified"_s, texts.genderUnspecified())});
        gender->setOnChangedAs<QString>(
            [this](const QString &value) { m_state.setAssetGender(m_storage, m_position, value); });
        m_refreshers.append([this, gender] {
            const Json &value = tavviAt(m_state.asset(m_storage, m_position), "gender");
            // A missing or malformed gender is shown as "unspecified"; the asset itself is not
            // changed by that.
            gender->setValue(value.is_string() ? value.get<QString>() : u"unspecified"_s);
            gender->setEnabled(!m_state.sharedBlocked());
        });
        children.append(gender);
    }

    // Makes one field for a key of the asset's details and registers its refresher. Description,
    // prompt and all profile entries go through it, so they share the same way of reading and
    // saving.
    const auto detailField = [this, &children](
                                 const QString &label, int lines, int maxLength, const char *key) {
        auto *field = new TavviField(m_state, label, {lines, maxLength, true});
        field->setObjectName(u"tavvi-asset-"_s + QString::fromLatin1(key) + u'-' +
                             QString::number(m_position));
        // The closures keep the bare key pointer, so a key must outlive the card; string literals,
        // as used here and in the tables, do.
        m_refreshers.append([this, field, key] {
            const Json details =
                tavviAssetDetails(m_state.draft(), m_state.asset(m_storage, m_position));
            field->bind(fieldKey(key), detailText(details, key), [this, key](const QString &text) {
                // The patch holds just the edited key, for example {"weather": "rain"}, so an edit
                // does not send along old values of the other details.
                Json patch = Json::object();
                patch[key] = text;
                m_state.setAssetDetails(m_storage, m_position, patch);
            });
        });
        return field;
    };
    children.append(detailField(texts.assetDescription(), 5, kDescriptionLimit, "description"));
    children.append(detailField(texts.assetImagePrompt(), 3, kPromptLimit, "prompt"));

    // Built through the same detail fields, inside the collapsible section.
    auto *profile = profileSection(asset);
    // Found by the name that profileSection() gives the body, so the two strings have to stay
    // equal.
    auto *profileRows = profile->findChild<QWidget *>(u"tavvi-asset-profile-fields"_s);
    const Json &type = tavviAt(asset, "assetType");
    // Scenes have one table. Under "characters" a missing type or "character" takes the character
    // table, and a creature takes the last one.
    const QList<ProfileField> &table = !cast() ? sceneProfile()
                                       : (type.is_null() || type == "character")
                                           ? characterProfile()
                                           : otherProfile();
    // The label is called through its member pointer on the current texts. The entry "age" becomes
    // a field of 3 lines and at most 300 characters.
    for (const ProfileField &entry : table)
        profileRows->layout()->addWidget(
            detailField((texts.*entry.label)(), 3, entry.maxLength, entry.key));
    children.append(profile);

    auto *model = new ModalSelectField;
    model->setObjectName(u"tavvi-reference-model-"_s + position);
    model->setLabel(texts.tavviReferenceImageModel());
    QList<ModalSelectOption> options;
    for (const TavviModel &entry : m_state.session().modelsOf(u"image"_s))
        options.append(ModalSelectOption::of(entry.name, entry.displayName));
    model->setOptions(options);
    model->setOnChangedAs<QString>(
        [this](const QString &value) { m_state.setReferenceModel(value); });
    m_refreshers.append([this, model] {
        // The model is read from the workspace's settings and not from the asset, so the cards of
        // one workspace all show the same choice.
        const std::optional<QString> &chosen = m_state.modelSettings().imageModel;
        // An invalid QVariant stands for no model chosen yet.
        model->setValue(chosen ? QVariant(*chosen) : QVariant());
        model->setEnabled(!m_state.sharedBlocked());
    });
    children.append(model);

    // The type selects the wording of the explanation: "creature" for a creature, "character" when
    // no type is set.
    const QString kind =
        cast() ? TavviRead::textOr(asset, "assetType", u"character"_s) : u"scene"_s;
    QLabel *explanation = tavviPlainLabel(u"tavvi-reference-description-"_s + position);
    explanation->setText(texts.tavviReferenceDescription(kind));
    children.append(explanation);
    children.append(referenceRow());
    return children;
}

QWidget *TavviAssetCard::profileSection(const Json &asset)
{
    const TavviStrings texts = TavviStrings::of(this);
    // Organisation, project and asset together, such as "o1:p7:c3", so equal asset ids in two
    // projects do not share a key.
    const QString memory =
        m_state.session().orgId + u':' + m_state.project().id + u':' + tavviAssetId(asset);
    auto *section = new TavviCollapsibleSection(memory);
    section->toggle()->setObjectName(u"tavvi-asset-profile-"_s + QString::number(m_position));
    section->setTitle(texts.assetProfile());
    section->body()->setObjectName(u"tavvi-asset-profile-fields"_s);
    return section;
}

QWidget *TavviAssetCard::referenceRow()
{
    const TavviStrings texts = TavviStrings::of(this);
    const QString position = QString::number(m_position);
    auto *row = new QWidget;
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Left without a text here, since the refresher picks the wording by whether an image exists.
    auto *generate = new QPushButton;
    generate->setObjectName(u"tavvi-character-reference-"_s + position);
    generate->setProperty("variant", u"filled"_s);
    connect(generate, &QPushButton::clicked, this, [this] {
        m_state.generateReference(m_storage, m_position);
    });
    auto *view = new QPushButton(tavviButtonText(texts.referenceView()));
    view->setObjectName(u"tavvi-reference-view-"_s + position);
    view->setProperty("variant", u"outlined"_s);
    connect(view, &QPushButton::clicked, this, [this] {
        // Looked up at the click, so the preview gets the reference of that moment and not one
        // from the time the button was made.
        const std::optional<TavviJob> reference =
            m_state.assetReference(m_storage, m_state.asset(m_storage, m_position));
        if (reference && m_preview)
            m_preview(*reference);
    });
    buttons->addWidget(generate);
    buttons->addWidget(view);
    buttons->addStretch();
    // Without a reference the first button offers to generate and the view button is hidden; with
    // one it offers to generate again and the view button appears.
    m_refreshers.append([this, generate, view] {
        const TavviStrings texts = TavviStrings::of(this);
        const bool current =
            m_state.assetReference(m_storage, m_state.asset(m_storage, m_position)).has_value();
        generate->setText(
            tavviButtonText(current ? texts.referenceRegenerate() : texts.referenceGenerate()));
        // Needs a chosen image model as well as an unblocked workspace.
        generate->setEnabled(!m_state.sharedBlocked() &&
                             m_state.modelSettings().imageModel.has_value());
        view->setVisible(current);
    });
    return row;
}

QWidget *TavviAssetCard::librarySection(const Json &asset)
{
    Q_UNUSED(asset);
    auto *section = new OutlinedCard(u"tavvi-asset-library-"_s + QString::number(m_position),
                                     VantleToken::kPaddingL,
                                     VantleToken::kPaddingS);
    // The library lives across refreshes; another organisation, project or asset id makes a
    // new one.
    auto library = std::make_shared<QPointer<TavviLibrary>>();
    // The closure may be copied, so the pointer sits in a shared holder and each copy sees the
    // same library. The QPointer inside turns null by itself if the library is destroyed.
    m_refreshers.append([this, section, library] {
        const QString key = m_state.libraryKey(m_storage, m_position);
        // The same key means the same target: the library is kept and only receives new inputs, so
        // what the user is doing in it is not thrown away.
        if (*library && (*library)->property("libraryKey").toString() == key) {
            (*library)->setInputs(m_state.libraryInputs(m_storage, m_position));
            return;
        }
        if (*library) {
            (*library)->hide();
            (*library)->deleteLater();
        }
        *library = new TavviLibrary(
            m_state.libraryAuthoring(), m_state.libraryInputs(m_storage, m_position), section);
        (*library)->setProperty("libraryKey", key);
        // On a change of key the old library is already hidden, so the two are not seen together
        // before the old one is deleted.
        section->column()->addWidget(*library);
    });
    return section;
}

QWidget *TavviAssetCard::characterToolsSection(const Json &asset)
{
    Q_UNUSED(asset);
    auto *section = new OutlinedCard(u"tavvi-character-tools-"_s + QString::number(m_position),
                                     VantleToken::kPaddingL,
                                     VantleToken::kPaddingS);
    // The workspace keeps the tools' state per character while a card shows it; another
    // asset id gets a state and a block of its own.
    auto tools = std::make_shared<QPointer<TavviCharacterTools>>();
    m_refreshers.append([this, section, tools] {
        // Asked for on every refresh. The same state object, compared by address, means the block
        // already shown still fits and needs no new inputs, unlike the library above.
        const std::shared_ptr<TavviCharacterToolsState> state =
            m_state.characterTools(m_storage, m_position);
        if (*tools && (*tools)->state() == state.get())
            return;
        if (*tools) {
            (*tools)->hide();
            (*tools)->deleteLater();
        }
        *tools = new TavviCharacterTools(state, section);
        // The first refresh, at the end of build(), comes through here too, so a new section is
        // filled before build() returns.
        section->column()->addWidget(*tools);
    });
    return section;
}
