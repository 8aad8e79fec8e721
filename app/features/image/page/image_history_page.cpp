/*
 * Builds the gallery history screen and turns clicks in it into calls on the page state it shares.
 * The constructor assembles the widgets once; after that refreshTexts() sets the labels and
 * refresh() copies search, source, layout and paging from the state into the controls. Handlers
 * write to the state and the screen is redrawn from it. Tile actions travel as string keys:
 * actionsFor() decides which are offered and runAction() carries one out, either straight from a
 * tile or after showActions() has let the user pick from a sheet. The state is held weakly, so
 * handlers test it before use.
 */
#include "features/image/page/image_history_page.h"

#include "features/image/image_service.h"
#include "features/image/image_texts.h"
#include "features/image/page/image_creation_page_state.h"
#include "features/image/page/image_gallery_page_window.h"
#include "features/image/page/image_gallery_view.h"
#include "features/image/page/image_glyphs.h"
#include "features/image/page/image_preview_page.h"
#include "features/image/studio_image_names.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/choice_chip.h"
#include "platform/controls/history_pagination_bar.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/delegate_image_loader.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include <QAction>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// The order counts: refreshTexts() pairs these keys with its label lists by index, and refresh()
// pairs them with the chips. A new key needs a label at the same position. The strings are also
// the values passed to the state and the ends of the chips' object names.
const QStringList kSources{u"all"_s, u"generated"_s, u"uploaded"_s};
const QStringList kLayouts{u"comfortable"_s, u"compact"_s, u"list"_s};
// Runs parallel to kLayouts; buildCard() reads both with one index, so a layout without a glyph
// here would read past the end.
const QList<char32_t> kLayoutGlyphs{
    ImageGlyphs::kLayoutComfortable, ImageGlyphs::kLayoutCompact, ImageGlyphs::kLayoutList};
// Action keys. actionsFor() returns them, the sheet hands one back as its result, and runAction()
// compares against them, so a new action has to be added in both of those methods.
const QString kPreview = u"preview"_s;
const QString kToggle = u"toggle"_s;
const QString kTemplate = u"template"_s;
const QString kSave = u"save"_s;
const QString kReport = u"report"_s;
const QString kDelete = u"delete"_s;

} // namespace

// buildCard() dereferences m_state, so it relies on the initialiser list having set it.
// refreshTexts() comes last because it touches the search field, chips, list and pagination bar,
// which must all exist by then; it ends in refresh(), which gives the controls their first values.
ImageHistoryPage::ImageHistoryPage(ImageCreationPageState &state, QWidget *parent)
    : QWidget(parent), m_state(&state)
{
    setObjectName(u"image-creation-history"_s);
    auto *bar = new PageAppBar;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 24);
    column->addWidget(buildCard());
    column->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"image-creation-history-scroll"_s);
    m_scroll->setWidget(content);
    // setWidget turns the fill on; the page's own surface shows through in either theme.
    content->setAutoFillBackground(false);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A bar that came and went with the content height could change the viewport's width, and with
    // it the card's, which decides how the choices are placed.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *pull = new PullToRefresh(m_scroll, [this]() -> QCoro::Task<> {
        // The page can be destroyed while the refresh is awaited. The guard lives in the
        // coroutine's own frame, so it can still be tested afterwards, when the captured pointer
        // may no longer be valid.
        QPointer<ImageHistoryPage> self(this);
        if (!m_state)
            co_return;
        QCoro::Task<> refreshing = m_state->refreshGallery();
        co_await std::move(refreshing);
        if (self)
            self->refresh();
    });
    // Parented to the page and not kept in a member; refreshTexts() finds it again with
    // findChild().
    auto *scaffold = new PageScaffold(bar, pull, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    // The state follows the content-report scope's list, so its changes arrive here too.
    connect(&state, &ImageCreationPageState::changed, this, [this] { refresh(); });
    refreshTexts();
}

ImageHistoryPage::~ImageHistoryPage() = default;

