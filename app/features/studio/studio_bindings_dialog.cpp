/*
 * Edits a list of asset bindings on a JSON working copy and hands it back only on Save. ask()
 * shows the dialog and waits for it to close; Save writes the copy into a result shared with ask()
 * before closing with true. add() reads the chosen asset's candidates asynchronously, then appends
 * a binding unless that asset already has that role. A change to the list goes through
 * rebuildList(), which recreates the rows, and then refreshControls(), which updates the buttons,
 * the error line and the height.
 */
#include "features/studio/studio_bindings_dialog.h"

#include "features/studio/shared/studio_workflow_values.h"
#include "features/studio/studio_story_workflow_panel_state.h"
#include "features/studio/studio_workflow_glyphs.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kContentWidth = 480;
// Upper limit for the scroll area alone; the heading and the Cancel and Save row lie outside it
// and stay visible while the list scrolls.
constexpr int kMaxContentHeight = 560;

// Pairs the value stored in a binding with a pointer to the text method that gives its label, so
// the table can be constant while labels are looked up in the current texts.
struct Role
{
    const char *value;
    StudioTextRow label;
};

constexpr Role kRoles[] = {
    {"identity", &StudioWorkflowTexts::roleIdentity},
    {"wardrobe", &StudioWorkflowTexts::roleWardrobe},
    {"environment", &StudioWorkflowTexts::roleEnvironment},
    {"prop", &StudioWorkflowTexts::roleProp},
    {"style", &StudioWorkflowTexts::roleStyle},
};

} // namespace

