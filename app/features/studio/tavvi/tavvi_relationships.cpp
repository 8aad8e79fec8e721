/*
 * Builds the page for viewing and editing character relationships and keeps its widgets in step
 * with a TavviRelationshipsState it owns. User input goes into the state through the select, text
 * field and button handlers; the state answers with signals, and refresh, refreshForm or
 * refreshSave copy its values back into the widgets. The m_seeding flag keeps that copying from
 * being taken for typing in the two text fields. open pushes the page and waits, applyToDraft
 * closes it with the edited list as JSON bytes, and resultOf turns those bytes back into a list.
 */
#include "features/studio/tavvi/tavvi_relationships.h"

#include "features/studio/tavvi/tavvi_relationship_graph.h"
#include "features/studio/tavvi/tavvi_relationship_list_view.h"
#include "features/studio/tavvi/tavvi_relationship_row_model.h"
#include "features/studio/tavvi/tavvi_relationships_state.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/counted_text_field.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kBodyInset = kPaddingL;
constexpr int kFocusWidth = 400;
constexpr int kLabelLimit = 120;
constexpr int kDescriptionLimit = 2000;

QLabel *plainLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QList<ModalSelectOption> characterOptions(const TavviGraphNames &characters)
{
    QList<ModalSelectOption> options;
    for (const auto &[id, name] : characters)
        options.append(ModalSelectOption::of(id, name));
    return options;
}

QVariant valueOf(const std::optional<QString> &id)
{
    return id ? QVariant(*id) : QVariant();
}

} // namespace

TavviRelationshipsPage::TavviRelationshipsPage(Json draft,
                                               std::function<bool()> canEdit,
                                               QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent)
    , m_scopes(this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); }))
{
    setObjectName(u"tavvi-relationships-page"_s);
    // Created before the widgets, because their handlers call through m_state. The page is its
    // QObject parent, so both are destroyed together.
    m_state = new TavviRelationshipsState(
        std::move(draft), std::move(canEdit), TavviStrings::of(this), this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kBodyInset, kBodyInset, kBodyInset, kBodyInset);
    column->setSpacing(kPaddingL);
    m_noCharacters = plainLabel(u"tavvi-relationship-no-characters"_s);
    column->addWidget(m_noCharacters);
    m_focus = new ModalSelectField;
    m_focus->setObjectName(u"tavvi-relationship-focus"_s);
    m_focus->setMaximumWidth(kFocusWidth);
    m_focus->setOnChanged([this](const QVariant &value) { m_state->setFocus(value.toString()); });
    m_focus->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *focusRow = new QHBoxLayout;
    focusRow->setContentsMargins(0, 0, 0, 0);
    focusRow->addWidget(m_focus, 1);
    focusRow->addStretch(0);
    column->addLayout(focusRow);
    m_graph = new TavviRelationshipGraph;
    column->addWidget(m_graph);
    m_heading = plainLabel(u"tavvi-relationship-heading"_s);
    column->addWidget(m_heading);
    m_none = plainLabel(u"tavvi-relationship-none"_s);
    column->addWidget(m_none);
    m_model = new TavviRelationshipRowModel(this);
    m_rows = new TavviRelationshipListView;
    m_rows->setModel(m_model);
    connect(
        m_rows, &TavviRelationshipListView::actionRequested, this, &TavviRelationshipsPage::act);
    column->addWidget(m_rows);

    m_form = new QWidget;
    m_form->setObjectName(u"tavvi-relationship-form"_s);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(kPaddingM);
    m_from = new ModalSelectField;
    m_from->setObjectName(u"tavvi-relationship-from"_s);
    m_from->setOnChanged([this](const QVariant &value) { m_state->setFrom(value.toString()); });
    m_to = new ModalSelectField;
    m_to->setObjectName(u"tavvi-relationship-to"_s);
    m_to->setOnChanged([this](const QVariant &value) { m_state->setTo(value.toString()); });
    auto *ends = new QHBoxLayout;
    ends->setSpacing(kPaddingM);
    ends->addWidget(m_from, 1);
    ends->addWidget(m_to, 1);
    form->addLayout(ends);
    m_label = new CountedTextField(kLabelLimit, 1, 1);
    m_label->setObjectName(u"tavvi-relationship-label"_s);
    connect(m_label, &CountedTextField::textChanged, this, [this] {
        // refreshForm sets the field's text itself; without this check a textChanged raised by
        // that would write into the state while the description is still unseeded.
        if (!m_seeding)
            m_state->setLabel(m_label->text());
    });
    form->addWidget(m_label);
    m_description = new CountedTextField(kDescriptionLimit, 2, 4);
    m_description->setObjectName(u"tavvi-relationship-description"_s);
    connect(m_description, &CountedTextField::textChanged, this, [this] {
        if (!m_seeding)
            m_state->setDescription(m_description->text());
    });
    form->addWidget(m_description);
    m_save = new QPushButton;
    m_save->setObjectName(u"tavvi-relationship-save"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { m_state->save(); });
    form->addWidget(m_save, 0, Qt::AlignLeading);
    column->addWidget(m_form);
    column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"tavvi-relationship-scroll"_s);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tavviScrollContent(m_scroll, content);
    auto *bodyLayout = new QVBoxLayout(body());
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_scroll);

    m_bottomBar = new QWidget;
    m_bottomBar->setObjectName(u"tavvi-relationship-bottom-bar"_s);
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(kBodyInset, kPaddingS, kBodyInset, kPaddingS);
    bar->addStretch(1);
    m_apply = new QPushButton;
    m_apply->setObjectName(u"tavvi-relationship-apply"_s);
    connect(m_apply, &QPushButton::clicked, this, &TavviRelationshipsPage::applyToDraft);
    bar->addWidget(m_apply);
    setBottomBar(m_bottomBar);

    // Three signals for three widths of refresh: changed updates the whole page, formChanged the
    // form and the save button, and labelChanged, raised while typing, the button alone, so a
    // keystroke does not rebuild the graph or the list.
    connect(m_state, &TavviRelationshipsState::changed, this, &TavviRelationshipsPage::refresh);
    connect(m_state, &TavviRelationshipsState::formChanged, this, [this] {
        refreshForm();
        refreshSave();
    });
    connect(m_state, &TavviRelationshipsState::labelChanged, this, [this] { refreshSave(); });
    // Runs after the connections and once the widgets exist, since it fills them and goes on to
    // refresh.
    refreshTexts();
    refreshStyle();
}

