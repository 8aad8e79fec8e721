/*
 * Puts search, collection, sorting, page size and layout controls over a StoragePageState. Input
 * flows from a control's handler into the state, and refresh carries the state's values back into
 * the controls, with m_refreshing keeping the two directions from feeding each other. refreshTexts
 * and refreshStyle replace the words and the icons, and both end in refresh because some texts and
 * icons depend on the state.
 */
#include "features/storage/storage_filter_bar.h"

#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_page_state.h"
#include "features/storage/storage_texts.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/modal_select_field.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The stable, untranslated suffix of a layout button's object name, as in storage-layout-grid. The
// return after the switch covers a value outside the enum.
QString layoutKey(StorageLayout layout)
{
    switch (layout) {
    case StorageLayout::block:
        return u"block"_s;
    case StorageLayout::grid:
        return u"grid"_s;
    case StorageLayout::list:
        return u"list"_s;
    }
    return u"block"_s;
}

char32_t layoutGlyph(StorageLayout layout)
{
    switch (layout) {
    case StorageLayout::block:
        return LucideGlyphs::kLayoutBlock;
    case StorageLayout::grid:
        return LucideGlyphs::kLayoutGrid;
    case StorageLayout::list:
        return LucideGlyphs::kLayoutList;
    }
    return LucideGlyphs::kLayoutBlock;
}

} // namespace

// The state is kept by reference and used by the handlers, so it must outlive the bar.
StorageFilterBar::StorageFilterBar(StoragePageState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"storage-filters"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u"storage-search"_s);
    // Both actions start without an icon; refreshStyle supplies them in the theme's colour.
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_clear = m_search->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clear->setObjectName(u"storage-search-clear"_s);
    m_clear->setVisible(false);
    // Any change but the bar's own (typing, a paste, assistive technology setting the value).
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Two guards against an echo: the flag drops changes written by refresh, and the
        // comparison drops text the state already has. With "a" in the state, typing "b" after it
        // reports "ab" once.
        if (!m_refreshing && text != m_state.searchText())
            m_state.searchChanged(text);
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_state.submitSearch(); });
    connect(m_clear, &QAction::triggered, this, [this] { m_state.clearSearch(); });
    column->addWidget(m_search);

    auto *collectionRow = new QHBoxLayout;
    m_collection = new ModalSelectField(this);
    m_collection->setOnChangedAs<QString>([this](const QString &id) {
        if (m_refreshing)
            return;
        // The "all collections" option carries an empty id, which becomes no filter here; refresh
        // does the reverse with value_or.
        m_state.setCollectionFilter(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    collectionRow->addWidget(m_collection, 1);
    collectionRow->addSpacing(8);
    m_manageCollections = new QToolButton(this);
    m_manageCollections->setObjectName(u"storage-manage-collections"_s);
    m_manageCollections->setIconSize(QSize(20, 20));
    connect(m_manageCollections, &QToolButton::clicked, this, [this] {
        // manageCollections is a coroutine, and a click handler cannot await it, so it runs
        // detached.
        runDetached(m_state.manageCollections(), u"storage collections"_s);
    });
    collectionRow->addWidget(m_manageCollections);
    column->addLayout(collectionRow);

    auto *sortRow = new QHBoxLayout;
    sortRow->setSpacing(8);
    m_sort = new ModalSelectField(this);
    m_sort->setObjectName(u"storage-sort"_s);
    // The option values are the enum's integers, put there by refreshTexts, so the cast back
    // yields the same field.
    m_sort->setOnChangedAs<int>([this](int field) {
        if (!m_refreshing)
            m_state.setSortField(StorageSortField(field));
    });
    m_direction = new QToolButton(this);
    m_direction->setObjectName(u"storage-sort-direction"_s);
    m_direction->setIconSize(QSize(20, 20));
    m_direction->setAutoRaise(false);
    connect(m_direction, &QToolButton::clicked, this, [this] { m_state.toggleSortDirection(); });
    sortRow->addWidget(m_sort, 1);
    sortRow->addWidget(m_direction);
    column->addLayout(sortRow);

    m_pageSize = new ModalSelectField(this);
    m_pageSize->setObjectName(u"storage-page-size"_s);
    m_pageSize->setOnChangedAs<int>([this](int size) {
        if (!m_refreshing)
            m_state.setPageSize(size);
    });
    column->addWidget(m_pageSize);

    m_layoutButtons = new QWidget(this);
    m_layoutButtons->setObjectName(u"storage-layout"_s);
    auto *segments = new QHBoxLayout(m_layoutButtons);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_layoutGroup = new QButtonGroup(this);
    m_layoutGroup->setExclusive(true);
    for (StorageLayout layout : allStorageLayouts()) {
        auto *button = new QToolButton(m_layoutButtons);
        button->setObjectName(u"storage-layout-"_s + layoutKey(layout));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(18, 18));
        // The layout's integer is the button's id in the group. refreshTexts, refreshStyle and
        // refresh look buttons up by it, and the first two do so without a null check, so each
        // layout in allStorageLayouts must get a button here.
        m_layoutGroup->addButton(button, int(layout));
        segments->addWidget(button);
        // In an exclusive group one click toggles two buttons. Going from block to grid, block
        // reports false and is ignored, and grid reports true and sets the layout once.
        connect(button, &QToolButton::toggled, this, [this, layout](bool checked) {
            if (checked && !m_refreshing)
                m_state.setLayout(layout);
        });
    }
    segments->addStretch(1);
    column->addWidget(m_layoutButtons);
    // Both need the widgets above to exist. refreshTexts comes last, so the refresh that ends it
    // sets the sort and page size values after their options are in place.
    refreshStyle();
    refreshTexts();
}

// Replaces the translated texts, including the option lists of sorting and page size, whose labels
// are translated but whose values stay the same. The collection options and the direction's
// tooltip are left to the refresh at the end.
void StorageFilterBar::refreshTexts()
{
    const StorageTexts texts = StorageTexts::of(this);
    m_search->setPlaceholderText(texts.searchHint());
    m_search->setAccessibleName(texts.searchHint());
    m_clear->setText(texts.clearSearch());
    m_clear->setToolTip(texts.clearSearch());
    m_collection->setLabel(texts.collectionsLabel());
    m_manageCollections->setToolTip(texts.manageCollections());
    m_manageCollections->setAccessibleName(texts.manageCollections());
    m_sort->setLabel(texts.sortBy());
    QList<ModalSelectOption> sortOptions;
    for (StorageSortField field : allStorageSortFields())
        sortOptions.append(
            ModalSelectOption::of(int(field), StorageLabels::sortFieldLabel(texts, field)));
    m_sort->setOptions(sortOptions);
    m_pageSize->setLabel(texts.itemsPerPage());
    QList<ModalSelectOption> sizeOptions;
    for (int size : StoragePageState::kPageSizes)
        sizeOptions.append(ModalSelectOption::of(size, texts.perPage(size)));
    m_pageSize->setOptions(sizeOptions);
    m_layoutButtons->setAccessibleName(texts.layoutLabel());
    for (StorageLayout layout : allStorageLayouts())
        m_layoutGroup->button(int(layout))->setText(StorageLabels::layoutLabel(texts, layout));
    refresh();
}

void StorageFilterBar::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor icon = theme.colors.textMuted;
    m_searchIcon->setIcon(LucideGlyphs::icon(LucideGlyphs::kSearch, 18, icon));
    m_clear->setIcon(LucideGlyphs::icon(LucideGlyphs::kClear, 18, icon));
    m_collection->setPrefixIcon(LucideGlyphs::icon(LucideGlyphs::kFolder, 18, icon));
    // A tonal button: the secondary container behind the icon.
    m_manageCollections->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kFolderPlus, 20, theme.scheme.onSecondaryContainer));
    m_manageCollections->setStyleSheet(
        u"QToolButton { background: %1; border: none; border-radius: %2px; padding: 10px; }"_s
            .arg(theme.scheme.secondaryContainer.name(QColor::HexArgb))
            .arg(VantleToken::kRadiusM));
    // The icons carry the theme's colour in their pixels, so a new theme needs new icons and not
    // just a repaint.
    for (StorageLayout layout : allStorageLayouts())
        m_layoutGroup->button(int(layout))
            ->setIcon(LucideGlyphs::icon(layoutGlyph(layout), 18, theme.scheme.onSurface));
    refresh();
}

