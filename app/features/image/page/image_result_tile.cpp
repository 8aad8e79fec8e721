/*
 * Shows one generated image as a card with a picture and a row of tool buttons, and passes clicks
 * on to callbacks given by its owner. The constructor decides which buttons exist; from then on
 * labelling and layout work from the button pointers and skip those left null. The picture takes
 * no mouse input itself, so the tile handles clicks on it.
 */
#include "features/image/page/image_result_tile.h"

#include "features/image/image_texts.h"
#include "features/image/page/image_glyphs.h"
#include "features/image/page/image_surface.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/outlined_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

ImageResultTile::ImageResultTile(const ImageGenerationResult &result,
                                 Actions actions,
                                 QWidget *parent)
    : QWidget(parent), m_result(result), m_actions(std::move(actions))
{
    ImageSurface::Source source;
    source.url = result.thumbnailUrl.value_or(result.url);
    source.fit = ImageSurface::Fit::cover;
    m_surface = new ImageSurface(source, this);
    // Lets clicks fall through to the tile, whose mouseReleaseEvent() tests them against the
    // picture's area.
    m_surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_surface->setCursor(Qt::PointingHandCursor);
    setCursor(Qt::PointingHandCursor);
    m_report = addButton(u"image-result-report"_s, m_actions.report);
    m_preview = addButton(u"image-result-preview"_s, m_actions.open);
    // An empty callback means no button is made: the pointer stays null, and buttons() and
    // refreshTexts() pass over it.
    if (m_actions.save)
        m_save = addButton(u"image-result-save"_s, m_actions.save);
    if (m_actions.exportIcon)
        m_export = addButton(u"image-result-export"_s, m_actions.exportIcon);
    refreshTexts();
}

QToolButton *ImageResultTile::addButton(const QString &name, std::function<void()> action)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(34, 34);
    // Captured by value, so the button does not depend on the caller's copy. The check matters for
    // report and preview, whose buttons are made even when their callback is empty.
    connect(button, &QToolButton::clicked, this, [action] {
        if (action)
            action();
    });
    return button;
}

QList<QToolButton *> ImageResultTile::buttons() const
{
    QList<QToolButton *> shown;
    for (QToolButton *button : {m_report, m_preview, m_save, m_export}) {
        if (button)
            shown.append(button);
    }
    return shown;
}

void ImageResultTile::refreshTexts()
{
    const ImageTexts texts = ImageTexts::of(this);
    const QColor ink = ThemeScope::of(this).scheme.onSurfaceVariant;
    const QList<std::pair<QToolButton *, std::pair<char32_t, QString>>> labels{
        {m_report, {ImageGlyphs::kReport, texts.reportImageLabel()}},
        {m_preview, {ImageGlyphs::kPreview, texts.previewTitle()}},
        {m_save, {ImageGlyphs::kSave, texts.saveImageLabel()}},
        {m_export, {ImageGlyphs::kExport, texts.exportIconLabel()}}};
    for (const auto &[button, label] : labels) {
        // Save and export may not exist on this tile.
        if (!button)
            continue;
        button->setIcon(ImageGlyphs::icon(label.first, 18, ink));
        button->setToolTip(label.second);
        button->setAccessibleName(label.second);
    }
    update();
}

//  +-- outlined card ---------------+
//  | picture (covering)             |
//  |                 [r] [p] [s] [e]|  kButtonRow high, aligned to the end
//  +--------------------------------+
void ImageResultTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Leaves one pixel for the card's outline. In a tile 300 high the picture is 300 - 40 - 1 =
    // 259 high and ends at y 260, where the button row begins; a tile too low for the row gets
    // height 0 instead of a negative one.
    m_surface->setGeometry(1, 1, width() - 2, std::max(0, height() - kButtonRow - 1));
    int x = width() - 4;
    const QList<QToolButton *> shown = buttons();
    // Placed from the right edge inwards, so the list is walked backwards to keep its order on
    // screen. In a tile 200 wide, the last 34 px button lands at x 162 and the one before it at
    // 128.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        x -= (*it)->width();
        (*it)->move(x, height() - kButtonRow + (kButtonRow - (*it)->height()) / 2);
    }
}

void ImageResultTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
}

void ImageResultTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Both the event position and the picture's geometry are in the tile's coordinates, so they
    // compare directly. Clicks on the card around the picture do not open it.
    if (event->button() == Qt::LeftButton && m_surface->geometry().contains(event->pos()) &&
        m_actions.open)
        m_actions.open();
    QWidget::mouseReleaseEvent(event);
}