void TavviRelationshipsPage::setDraft(Json draft)
{
    m_state->setDraft(std::move(draft));
}

void TavviRelationshipsPage::refresh()
{
    const TavviRelationshipsDerivation &derived = m_state->derived();
    const TavviStrings &texts = m_state->texts();
    const bool editable = m_state->editable();
    // With 0 characters the message shows and the focus select, graph, heading and form are
    // hidden; 1 brings the graph and heading, plus the form when editable; 2 or more add the focus
    // select, since edges need two different characters and a focus would filter nothing before
    // that.
    const qsizetype characters = derived.characters->size();
    m_noCharacters->setVisible(characters == 0);
    m_focus->setVisible(characters >= 2);
    if (characters >= 2) {
        QList<ModalSelectOption> options = {
            ModalSelectOption::of(QString(), texts.relationshipsAllCharacters())};
        options.append(characterOptions(*derived.characters));
        m_focus->setOptions(options);
        // Uses the derived focus, not the one asked for: when the focused id no longer names a
        // character, the derived one is unset and the select falls back to the empty id of the
        // all-characters option.
        m_focus->setValue(derived.focus.value_or(QString()));
    }
    m_graph->setVisible(characters > 0);
    m_heading->setVisible(characters > 0);
    m_none->setVisible(characters > 0 && derived.visible->isEmpty());
    if (characters > 0)
        m_graph->setGraph(derived.nodes, derived.visible, derived.focus);
    m_heading->setText(texts.relationshipsHeading(derived.visible->size()));
    m_model->setRows(TavviRelationshipRowModel::rowsOf(*m_state), editable);
    m_rows->setVisible(m_model->rowCount() > 0);
    m_form->setVisible(editable && characters > 0);
    // Does not depend on the characters: a list edited earlier can still be applied when the draft
    // has none.
    m_bottomBar->setVisible(editable);
    const QList<ModalSelectOption> ends = characterOptions(*derived.characters);
    m_from->setOptions(ends);
    m_to->setOptions(ends);
    refreshForm();
    refreshSave();
}