// Theme and texts are taken from the panel's widget, not from this one, because ask() creates the
// dialog without a parent and it is not yet part of a window.
StudioBindingsDialog::StudioBindingsDialog(StudioStoryWorkflowPanelState &state,
                                           const Json &bindings,
                                           std::shared_ptr<std::optional<Json>> result,
                                           QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_panel(state.context())
    , m_texts(StudioWorkflowTexts::of(state.context()))
    , m_result(std::move(result))
{
    setObjectName(u"studio-bindings-dialog"_s);
    // A deep copy: nothing of the loaded group changes until the revision is saved.
    for (const Json &binding : studioRows(bindings))
        m_working.push_back(parseJson(toJsonBytes(binding)).value_or(Json::object()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    auto *heading = new QLabel(m_texts.bindingsTitle(), this);
    heading->setFont(ThemeScope::of(state.context()).textTheme.titleLarge.font());
    column->addWidget(heading);
    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = m_content = new QWidget;
    content->setFixedWidth(kContentWidth);
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    // The rows have a container of their own, so rebuildList() can empty its layout without
    // touching the fields below it.
    m_list = new QWidget(content);
    new QVBoxLayout(m_list);
    m_list->layout()->setContentsMargins(0, 0, 0, 0);
    m_list->layout()->setSpacing(4);
    form->addWidget(m_list);

    m_asset = new ModalSelectField(content);
    m_asset->setObjectName(u"studio-bindings-asset"_s);
    m_asset->setLabel(m_texts.bindingsAsset());
    m_asset->setAccessibleName(m_asset->label());
    QList<ModalSelectOption> assets;
    for (const Json &asset : studioRows(JsonRead::entry(state.visual(), "assets")))
        assets.append(ModalSelectOption::of(JsonRead::toString(JsonRead::entry(asset, "id")),
                                            JsonRead::toString(JsonRead::entry(asset, "name"))));
    m_asset->setOptions(assets);
    // The handler writes the choice back to the field as well as to m_assetId. Until a first
    // choice is made m_assetId is empty, which keeps Add disabled.
    m_asset->setOnChangedAs<QString>([this](const QString &id) {
        m_assetId = id;
        m_asset->setValue(id);
        refreshControls();
    });
    form->addWidget(m_asset);

    m_roleField = new ModalSelectField(content);
    m_roleField->setObjectName(u"studio-bindings-role"_s);
    m_roleField->setLabel(m_texts.bindingsRole());
    m_roleField->setAccessibleName(m_roleField->label());
    QList<ModalSelectOption> roles;
    for (const Role &role : kRoles)
        roles.append(
            ModalSelectOption::of(QString::fromLatin1(role.value), (m_texts.*role.label)()));
    m_roleField->setOptions(roles);
    // Shows the initial role, identity, so a role is always set and only the asset has to be
    // chosen before adding.
    m_roleField->setValue(m_role);
    m_roleField->setOnChangedAs<QString>([this](const QString &role) {
        m_role = role;
        m_roleField->setValue(role);
    });
    form->addWidget(m_roleField);

    m_errorLabel = new QLabel(content);
    m_errorLabel->setObjectName(u"studio-bindings-error"_s);
    m_errorLabel->setProperty("tone", u"error"_s);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    form->addWidget(m_errorLabel);

    m_add = new QPushButton(m_texts.bindingsAdd(), content);
    m_add->setObjectName(u"studio-bindings-add"_s);
    m_add->setProperty("variant", u"text"_s);
    m_add->setIcon(LucideGlyphs::icon(
        StudioWorkflowGlyphs::kPlus, 16, ThemeScope::of(state.context()).scheme.primary));
    connect(m_add, &QPushButton::clicked, this, [this] {
        runDetached(add(), u"studio binding add"_s);
    });
    form->addWidget(m_add, 0, Qt::AlignLeft);
    form->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    // Horizontal scrolling is off, so the view must be wider than its content: 480 + 16 = 496
    // leaves 16 pixels beside the fixed-width form.
    scroll->setMinimumWidth(kContentWidth + 16);
    column->addWidget(scroll, 1);

    auto *cancel = new QPushButton(m_texts.editCancel(), this);
    cancel->setObjectName(u"studio-bindings-cancel"_s);
    cancel->setProperty("variant", u"text"_s);
    // Closes without a value, which ask() turns into no result; edits to the working copy are
    // dropped with the dialog.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    m_save = new QPushButton(m_texts.editSave(), this);
    m_save->setObjectName(u"studio-bindings-save"_s);
    // The result has to be stored before pop(), since ask() reads it once the dialog has closed.
    connect(m_save, &QPushButton::clicked, this, [this] {
        *m_result = m_working;
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(true));
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    rebuildList();
    refreshControls();
}

QCoro::Task<std::optional<Json>> StudioBindingsDialog::ask(StudioStoryWorkflowPanelState &state,
                                                           Json bindings)
{
    // Shared between this coroutine and the dialog, so the saved list can still be read if the
    // dialog has been destroyed by the time the wait ends.
    auto result = std::make_shared<std::optional<Json>>();
    auto *dialog = new StudioBindingsDialog(state, bindings, result);
    QCoro::Task<std::optional<QVariant>> shown = showAppDialogValue(state.context(), dialog);
    const std::optional<QVariant> closed = co_await std::move(shown);
    // A close without a value and a close with false both count as cancelling. The stored result
    // is read only after a true.
    if (!closed || !closed->toBool())
        co_return std::nullopt;
    co_return *result;
}

// Does nothing without a chosen asset, during another add or once the panel is gone. The dialog or
// the panel can disappear during the read, so both are checked again before any member or the
// state is used afterwards.
QCoro::Task<> StudioBindingsDialog::add()
{
    if (!m_assetId || m_adding || !m_panel)
        co_return;
    const QPointer<StudioBindingsDialog> self(this);
    // Disables Add and Save for the length of the read, so a list cannot be saved while a binding
    // is still on its way. The remove buttons stay usable.
    m_adding = true;
    m_error.clear();
    refreshControls();
    // Asset id and role are copied before the wait, because the fields remain editable and a later
    // choice must not change the binding being added.
    const QString assetId = *m_assetId;
    const QString role = m_role;
    Json asset = Json::object();
    // The asset's row is copied out of the state before the wait, as a reload could replace the
    // data while the read is running.
    for (const Json &row : studioRows(JsonRead::entry(m_state.visual(), "assets"))) {
        if (JsonRead::toString(JsonRead::entry(row, "id")) == assetId) {
            asset = row;
            break;
        }
    }
    std::optional<QString> failure;
    Json answer;
    try {
        answer = co_await m_state.read(studioSegments(u"assets"_s, assetId, u"candidates"_s));
    } catch (const std::exception &error) {
        // The state belongs to the panel, so even asking it for the error text is allowed only
        // while the panel exists.
        if (!self || !m_panel)
            co_return;
        failure = m_state.message(error);
    }
    if (!self || !m_panel)
        co_return;
    m_adding = false;
    if (failure) {
        m_error = *failure;
        refreshControls();
        co_return;
    }
    // Takes the first candidate whose status is adopted. If there is none, reference stays null
    // and the binding is still added.
    Json reference;
    for (const Json &candidate : studioRows(JsonRead::entry(answer, "candidates"))) {
        if (JsonRead::entry(candidate, "status") == Json("adopted")) {
            reference = candidate;
            break;
        }
    }
    const Json &id = JsonRead::entry(asset, "id");
    // Checked after the wait, against the list as it is now, since rows may have been removed
    // meanwhile. The pair of asset and role must be unique: one asset may be bound as identity and
    // as prop, but a second identity for it is skipped without a message.
    const bool repeated =
        std::any_of(m_working.begin(), m_working.end(), [&id, &role](const Json &binding) {
            return JsonRead::entry(binding, "assetId") == id &&
                   JsonRead::entry(binding, "role") == Json(role.toStdString());
        });
    if (!repeated) {
        const Json &revision = JsonRead::entry(asset, "currentRevision");
        Json binding = Json::object();
        // Joins the asset's stable key and the role, so hero with wardrobe becomes hero-wardrobe
        // and one asset gets a different key for each role.
        binding["bindingKey"] =
            (JsonRead::toString(JsonRead::entry(asset, "stableKey")) + u'-' + role).toStdString();
        binding["assetId"] = id;
        // The binding records the revision, name and description the asset had when it was added.
        binding["assetRevisionId"] = JsonRead::entry(revision, "id");
        binding["assetName"] = JsonRead::entry(asset, "name");
        binding["promptDescription"] =
            JsonRead::toString(
                JsonRead::entry(JsonRead::entry(revision, "definition"), "description"))
                .toStdString();
        binding["role"] = role.toStdString();
        binding["referenceArtifactId"] = JsonRead::entry(reference, "artifactId");
        binding["exclusions"] = Json::array();
        binding["metadata"] = Json::object();
        m_working.push_back(std::move(binding));
        rebuildList();
    }
    refreshControls();
}

// Recreates all rows, because names and remove handlers contain the row's index. Removing the
// first of three moves the other two from 1 and 2 to 0 and 1.
void StudioBindingsDialog::rebuildList()
{
    QLayout *layout = m_list->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Old rows live on until their deferred deletion, so their names are cleared to keep
            // lookups from finding them instead of the new rows. Deleting them at once would
            // destroy a remove button inside its own click handler.
            old->setObjectName({});
            for (QObject *named : old->findChildren<QObject *>())
                named->setObjectName({});
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // The dialog itself serves as the theme's source if the panel no longer exists.
    const auto &theme = ThemeScope::of(m_panel ? m_panel.data() : static_cast<QWidget *>(this));
    for (std::size_t i = 0; i < m_working.size(); ++i) {
        const Json &binding = m_working[i];
        auto *line = new QWidget(m_list);
        line->setObjectName(u"studio-bindings-item-%1"_s.arg(i));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto *labels = new QVBoxLayout;
        labels->setSpacing(2);
        labels->addWidget(
            new QLabel(JsonRead::toString(JsonRead::entry(binding, "assetName")), line));
        auto *role = new QLabel(JsonRead::toString(JsonRead::entry(binding, "role")), line);
        role->setProperty("tone", u"muted"_s);
        labels->addWidget(role);
        row->addLayout(labels, 1);
        auto *remove = new QToolButton(line);
        remove->setObjectName(u"studio-bindings-remove-%1"_s.arg(i));
        remove->setToolTip(m_texts.bindingsRemove());
        remove->setAccessibleName(m_texts.bindingsRemove());
        remove->setIcon(
            LucideGlyphs::icon(StudioWorkflowGlyphs::kClose, 18, theme.scheme.onSurfaceVariant));
        connect(remove, &QToolButton::clicked, this, [this, i] {
            // The index was captured when the row was made; the check keeps erase() within the
            // list if it has become shorter since.
            if (i < m_working.size())
                m_working.erase(m_working.begin() + std::ptrdiff_t(i));
            rebuildList();
            refreshControls();
        });
        row->addWidget(remove);
        layout->addWidget(line);
    }
}

// The height is fitted last because showing or hiding the error line changes the form's size.
void StudioBindingsDialog::refreshControls()
{
    m_add->setEnabled(m_assetId.has_value() && !m_adding);
    m_save->setEnabled(!m_adding);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    fitHeight();
}

void StudioBindingsDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The fields' heights are known once they are polished.
    fitHeight();
}

void StudioBindingsDialog::fitHeight()
{
    // As tall as the form, up to a height that fits the window; longer lists scroll.
    m_content->layout()->activate();
    // A form 430 pixels high gets a view of 430; one of 900 gets 560 and scrolls.
    m_scroll->setFixedHeight(std::min(m_content->layout()->sizeHint().height(), kMaxContentHeight));
}