// Builds the card and wires its controls to the state. Text is left out here: the chips start with
// empty labels, which refreshTexts() fills in. Called once, from the constructor.
QWidget *ImageHistoryPage::buildCard()
{
    ImageCreationPageState &state = *m_state;
    m_card = new QFrame;
    m_card->setObjectName(u"image-creation-gallery"_s);
    // eventFilter() watches the card's resizes to place the choices, since they depend on the
    // card's width and not on the page's.
    m_card->installEventFilter(this);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_search = new QLineEdit(m_card);
    m_search->setObjectName(u"image-creation-gallery-search"_s);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(ImageGlyphs::icon(ImageGlyphs::kSearch, 16, Qt::gray),
                        QLineEdit::LeadingPosition);
    m_search->setText(state.gallerySearch());
    // refresh() writes the state's search text back into the field, which emits this signal again.
    // The comparison ends that round trip, as the text then already equals the state's.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_state && text != m_state->gallerySearch())
            m_state->setGallerySearch(text);
    });
    column->addWidget(m_search);

    m_choices = new QBoxLayout(QBoxLayout::LeftToRight);
    m_choices->setSpacing(12);
    auto *sources = new QHBoxLayout;
    sources->setSpacing(6);
    for (const QString &source : kSources) {
        auto *chip = new ChoiceChip(QString(), m_card);
        chip->setObjectName(u"image-creation-gallery-source-"_s + source);
        // The refresh runs even if the state kept its value, so a click on the chip already chosen
        // still leaves exactly the state's source shown as checked.
        connect(chip, &ChoiceChip::toggled, this, [this, source] {
            if (m_state)
                m_state->setGallerySource(source);
            refresh();
        });
        m_sources.append(chip);
        sources->addWidget(chip);
    }
    sources->addStretch(1);
    auto *layouts = new QHBoxLayout;
    layouts->setSpacing(6);
    layouts->addStretch(1);
    for (int i = 0; i < kLayouts.size(); ++i) {
        const QString &layout = kLayouts.at(i);
        auto *chip = new ChoiceChip(QString(), m_card);
        // The chip shows just the glyph, so refreshTexts() also gives it a tooltip and an
        // accessible name.
        chip->setIconOnly(kLayoutGlyphs.at(i));
        chip->setObjectName(u"image-creation-gallery-layout-"_s + layout);
        connect(chip, &ChoiceChip::toggled, this, [this, layout] {
            if (m_state)
                m_state->setGalleryLayout(layout);
            refresh();
        });
        m_layouts.append(chip);
        layouts->addWidget(chip);
    }
    m_choices->addLayout(sources, 1);
    m_choices->addLayout(layouts);
    column->addLayout(m_choices);

    // The window sits between the state's filtered gallery and the view, so rows in this class are
    // positions on the current page, not in the whole gallery. A Qt view does not own its model;
    // the page is given as the window's parent.
    m_window = new ImageGalleryPageWindow(ImageCreationPageState::kHistoryPage, this);
    m_window->setSourceModel(state.galleryFilter());
    m_loader = new DelegateImageLoader(state.images().imageCache(), this);
    m_list = new ImageGalleryView(m_card);
    m_list->setObjectName(u"image-creation-gallery-tiles"_s);
    m_list->tileDelegate()->setImageLoader(m_loader);
    // Works out a tile's buttons and selection from the state when the delegate asks, with nothing
    // cached here. That is why refresh() only has to repaint the viewport for a changed reference
    // or role to show.
    m_list->tileDelegate()->setTileOf([this](const QModelIndex &index) {
        ImageGalleryTileDelegate::Tile tile;
        if (!m_state)
            return tile;
        tile.actions = actionsFor(index.row());
        // Opening the tile itself is the preview, so it needs no button; the sheet still lists it.
        tile.actions.removeOne(kPreview);
        tile.selected = m_state->isReference(m_window->artifact(index.row()).storageKey);
        return tile;
    });
    m_list->setModel(m_window);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // A finished image repaints its own tile only. The index is persistent because rows can shift
    // while the image loads.
    connect(m_loader,
            &DelegateImageLoader::imageReady,
            m_list,
            [this](const QPersistentModelIndex &index) { m_list->update(index); });
    // The handlers below start coroutines from plain signals. runDetached() takes the task, since
    // there is no caller to await it, along with a label for it.
    connect(m_list, &ImageGalleryView::openRequested, this, [this](int row) {
        runDetached(runAction(row, kPreview), u"image history preview"_s);
    });
    connect(
        m_list, &ImageGalleryView::actionRequested, this, [this](int row, const QString &action) {
            runDetached(runAction(row, action), u"image history action"_s);
        });
    connect(m_list, &ImageGalleryView::moreRequested, this, [this](int row) {
        runDetached(showActions(row), u"image history actions"_s);
    });
    column->addWidget(m_list);
    m_empty = new QLabel(m_card);
    m_empty->setObjectName(u"image-creation-gallery-empty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(120);
    column->addWidget(m_empty);
    m_pages = new HistoryPaginationBar(m_card);
    m_pages->setBackKey(u"image-creation-history-previous"_s);
    m_pages->setForwardKey(u"image-creation-history-next"_s);
    // Neither handler calls refresh(); the new page appears through the state's changed signal, to
    // which the constructor connects. Going back is a plain call, going forward a task.
    connect(m_pages, &HistoryPaginationBar::backRequested, this, [this] {
        if (m_state)
            m_state->previousHistoryPage();
    });
    connect(m_pages, &HistoryPaginationBar::forwardRequested, this, [this] {
        if (m_state)
            runDetached(m_state->nextHistoryPage(), u"image history page"_s);
    });
    column->addWidget(m_pages);
    return m_card;
}