// Copies the form values from the state into the widgets. It runs on each formChanged and within
// every refresh, so a text field that already matches is left untouched.
void TavviRelationshipsPage::refreshForm()
{
    m_from->setValue(valueOf(m_state->from()));
    m_to->setValue(valueOf(m_state->to()));
    m_seeding = true;
    if (m_label->text() != m_state->label())
        m_label->setText(m_state->label());
    if (m_description->text() != m_state->description())
        m_description->setText(m_state->description());
    m_seeding = false;
    // A stored text over the field's limit is cut on the way in: what is saved is what shows.
    if (m_label->text() != m_state->label())
        m_state->setLabel(m_label->text());
    if (m_description->text() != m_state->description())
        m_state->setDescription(m_description->text());
}

void TavviRelationshipsPage::refreshSave()
{
    m_save->setEnabled(m_state->canSave());
}

void TavviRelationshipsPage::refreshTexts()
{
    const TavviStrings texts = TavviStrings::of(this);
    appBar()->setTitle(texts.graphName());
    m_noCharacters->setText(texts.relationshipsNoCharacters());
    m_focus->setLabel(texts.relationshipsFocus());
    m_none->setText(texts.relationshipsNone());
    m_from->setLabel(texts.relationshipsFrom());
    m_to->setLabel(texts.relationshipsTo());
    m_label->setLabel(texts.relationshipsLabel());
    m_description->setLabel(texts.relationshipsDescription());
    m_save->setText(texts.relationshipsSave());
    m_apply->setText(texts.relationshipsApply());
    m_label->editor()->setAccessibleName(texts.relationshipsLabel());
    m_description->editor()->setAccessibleName(texts.relationshipsDescription());
    // Derives again only when the language changed; the texts of the rows follow.
    const bool chinese = m_state->texts().isChinese();
    m_state->setTexts(texts);
    // With the same language setTexts returned without a signal, so refresh is called here. With a
    // new one its changed signal has already run refresh, and a second call would repeat the work.
    if (chinese == texts.isChinese())
        refresh();
}

void TavviRelationshipsPage::refreshStyle()
{
    m_heading->setFont(ThemeScope::of(this).textTheme.titleMedium.font());
}

void TavviRelationshipsPage::showEvent(QShowEvent *event)
{
    PageScaffold::showEvent(event);
    // canEdit is a plain callback and the state has no signal for a new answer, so showing the
    // page asks it again.
    refresh();
}

void TavviRelationshipsPage::act(int row, const QString &action)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Copied out before acting: edit and remove can emit changed, and the refresh that follows
    // replaces the model's rows. The entry is an index into the state's edited list, not a row
    // number, and the state checks its range itself.
    const int entry = m_model->rows().at(row).entry;
    if (action == u"edit") {
        // edit emits formChanged before it returns, so the label field already holds the entry's
        // text when it takes the keyboard focus.
        if (m_state->edit(entry))
            m_label->editor()->setFocus();
    } else if (action == u"delete") {
        m_state->remove(entry);
    }
}

void TavviRelationshipsPage::applyToDraft()
{
    // None means editing is not allowed right now, and the page stays open. An empty list is a
    // real result and goes on to close it.
    const std::optional<Json> edges = m_state->apply();
    if (!edges)
        return;
    // Sent as a QByteArray because resultOf accepts that type alone.
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(QVariant(toJsonBytes(*edges)));
}

QCoro::Task<std::optional<Json>> TavviRelationshipsPage::open(
    QWidget *context, TavviRelationshipsPage *page, std::function<QWidget *(QWidget *)> wrap)
{
    AppNavigator *navigator = AppNavigator::of(context);
    if (!navigator) {
        // The caller handed the page over and no route takes it here, so it is deleted. wrap has
        // not run yet, so there is no frame to delete with it.
        delete page;
        co_return std::nullopt;
    }
    QWidget *shown = wrap ? wrap(page) : page;
    const AppNavigator::Result result = co_await navigator->push(AppRoute::page(shown));
    co_return resultOf(result);
}

std::optional<Json> TavviRelationshipsPage::resultOf(const AppNavigator::Result &result)
{
    // A page left by other means gives no value or one of another type. The bytes "[]" parse to an
    // empty array and are returned as a list, so deleting every entry is told apart from going
    // back.
    if (!result || result->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    std::optional<Json> edges = parseJson(result->toByteArray());
    if (!edges || !edges->is_array())
        return std::nullopt;
    return edges;
}
