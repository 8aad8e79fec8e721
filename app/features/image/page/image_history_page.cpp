#include "features/image/page/image_history_page.h"

#include "features/image/image_service.h"
#include "features/image/image_texts.h"
#include "features/image/page/image_artifact_list_model.h"
#include "features/image/page/image_choice_chip.h"
#include "features/image/page/image_creation_page_state.h"
#include "features/image/page/image_picker_tile_delegate.h"
#include "features/image/page/image_preview_page.h"
#include "features/image/studio_image_names.h"

#include "core/detached_task.h"
#include "platform/controls/history_pagination_bar.h"
#include "platform/delegate_image_loader.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

const QStringList kSources{u"all"_s, u"generated"_s, u"uploaded"_s};
const QStringList kLayouts{u"comfortable"_s, u"compact"_s, u"list"_s};
const QString kPreview = u"preview"_s;
const QString kToggle = u"toggle"_s;
const QString kTemplate = u"template"_s;
const QString kSave = u"save"_s;
const QString kReport = u"report"_s;
const QString kDelete = u"delete"_s;

} // namespace

ImageHistoryPage::ImageHistoryPage(ImageCreationPageState &state, QWidget *parent)
    : QWidget(parent), m_state(&state)
{
    setObjectName(u"image-creation-history"_s);
    auto *bar = new PageAppBar;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    m_search = new QLineEdit(body);
    m_search->setObjectName(u"image-creation-gallery-search"_s);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_state)
            m_state->setGallerySearch(text);
    });
    column->addWidget(m_search);
    auto *choices = new QHBoxLayout;
    for (const QString &source : kSources) {
        auto *chip = new ImageChoiceChip(QString(), body);
        chip->setObjectName(u"image-creation-gallery-source-"_s + source);
        connect(chip, &ImageChoiceChip::toggled, this, [this, source] {
            if (m_state)
                m_state->setGallerySource(source);
            refresh();
        });
        m_sources.append(chip);
        choices->addWidget(chip);
    }
    choices->addStretch(1);
    for (const QString &layout : kLayouts) {
        auto *chip = new ImageChoiceChip(QString(), body);
        chip->setObjectName(u"image-creation-gallery-layout-"_s + layout);
        connect(chip, &ImageChoiceChip::toggled, this, [this, layout] {
            if (m_state)
                m_state->setGalleryLayout(layout);
            refresh();
        });
        m_layouts.append(chip);
        choices->addWidget(chip);
    }
    column->addLayout(choices);
    m_model = new ImageArtifactListModel(this);
    m_loader = new DelegateImageLoader(state.images().imageCache(), this);
    m_delegate = new ImagePickerTileDelegate(this);
    m_delegate->setImageLoader(m_loader);
    m_list = new QListView(body);
    m_list->setObjectName(u"image-creation-gallery"_s);
    m_list->setViewMode(QListView::IconMode);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWrapping(true);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(m_delegate);
    m_list->setModel(m_model);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_loader,
            &DelegateImageLoader::imageReady,
            m_list,
            [this](const QPersistentModelIndex &index) { m_list->update(index); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        runDetached(runAction(index.row(), kPreview), u"image history preview"_s);
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        runDetached(runAction(index.row(), kPreview), u"image history preview"_s);
    });
    column->addWidget(m_list, 1);
    m_empty = new QLabel(body);
    m_empty->setObjectName(u"image-creation-gallery-empty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);
    m_pages = new HistoryPaginationBar(body);
    m_pages->setBackKey(u"image-creation-history-previous"_s);
    m_pages->setForwardKey(u"image-creation-history-next"_s);
    connect(m_pages, &HistoryPaginationBar::backRequested, this, [this] {
        if (m_state)
            m_state->previousHistoryPage();
    });
    connect(m_pages, &HistoryPaginationBar::forwardRequested, this, [this] {
        if (m_state)
            runDetached(m_state->nextHistoryPage(), u"image history page"_s);
    });
    column->addWidget(m_pages);
    auto *scaffold = new PageScaffold(bar, body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    connect(&state, &ImageCreationPageState::changed, this, [this] { refresh(); });
    if (ReportedContentController *controller = state.reportedContent())
        connect(controller, &ReportedContentController::changed, this, [this] { refresh(); });
    refreshTexts();
}

ImageHistoryPage::~ImageHistoryPage() = default;

QCoro::Task<> ImageHistoryPage::open(QWidget *context, ImageCreationPageState &state)
{
    AppNavigator *navigator = AppNavigator::of(context);
    if (!navigator)
        co_return;
    runDetached(state.refreshGallery(), u"image gallery refresh"_s);
    auto *page = new ImageHistoryPage(state);
    QCoro::Task<AppNavigator::Result> shown =
        navigator->push(AppRoute::page(page, u"image-creation-history"_s));
    co_await std::move(shown);
}

void ImageHistoryPage::refreshTexts()
{
    const ImageTexts texts = ImageTexts::of(this);
    if (auto *scaffold = findChild<PageScaffold *>())
        scaffold->appBar()->setTitle(texts.recentImagesTitle());
    m_search->setPlaceholderText(texts.searchGalleryHint());
    m_search->setAccessibleName(texts.searchGalleryHint());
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
    }
    m_empty->setText(texts.noImagesYet());
    refresh();
}