// Without a navigator it returns before anything starts, the gallery refresh included.
QCoro::Task<> ImageHistoryPage::open(QWidget *context, ImageCreationPageState &state)
{
    AppNavigator *navigator = AppNavigator::of(context);
    if (!navigator)
        co_return;
    // Not awaited, so the page is pushed while the refresh is still running and shows what the
    // state already holds.
    runDetached(state.refreshGallery(), u"image gallery refresh"_s);
    auto *page = new ImageHistoryPage(state);
    QCoro::Task<AppNavigator::Result> shown =
        navigator->push(AppRoute::page(page, u"image-creation-history"_s));
    co_await std::move(shown);
}

bool ImageHistoryPage::choicesSideBySide() const
{
    return m_choices->direction() == QBoxLayout::LeftToRight;
}

// Compares the card's width, which is the page's less the margins and the scroll bar. The limit is
// inclusive: at 620 the choices share a row, at 619 they stack. Setting the direction only when it
// differs spares a new layout pass on each resize.
void ImageHistoryPage::placeChoices()
{
    const QBoxLayout::Direction direction =
        m_card->width() >= kSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_choices->direction() != direction)
        m_choices->setDirection(direction);
}

// Sets what depends on language and theme, then calls refresh() for what depends on the state. It
// can run again at any time after construction, so it only overwrites and adds nothing.
void ImageHistoryPage::refreshTexts()
{
    const ImageTexts texts = ImageTexts::of(this);
    if (auto *scaffold = findChild<PageScaffold *>())
        scaffold->appBar()->setTitle(texts.recentImagesTitle());
    m_search->setPlaceholderText(texts.searchGalleryHint());
    m_search->setAccessibleName(texts.searchGalleryHint());
    if (!m_search->actions().isEmpty())
        m_search->actions().first()->setIcon(ImageGlyphs::icon(
            ImageGlyphs::kSearch, 16, ThemeScope::of(this).scheme.onSurfaceVariant));
    // Same order as kSources, since the labels are matched to the chips by index.
    const QStringList sourceLabels{
        texts.sourceAllLabel(), texts.sourceGeneratedLabel(), texts.sourceUploadedLabel()};
    for (int i = 0; i < m_sources.size(); ++i) {
        m_sources.at(i)->setText(sourceLabels.at(i));
        m_sources.at(i)->setAccessibleName(sourceLabels.at(i));
    }
    const QStringList layoutLabels{
        texts.layoutComfortableLabel(), texts.layoutCompactLabel(), texts.layoutListLabel()};
    for (int i = 0; i < m_layouts.size(); ++i) {
        const QString &label = layoutLabels.at(i);
        m_layouts.at(i)->setText(label);
        m_layouts.at(i)->setAccessibleName(label);
        m_layouts.at(i)->setToolTip(label);
    }
    m_empty->setText(texts.noImagesYet());
    refresh();
}

