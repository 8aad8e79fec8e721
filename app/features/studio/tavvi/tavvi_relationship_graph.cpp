/*
 * Puts a zoom toolbar, a hint and a drawing area in a column and keeps them in step with the
 * graph, the theme and the window's height. New inputs and scope changes end in rebuild(), which
 * hands the area a fresh painter, while changes of zoom only refresh the toolbar. The export draws
 * with a painter built the same way, but into an image of its own, and goes from image to PNG
 * bytes to the save dialog.
 */
#include "features/studio/tavvi/tavvi_relationship_graph.h"

#include "features/studio/tavvi/tavvi_graph_area.h"
#include "features/studio/tavvi/tavvi_graph_transform.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/glyph_icon.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/app_toast.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QEvent>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kIconSize = 20;

enum class Glyph { zoomOut, zoomIn, reset, image };

// The glyph is captured by value, so the returned function stays valid after this call ends.
GlyphIcon::Draw drawGlyph(Glyph glyph)
{
    return [glyph](QPainter &painter, const QColor &color) {
        const QRectF box(0, 0, kIconSize, kIconSize);
        GlyphIcon::setUpStroke(painter, box, color);
        switch (glyph) {
        case Glyph::zoomOut:
        case Glyph::zoomIn:
            painter.drawEllipse(GlyphIcon::circle(box, 11, 11, 7));
            GlyphIcon::polyline(painter, box, {{21, 21}, {16.65, 16.65}});
            GlyphIcon::polyline(painter, box, {{8, 11}, {14, 11}});
            // Both zoom icons share the lens, handle and horizontal bar; the upright bar turns the
            // minus into a plus.
            if (glyph == Glyph::zoomIn)
                GlyphIcon::polyline(painter, box, {{11, 8}, {11, 14}});
            break;
        case Glyph::reset:
            // QPainter counts in sixteenths of a degree, counterclockwise from three o'clock: the
            // arc starts at the top (90) and sweeps 270 to end at 360, leaving the upper right
            // quarter open. The arrow's corner at (12, 4) meets its start, 8 above the centre.
            painter.drawArc(GlyphIcon::circle(box, 12, 12, 8), 90 * 16, 270 * 16);
            GlyphIcon::polyline(painter, box, {{12, 1}, {12, 4}, {15, 4}});
            break;
        case Glyph::image:
            GlyphIcon::roundedRect(painter, box, 3, 3, 18, 18, 2);
            painter.drawEllipse(GlyphIcon::circle(box, 9, 9, 2));
            GlyphIcon::polyline(painter, box, {{21, 15}, {16, 10}, {5, 21}});
            break;
        }
    };
}

} // namespace

TavviRelationshipGraph::TavviRelationshipGraph(QWidget *parent)
    : QWidget(parent)
    , m_nodes(std::make_shared<const TavviGraphNames>())
    , m_edges(std::make_shared<const Edges>())
    , m_transform(new TavviGraphTransform(this))
    , m_scopes(this, ScopeFollower::both([this] { refreshTexts(); }), {})
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);

    auto *toolbar = new QWidget(this);
    auto *row = new WrapLayout(8, toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    const auto toolButton = [&](const QString &name) {
        auto *button = new QToolButton(toolbar);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setIconSize(QSize(kIconSize, kIconSize));
        row->addWidget(button);
        return button;
    };
    m_zoomOut = toolButton(u"tavvi-graph-zoom-out"_s);
    m_zoomIn = toolButton(u"tavvi-graph-zoom-in"_s);
    m_reset = toolButton(u"tavvi-graph-reset"_s);
    m_export = new QPushButton(toolbar);
    m_export->setObjectName(u"tavvi-graph-export"_s);
    m_export->setProperty("variant", u"outlined"_s);
    m_export->setIconSize(QSize(kIconSize, kIconSize));
    row->addWidget(m_export);
    column->addWidget(toolbar);

    m_hint = new QLabel(this);
    m_hint->setObjectName(u"tavvi-graph-hint"_s);
    m_hint->setWordWrap(true);
    m_hint->hide();
    column->addWidget(m_hint);
    column->addSpacing(8);

    m_area = new TavviGraphArea(m_transform, this);
    m_area->setObjectName(u"tavvi-graph-area"_s);
    // Equal limits pin the height at 280 until the first show event, when fitArea() can measure
    // the window.
    m_area->setMinimumHeight(280);
    m_area->setMaximumHeight(280);
    column->addWidget(m_area);

    connect(m_zoomOut, &QToolButton::clicked, this, [this] {
        m_transform->zoomOut(QSizeF(m_area->size()));
    });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] {
        m_transform->zoomIn(QSizeF(m_area->size()), m_area->maximumScale());
    });
    connect(m_reset, &QToolButton::clicked, m_transform, &TavviGraphTransform::reset);
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (!m_exporting)
            runDetached(exportPng(), u"relationship graph export"_s);
    });
    connect(
        m_transform, &TavviGraphTransform::changed, this, &TavviRelationshipGraph::refreshToolbar);
    // Runs after all the widgets exist, because it dresses the buttons and its rebuild() gives the
    // area its first painter.
    refreshTexts();
}

