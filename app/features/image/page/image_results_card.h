#pragma once

#include "features/image/image_generation_result.h"
#include "features/image/page/image_batch_item.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

class ImageCreationPageState;
#include "features/image/page/image_icon_preview.h"
class QVBoxLayout;

// "Generated images" (key "image-creation-result"): the grid of the last job's visible
// results, or one card per batch item with its state, error, images and actions, then the
// icon preview in the icon maker. Rebuilt from the state whenever what it shows changed.
class ImageResultsCard : public QWidget
{
    Q_OBJECT

public:
    // The page's grid: 3 columns from 720 px, 10 px gaps, tiles 0.82 as wide as high.
    static constexpr int kWideFrom = 720;
    static constexpr qreal kTileRatio = 0.82;

    explicit ImageResultsCard(ImageCreationPageState &state, QWidget *parent = nullptr);

    ImageIconPreview *iconPreview() const { return m_iconPreview; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void rebuild();
    QString signature() const;
    QWidget *resultGrid(const QList<ImageStudio::ImageGenerationResult> &results);
    QWidget *batchItemCard(const ImageStudio::ImageBatchItem &item);

    QPointer<ImageCreationPageState> m_state;
    QVBoxLayout *m_column = nullptr;
    QString m_signature;
    QPointer<ImageIconPreview> m_iconPreview;
    QMetaObject::Connection m_reportedConnection;
    ScopeFollower m_scopes{
        this, ScopeFollower::texts([this] { rebuild(); }), {.onlyOnChange = true}};
};