// Copies the state into the controls and changes nothing in the state itself, so it may be called
// after any event, also when nothing has changed.
void ImageHistoryPage::refresh()
{
    if (!m_state)
        return;
    // Setting equal text would still move the cursor to the end and drop the selection, which
    // would disturb someone typing, as each keystroke can lead back here.
    if (m_search->text() != m_state->gallerySearch())
        m_search->setText(m_state->gallerySearch());
    // The page number counts from zero: with six tiles to a page, page 2 starts at row 12.
    m_window->setFirstRow(m_state->historyPage() * ImageCreationPageState::kHistoryPage);
    for (int i = 0; i < m_sources.size(); ++i)
        m_sources.at(i)->showChecked(kSources.at(i) == m_state->gallerySource());
    for (int i = 0; i < m_layouts.size(); ++i)
        m_layouts.at(i)->showChecked(kLayouts.at(i) == m_state->galleryLayout());
    m_list->setGalleryLayout(ImageGalleryTileDelegate::layoutOf(m_state->galleryLayout()));
    // Counts the filtered gallery across its pages, not the tiles on this one. The list and the
    // empty label are never shown together.
    const int filtered = m_state->filteredCount();
    m_list->setVisible(filtered > 0);
    m_empty->setVisible(filtered == 0);
    // A single page still gets the bar when the state has more artifacts to load. With 4 matches
    // the bar is hidden if nothing more can come and shown if something can; with no matches it
    // stays hidden.
    const bool paged = filtered > 0 && (filtered > ImageCreationPageState::kHistoryPage ||
                                        m_state->artifactsHasMore());
    m_pages->setVisible(paged);
    // The bar counts from one, the state from zero.
    m_pages->setPage(m_state->historyPage() + 1);
    m_pages->setCanGoBack(m_state->historyPage() > 0);
    m_pages->setCanGoForward(m_state->hasNextHistoryPage());
    m_pages->setLoading(m_state->loadingMoreArtifacts());
    // A reference toggled or the role changed: the tiles' buttons follow.
    m_list->viewport()->update();
}

// The order of the checks is the order of the buttons in the sheet. A valid row yields at least
// the preview, so an empty list means that the state is gone or the row is off the page. Reporting
// is for generated images; templates and deletion are withheld while the state is read-only. A
// deletable upload with a download URL, for example, offers preview, save and delete, plus the
// toggle if the state allows it.
QStringList ImageHistoryPage::actionsFor(int row) const
{
    if (!m_state || row < 0 || row >= m_window->rowCount())
        return {};
    const ImageArtifact artifact = m_window->artifact(row);
    QStringList actions{kPreview};
    if (m_state->canToggleGalleryReference(artifact))
        actions.append(kToggle);
    if (artifact.canApplyTemplate() && !m_state->readOnly())
        actions.append(kTemplate);
    if (artifact.downloadUrl)
        actions.append(kSave);
    if (artifact.sourceType == u"generated")
        actions.append(kReport);
    if (artifact.canDelete && !m_state->readOnly())
        actions.append(kDelete);
    return actions;
}

// Takes the key by value because a coroutine outlives the call that started it, and a reference
// could dangle after the first suspension. A key that matches no branch does nothing but refresh.
QCoro::Task<> ImageHistoryPage::runAction(int row, QString action)
{
    if (!m_state || row < 0 || row >= m_window->rowCount())
        co_return;
    QPointer<ImageHistoryPage> self(this);
    ImageCreationPageState &state = *m_state;
    // A copy, taken before anything is awaited: the row can stand for another image, or none, once
    // the gallery changes.
    const ImageArtifact artifact = m_window->artifact(row);
    // Only generated images pass their storage key to the preview; an uploaded one passes none.
    const std::optional<QString> generatedKey = artifact.sourceType == u"generated"
                                                    ? std::optional<QString>(artifact.storageKey)
                                                    : std::nullopt;
    const QString fileName =
        studioImageFilename(artifact.url, artifact.storageKey, artifact.mimeType, artifact.name);
    if (action == kPreview) {
        ImagePreviewPage::Image image{.url = artifact.url,
                                      .storageKey = generatedKey,
                                      .fileName = fileName,
                                      .placeholderUrl = artifact.thumbnailUrl,
                                      .generated = false};
        QCoro::Task<> preview = ImagePreviewPage::open(this, state, image);
        co_await std::move(preview);
    } else if (action == kToggle) {
        state.toggleGalleryReference(artifact);
    } else if (action == kTemplate) {
        QCoro::Task<> applying = state.applyGenerationTemplate(artifact);
        co_await std::move(applying);
        // Back to the editor, which shows the restored settings.
        if (self) {
            if (AppNavigator *navigator = AppNavigator::of(self); navigator && navigator->canPop())
                navigator->pop();
        }
    } else if (action == kSave) {
        QCoro::Task<> saving = state.saveImageToGallery(artifact.url, fileName);
        co_await std::move(saving);
    } else if (action == kReport) {
        QCoro::Task<bool> reporting = state.reportImage(artifact.storageKey, true);
        co_await std::move(reporting);
    } else if (action == kDelete) {
        QCoro::Task<> deleting = state.deleteArtifact(artifact);
        co_await std::move(deleting);
    }
    if (self)
        self->refresh();
}