TavviRelationshipGraph::~TavviRelationshipGraph() = default;

void TavviRelationshipGraph::setGraph(std::shared_ptr<const TavviGraphNames> nodes,
                                      std::shared_ptr<const Edges> edges,
                                      std::optional<QString> focus)
{
    // Compared before m_focus is replaced below. New nodes or edges under the same focus keep the
    // user's zoom and pan.
    const bool refocused = focus != m_focus;
    // A null pointer becomes an empty graph, so rebuild() can read m_edges without a check.
    m_nodes = nodes ? std::move(nodes) : std::make_shared<const TavviGraphNames>();
    m_edges = edges ? std::move(edges) : std::make_shared<const Edges>();
    m_focus = std::move(focus);
    if (refocused)
        m_transform->reset();
    rebuild();
}

// Built anew on each call from the current fields, theme and layout direction. After a change to
// one of these, rebuild() has to run for the area to get a matching painter.
TavviGraphPainter TavviRelationshipGraph::painter() const
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    return TavviGraphPainter(
        m_nodes, m_edges, theme.scheme, layoutDirection(), m_focus, theme.font());
}

void TavviRelationshipGraph::rebuild()
{
    m_area->setPainter(painter());
    // The hint shows only above the limit; a graph with exactly kDenseEdges edges goes without it.
    m_hint->setVisible(m_edges->size() > TavviGraphPainter::kDenseEdges);
    refreshToolbar();
}

// The upper zoom limit is asked of the area each time, so this runs after a new painter or a new
// area height as well as after a zoom.
void TavviRelationshipGraph::refreshToolbar()
{
    const qreal scale = m_transform->scale();
    m_zoomOut->setEnabled(scale > 1);
    m_zoomIn->setEnabled(scale < m_area->maximumScale());
    m_export->setEnabled(!m_exporting);
}

void TavviRelationshipGraph::refreshTexts()
{
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor color = theme.scheme.onSurfaceVariant;
    // Disabled icons use onSurface at 38 percent opacity; if that colour is not valid they look
    // the same as enabled ones.
    const QColor disabled = theme.scheme.onSurface.isValid()
                                ? QColor::fromRgbF(theme.scheme.onSurface.redF(),
                                                   theme.scheme.onSurface.greenF(),
                                                   theme.scheme.onSurface.blueF(),
                                                   0.38f)
                                : color;
    const auto dress = [&](QAbstractButton *button, const QString &text, Glyph glyph) {
        button->setIcon(GlyphIcon::tintedIcon(kIconSize, color, disabled, this, drawGlyph(glyph)));
        button->setToolTip(text);
        button->setAccessibleName(text);
    };
    dress(m_zoomOut, texts.graphZoomOut(), Glyph::zoomOut);
    dress(m_zoomIn, texts.graphZoomIn(), Glyph::zoomIn);
    dress(m_reset, texts.graphResetView(), Glyph::reset);
    dress(m_export, texts.graphExportPng(), Glyph::image);
    m_export->setText(texts.graphExportPng());
    // Must follow dress(), which set the label as the tooltip too; this button already shows it as
    // its text.
    m_export->setToolTip({});
    m_hint->setText(texts.graphDenseHint());
    m_hint->setFont(theme.textTheme.bodySmall.font());
    m_area->setAccessibleName(texts.graphName());
    // The painter carries the theme and layout direction, so new texts alone would leave the area
    // drawn in the old style.
    rebuild();
}

