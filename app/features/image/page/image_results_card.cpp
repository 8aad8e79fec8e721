/*
 * Shows what the studio generated and keeps it in step with the page state. Change signals lead to
 * refresh(), which compares a text signature of the shown data with the stored one and rebuilds
 * the whole column only when they differ. Button and tile handlers outlive the build that made
 * them, so they copy what they need and check that card and state still exist. Longer actions
 * start as detached tasks on the state, and their outcome comes back through its change signal.
 */
#include "features/image/page/image_results_card.h"

#include "features/image/image_texts.h"
#include "features/image/page/image_creation_page_state.h"
#include "features/image/page/image_icon_preview.h"
#include "features/image/page/image_option_grid.h"
#include "features/image/page/image_preview_page.h"
#include "features/image/page/image_result_tile.h"
#include "features/image/studio_image_names.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/outlined_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

ImageResultsCard::ImageResultsCard(ImageCreationPageState &state, QWidget *parent)
    : QWidget(parent), m_state(&state)
{
    setObjectName(u"image-creation-result"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(10);
    connect(&state, &ImageCreationPageState::changed, this, [this] { refresh(); });
    // A state may have no controller. When there is one, its changes can alter which results are
    // visible, so it triggers a refresh of its own.
    if (ReportedContentController *controller = state.reportedContent())
        m_reportedConnection =
            connect(controller, &ReportedContentController::changed, this, [this] { refresh(); });
    rebuild();
}

// Joins the values that decide what is shown, so a change in one of them leads to a rebuild. The
// text starts with scenario, generating and read-only as numbers: "4|1|0" stands for scenario
// value 4, generating, not read-only. Something new that the card displays needs a place here, or
// it will not update.
QString ImageResultsCard::signature() const
{
    if (!m_state)
        return QString();
    QStringList parts{QString::number(int(m_state->scenario())),
                      QString::number(m_state->generating()),
                      QString::number(m_state->readOnly())};
    // Only visible results count, so hiding one changes the signature. A result without a storage
    // key is told apart by a hash of its URL, which is compared only within this run.
    for (const ImageGenerationResult &result : m_state->visibleResults(m_state->results()))
        parts.append(result.storageKey.value_or(QString::number(qHash(result.url))));
    for (const ImageBatchItem &item : m_state->batchItems()) {
        parts.append(item.id + u':' + item.status + u':' + item.error.value_or(QString()));
        for (const ImageGenerationResult &result : m_state->visibleResults(item.results))
            parts.append(result.storageKey.value_or(QString::number(qHash(result.url))));
    }
    return parts.join(u'|');
}

void ImageResultsCard::refresh()
{
    // The state announces many changes that do not concern this card; skipping those keeps the
    // existing tiles in place.
    if (signature() != m_signature)
        rebuild();
}

void ImageResultsCard::rebuild()
{
    // takeAt() hands over the layout item but leaves its widget a child of the card, so both need
    // removing. The widget goes with deleteLater() because a rebuild can be set off by a click on
    // one of these buttons, which must survive until its handler returns.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Stored before the state check, so that once the state is gone the signature is empty and
    // later refreshes find nothing to do.
    m_signature = signature();
    if (!m_state)
        return;
    const ImageTexts texts = ImageTexts::of(this);
    auto *title = new QLabel(texts.generatedImagesTitle(), this);
    title->setFont(ThemeScope::of(this).textTheme.titleMedium.font());
    m_column->addWidget(title);
    // Batch items take precedence: while there are any, the plain result list gets no grid of its
    // own.
    if (!m_state->batchItems().isEmpty()) {
        for (const ImageBatchItem &item : m_state->batchItems())
            m_column->addWidget(batchItemCard(item));
    } else {
        m_column->addWidget(resultGrid(m_state->results()));
    }
    if (m_state->scenario() == ImageScenario::iconMaker &&
        !m_state->visibleResults(m_state->results()).isEmpty()) {
        auto *preview = new ImageIconPreview(*m_state, this);
        m_iconPreview = preview;
        m_column->addWidget(preview);
    }
}

// Filters the given results itself, so callers pass the full list. The grid's tiles belong to this
// card's widget tree and go with the next rebuild.
QWidget *ImageResultsCard::resultGrid(const QList<ImageGenerationResult> &results)
{
    ImageOptionGrid::Shape shape;
    shape.wideFrom = kWideFrom;
    shape.wideColumns = 3;
    shape.narrowColumns = 2;
    shape.ratio = kTileRatio;
    shape.gap = 10;
    auto *grid = new ImageOptionGrid(shape, this);
    grid->setObjectName(u"image-creation-result-grid"_s);
    QPointer<ImageResultsCard> self(this);
    for (const ImageGenerationResult &result : m_state->visibleResults(results)) {
        // Worked out once, so the preview and the save action use the same file name.
        const QString fileName = studioImageFilename(result.url, result.storageKey);
        ImageResultTile::Actions actions;
        // The result is captured by value, because the list it comes from may be replaced while
        // the tile is still on screen.
        actions.open = [self, result, fileName] {
            if (!self || !self->m_state)
                return;
            ImagePreviewPage::Image image{.url = result.url,
                                          .storageKey = result.storageKey,
                                          .fileName = fileName,
                                          .placeholderUrl = result.thumbnailUrl,
                                          .generated = true};
            runDetached(ImagePreviewPage::open(self, *self->m_state, image),
                        u"image result preview"_s);
        };
        actions.report = [self, result] {
            if (!self || !self->m_state)
                return;
            // The flag tells the state how to read the first argument: a storage key when there is
            // one, otherwise the URL.
            const bool byKey = result.storageKey.has_value();
            runDetached(self->m_state->reportImage(byKey ? *result.storageKey : result.url, byKey),
                        u"image result report"_s);
        };
        if (canSaveStudioImage(result.url)) {
            actions.save = [self, result, fileName] {
                if (self && self->m_state)
                    runDetached(self->m_state->saveImageToGallery(result.url, fileName),
                                u"image result save"_s);
            };
        }
        // Export works from the storage key, so a result without one gets no export button even in
        // the icon maker.
        if (m_state->scenario() == ImageScenario::iconMaker && result.storageKey) {
            actions.exportIcon = [self, key = *result.storageKey] {
                if (self && self->m_state)
                    runDetached(self->m_state->openIconExport(key), u"image icon export"_s);
            };
        }
        grid->addTile(new ImageResultTile(result, std::move(actions)));
    }
    return grid;
}

QWidget *ImageResultsCard::batchItemCard(const ImageBatchItem &item)
{
    const ImageTexts texts = ImageTexts::of(this);
    auto *card = new OutlinedCard(u"image-creation-batch-"_s + item.id, 12, 8, this);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(item.label, card), 1);
    if (item.status == ImageBatchItem::kCreating || item.status == ImageBatchItem::kRunning) {
        auto *spinner = new CircularProgressIndicator(card);
        spinner->setStrokeWidth(2);
        spinner->setFixedSize(18, 18);
        header->addWidget(spinner);
    } else {
        // Reached by states other than creating and running; one that is neither succeeded nor
        // failed is labelled as running.
        const QString state = item.status == ImageBatchItem::kSucceeded ? texts.completedLabel()
                              : item.status == ImageBatchItem::kFailed  ? texts.failedLabel()
                                                                        : texts.runningLabel();
        auto *status = new QLabel(state, card);
        status->setObjectName(u"image-creation-batch-status-"_s + item.id);
        header->addWidget(status);
    }
    card->column()->addLayout(header);
    if (item.error) {
        auto *error = new QLabel(*item.error, card);
        error->setWordWrap(true);
        QPalette colors = error->palette();
        colors.setColor(QPalette::WindowText, ThemeScope::of(this).scheme.error);
        error->setPalette(colors);
        card->column()->addWidget(error);
    }
    // Decides whether a grid is needed and whether a look can be worked on. The grid receives the
    // unfiltered list, as it filters for itself.
    const QList<ImageGenerationResult> visible = m_state->visibleResults(item.results);
    if (!visible.isEmpty())
        card->column()->addWidget(resultGrid(item.results));
    const bool failed = item.status == ImageBatchItem::kFailed;
    // Refining and variants need a finished look whose first visible image has a storage key. If
    // that image is hidden, the next visible one is tested instead.
    const bool styledLook = m_state->scenario() == ImageScenario::virtualStyling &&
                            item.status == ImageBatchItem::kSucceeded && !visible.isEmpty() &&
                            visible.first().storageKey.has_value();
    if (failed || styledLook) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        QPointer<ImageResultsCard> self(this);
        // Read once at build time. Both values are part of the signature, so a change rebuilds the
        // card and sets the buttons anew.
        const bool generating = m_state->generating();
        const bool readOnly = m_state->readOnly();
        if (failed) {
            auto *retry = new QPushButton(texts.retryFailedLabel(), card);
            retry->setObjectName(u"image-creation-retry-"_s + item.id);
            retry->setEnabled(!generating && !readOnly);
            // The item is copied into the handler, since the loop variable in rebuild() refers to
            // the state's own list.
            connect(retry, &QPushButton::clicked, this, [self, item] {
                if (self && self->m_state)
                    runDetached(self->m_state->retryBatchItem(item), u"image batch retry"_s);
            });
            row->addWidget(retry);
        }
        if (styledLook) {
            auto *variant = new QPushButton(texts.createVariantLabel(), card);
            variant->setObjectName(u"image-creation-variant-"_s + item.id);
            variant->setEnabled(!generating);
            connect(variant, &QPushButton::clicked, this, [self, item] {
                if (self && self->m_state)
                    self->m_state->createVirtualVariant(item);
            });
            row->addWidget(variant);
            auto *refine = new QPushButton(texts.refineLookLabel(), card);
            refine->setObjectName(u"image-creation-refine-"_s + item.id);
            refine->setDefault(true);
            refine->setEnabled(!generating && !readOnly);
            connect(refine, &QPushButton::clicked, this, [self, item] {
                if (self && self->m_state)
                    runDetached(self->m_state->refineVirtualLook(item), u"image look refine"_s);
            });
            row->addWidget(refine);
        }
        card->column()->addLayout(row);
    }
    return card;
}

void ImageResultsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
}