// Shows the entry's actions in a modal sheet and runs the chosen one through runAction(). The
// sheet itself runs nothing; its buttons only close it with a key.
QCoro::Task<> ImageHistoryPage::showActions(int row)
{
    // The empty list also covers a missing state and a row out of range, so the code up to the
    // await can use m_state and the row without further checks.
    const QStringList actions = actionsFor(row);
    if (actions.isEmpty())
        co_return;
    QPointer<ImageHistoryPage> self(this);
    const ImageTexts texts = ImageTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const ImageArtifact artifact = m_window->artifact(row);
    const bool chosen = m_state->isReference(artifact.storageKey);
    auto *sheet = new QWidget;
    sheet->setObjectName(u"image-creation-artifact-actions-"_s + artifact.storageKey);
    auto *column = new QVBoxLayout(sheet);
    auto *header = new QHBoxLayout;
    // The model's label heads the sheet; the artifact's name stands in when the label is missing
    // or empty.
    auto *caption =
        new QLabel(artifact.modelLabel && !artifact.modelLabel->isEmpty() ? *artifact.modelLabel
                                                                          : artifact.name,
                   sheet);
    caption->setWordWrap(true);
    // Room for two wrapped lines and 2 px to spare: a line spacing of 16 gives 34. A longer
    // caption is cut off there.
    caption->setMaximumHeight(caption->fontMetrics().lineSpacing() * 2 + 2);
    header->addWidget(caption, 1);
    auto *close = new QToolButton(sheet);
    close->setObjectName(u"image-creation-actions-close"_s);
    close->setIcon(ImageGlyphs::icon(ImageGlyphs::kClose, 18, theme.scheme.onSurfaceVariant));
    close->setToolTip(texts.closeLabel());
    close->setAccessibleName(texts.closeLabel());
    close->setAutoRaise(true);
    // Closes without a value, which the code after the await treats as no choice. The navigator is
    // looked up from the sheet, the widget being closed.
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] {
        if (AppNavigator *navigator = AppNavigator::of(sheet))
            navigator->pop();
    });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    for (const QString &action : actions) {
        auto *button = new QPushButton(ImageGalleryView::actionLabel(texts, action, chosen), sheet);
        button->setObjectName(u"image-creation-action-"_s + action);
        button->setFlat(true);
        if (action == kDelete) {
            QPalette colours = button->palette();
            colours.setColor(QPalette::ButtonText, theme.scheme.error);
            button->setPalette(colours);
        }
        // The key is captured by value, as the list it comes from is local to the coroutine while
        // the button lives in the sheet. It becomes the modal's result and arrives below as
        // chosenAction.
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, action] {
            if (AppNavigator *navigator = AppNavigator::of(sheet))
                navigator->pop(QVariant(action));
        });
        column->addWidget(button);
    }
    AppModalOptions options;
    options.scrollDesktopContent = true;
    options.isScrollControlled = true;
    QCoro::Task<std::optional<QString>> choosing = showAppModal<QString>(this, sheet, options);
    const std::optional<QString> chosenAction = co_await std::move(choosing);
    // The action runs once the sheet has closed, and only while its tile is still shown: the
    // page may have moved on meanwhile, so the tile is found again by its key.
    if (!chosenAction || !self)
        co_return;
    // Searches the current page only. If the entry was deleted, filtered out or moved to another
    // page, nothing is found and the action is dropped rather than run on whatever now holds the
    // old row.
    int shown = -1;
    for (int at = 0; at < self->m_window->rowCount(); ++at) {
        if (self->m_window->artifact(at).storageKey == artifact.storageKey)
            shown = at;
    }
    if (shown < 0)
        co_return;
    QCoro::Task<> running = self->runAction(shown, *chosenAction);
    co_await std::move(running);
}

// Handles the card's resizes and the list's context menu. A resize is passed on to the base class;
// a menu event is consumed only when it led to a tile. The card is watched before the list is
// created, hence the null test ahead of m_list->viewport().
bool ImageHistoryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && event->type() == QEvent::Resize) {
        placeChoices();
    } else if (event->type() == QEvent::ContextMenu && m_list &&
               (watched == m_list || watched == m_list->viewport())) {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        // indexAt() expects viewport coordinates, so a position reported relative to the list is
        // mapped first.
        const QPoint at = watched == m_list->viewport()
                              ? menu->pos()
                              : m_list->viewport()->mapFrom(m_list, menu->pos());
        QModelIndex index = m_list->indexAt(at);
        // A menu opened from the keyboard need not point at a tile, so the current one is used.
        // With no current tile either, the event goes on to the base class.
        if (!index.isValid())
            index = m_list->currentIndex();
        if (index.isValid()) {
            runDetached(showActions(index.row()), u"image history actions"_s);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