void TavviRelationshipGraph::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The widget may have moved to another window since it was last shown, so the filter moves
    // along and resizes of the old window no longer count.
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
    }
    fitArea();
}

bool TavviRelationshipGraph::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        fitArea();
    return QWidget::eventFilter(watched, event);
}

void TavviRelationshipGraph::fitArea()
{
    // A window 800 high gives 448; one of 400 would give 224 and is raised to 280, and one of 1200
    // would give 672 and is cut to 560.
    const int height = std::clamp(qRound(0.56 * window()->height()), 280, 560);
    m_area->setFixedHeight(height);
    refreshToolbar();
}

int TavviRelationshipGraph::exportSide(qreal extent)
{
    // An extent of 600 gives 1200 pixels, 400 is raised from 800 to 960, and 2000 is cut from 4000
    // to 3072, which leaves about 1.5 pixels per unit.
    return std::clamp(int(std::lround(2 * extent)), 960, 3072);
}

QImage TavviRelationshipGraph::exportImage(const TavviGraphPainter &painter)
{
    const int side = exportSide(painter.extent());
    // Opaque: the background covers every pixel, and the PNG needs no alpha channel.
    QImage image(side, side, QImage::Format_RGB32);
    // QImage is null when its memory cannot be allocated. The null image is passed on, and
    // encodePng() answers it with no bytes.
    if (image.isNull())
        return image;
    QPainter canvas(&image);
    painter.paint(canvas, QSizeF(side, side));
    return image;
}

std::optional<QByteArray> TavviRelationshipGraph::encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (image.isNull() || !writer.write(image))
        return std::nullopt;
    return bytes;
}

QCoro::Task<> TavviRelationshipGraph::exportPng()
{
    // The button's handler checks this as well, but the method is public and can be called
    // directly.
    if (m_exporting)
        co_return;
    // The widget can be deleted while the save dialog is open; this pointer then turns null, where
    // a plain this would dangle.
    QPointer<TavviRelationshipGraph> self(this);
    m_exporting = true;
    refreshToolbar();
    QPointer<QWidget> context(window());
    // Texts, sink and dialog are copied into the coroutine before it waits, so the steps after the
    // wait do not read them from a widget that may be gone.
    const QString fileName = TavviStrings::of(this).graphFileName();
    const QString failure = TavviStrings::of(this).graphExportFailed();
    const auto sink = m_errorSink;
    const TavviSaveDialog dialog = m_saveDialog;
    bool failed = false;
    try {
        std::optional<QByteArray> bytes;
        {
            // The inner block frees the image before the wait for the user: at 3072 by 3072 and
            // four bytes a pixel it holds about 36 MiB.
            const QImage image = exportImage(painter());
            bytes = encodePng(image);
        }
        if (!bytes)
            throw AppException(u"PNG encoding failed."_s);
        if (self) {
            TavviShareFile file;
            file.bytes = std::move(*bytes);
            bytes.reset();
            file.name = fileName;
            file.contentType = u"image/png"_s;
            co_await shareTavviFile(context, std::move(file), fileName, dialog);
        }
    } catch (const std::exception &) {
        // Only noted here; the report needs the widget, whose existence is checked first.
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        if (sink)
            sink(self, failure);
        else
            AppToast::show(self, failure, AppToastTone::error);
    }
    // Reached after success and failure alike, so a failed export can be tried again.
    self->m_exporting = false;
    self->refreshToolbar();
}