// Writes the state into the controls and rebuilds what depends on it. The flag is raised for the
// whole body, since setting a control can run the same handler as a user's input. An early return
// added in between would leave it raised, and the controls would stop reaching the state.
void StorageFilterBar::refresh()
{
    m_refreshing = true;
    const StorageTexts texts = StorageTexts::of(this);
    // Setting the text moves the cursor to the end, so it is written only when it differs;
    // otherwise a refresh while someone edits the middle of the search would throw the cursor off.
    if (m_search->text() != m_state.searchText())
        m_search->setText(m_state.searchText());
    m_clear->setVisible(!m_state.searchText().isEmpty());

    const std::optional<QString> &collectionId = m_state.collectionId();
    // The object name follows the filter: storage-collection-all without one, and
    // storage-collection-c1 for a collection with the id c1. Code that finds the field by name has
    // to expect it to change.
    m_collection->setObjectName(u"storage-collection-"_s + collectionId.value_or(u"all"_s));
    // Rebuilt on each refresh because the names and artifact counts come from the state. The first
    // option, with an empty id, stands for no filter and is there even when there are no
    // collections.
    QList<ModalSelectOption> options{ModalSelectOption::of(QString(), texts.allCollections())};
    for (const StorageCollection &collection : m_state.collections())
        options.append(ModalSelectOption::of(
            collection.id, texts.collectionOption(collection.name, collection.artifactCount)));
    m_collection->setOptions(options);
    // Set after the options, as a QString like their values, so that the current id can be matched
    // against the new list.
    m_collection->setValue(QVariant::fromValue(collectionId.value_or(QString())));

    m_sort->setValue(QVariant::fromValue(int(m_state.sortField())));
    const bool ascending = m_state.sortDirection() == StorageSortDirection::ascending;
    const QString direction = StorageLabels::sortDirectionLabel(texts, m_state.sortDirection());
    m_direction->setToolTip(direction);
    m_direction->setAccessibleName(direction);
    m_direction->setIcon(
        LucideGlyphs::icon(ascending ? LucideGlyphs::kSortAscending : LucideGlyphs::kSortDescending,
                           20,
                           ThemeScope::of(this).scheme.onSurface));
    m_pageSize->setValue(QVariant::fromValue(m_state.pageSize()));
    // Checking one button makes the exclusive group uncheck the previous one. The toggled signals
    // this causes are ignored while the flag is up.
    if (QAbstractButton *button = m_layoutGroup->button(int(m_state.layout())))
        button->setChecked(true);
    m_refreshing = false;
}