void ImageHistoryPage::refresh()
{
    if (!m_state)
        return;
    const QList<ImageArtifact> entries = m_state->historyPageEntries();
    if (entries != m_model->artifacts())
        m_model->setArtifacts(entries);
    for (int i = 0; i < m_sources.size(); ++i)
        m_sources.at(i)->showChecked(kSources.at(i) == m_state->gallerySource());
    for (int i = 0; i < m_layouts.size(); ++i)
        m_layouts.at(i)->showChecked(kLayouts.at(i) == m_state->galleryLayout());
    const int side = m_state->galleryLayout() == u"compact" ? 120
                     : m_state->galleryLayout() == u"list"  ? 112
                                                            : 180;
    if (m_delegate->tileSize() != side) {
        m_delegate->setTileSize(side);
        m_list->setGridSize(
            QSize(side + ImagePickerTileDelegate::kGap, side + ImagePickerTileDelegate::kGap));
    }
    m_list->setFlow(m_state->galleryLayout() == u"list" ? QListView::TopToBottom
                                                        : QListView::LeftToRight);
    const qsizetype filtered = m_state->filteredArtifacts().size();
    m_list->setVisible(filtered > 0);
    m_empty->setVisible(filtered == 0);
    const bool paged = filtered > 0 && (filtered > ImageCreationPageState::kHistoryPage ||
                                        m_state->artifactsHasMore());
    m_pages->setVisible(paged);
    m_pages->setPage(m_state->historyPage() + 1);
    m_pages->setCanGoBack(m_state->historyPage() > 0);
    m_pages->setCanGoForward(m_state->hasNextHistoryPage());
    m_pages->setLoading(m_state->loadingMoreArtifacts());
}

QStringList ImageHistoryPage::actionsFor(int row) const
{
    if (!m_state || row < 0 || row >= m_model->rowCount())
        return {};
    const ImageArtifact &artifact = m_model->artifact(row);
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

QCoro::Task<> ImageHistoryPage::runAction(int row, QString action)
{
    if (!m_state || row < 0 || row >= m_model->rowCount())
        co_return;
    QPointer<ImageHistoryPage> self(this);
    ImageCreationPageState &state = *m_state;
    const ImageArtifact artifact = m_model->artifact(row);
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

QCoro::Task<> ImageHistoryPage::showActions(int row)
{
    const QStringList actions = actionsFor(row);
    if (actions.isEmpty())
        co_return;
    QPointer<ImageHistoryPage> self(this);
    const ImageTexts texts = ImageTexts::of(this);
    const ImageArtifact artifact = m_model->artifact(row);
    const bool chosen = m_state->isReference(artifact.storageKey);
    auto *sheet = new QWidget;
    sheet->setObjectName(u"image-creation-artifact-actions-"_s + artifact.storageKey);
    auto *column = new QVBoxLayout(sheet);
    auto *caption = new QLabel(artifact.modelLabel.value_or(artifact.name), sheet);
    caption->setWordWrap(true);
    column->addWidget(caption);
    const QMap<QString, QString> labels{
        {kPreview, texts.previewTitle()},
        {kToggle, chosen ? texts.removeReferenceLabel() : texts.useAsReferenceLabel()},
        {kTemplate, texts.useTemplateLabel()},
        {kSave, texts.saveImageLabel()},
        {kReport, texts.reportImageLabel()},
        {kDelete, texts.deleteImageLabel()}};
    for (const QString &action : actions) {
        auto *button = new QPushButton(labels.value(action), sheet);
        button->setObjectName(u"image-creation-action-"_s + action);
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, action] {
            if (AppNavigator *navigator = AppNavigator::of(sheet))
                navigator->pop(QVariant(action));
        });
        column->addWidget(button);
    }
    QCoro::Task<std::optional<QString>> choosing = showAppModal<QString>(this, sheet);
    const std::optional<QString> chosenAction = co_await std::move(choosing);
    // The action runs once the sheet has closed, and only while the page is there.
    if (!chosenAction || !self)
        co_return;
    QCoro::Task<> running = self->runAction(row, *chosenAction);
    co_await std::move(running);
}

bool ImageHistoryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        const QPoint at = watched == m_list->viewport()
                              ? menu->pos()
                              : m_list->viewport()->mapFrom(m_list, menu->pos());
        QModelIndex index = m_list->indexAt(at);
        if (!index.isValid())
            index = m_list->currentIndex();
        if (index.isValid()) {
            runDetached(showActions(index.row()), u"image history actions"_s);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
