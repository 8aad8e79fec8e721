/*
 * Shows the first visible result as an icon at one large and several small sizes on a chosen
 * background, with a button to export it. refresh() takes image, background and enabled states
 * from the page state; place() computes the geometry by hand and stores the boxes that
 * paintEvent() fills behind the images. A change of background colour fades through m_shown, the
 * colour actually painted, towards m_target.
 */
#include "features/image/page/image_icon_preview.h"

#include "features/image/image_texts.h"
#include "features/image/page/image_creation_page_state.h"
#include "features/image/page/image_hex_color.h"
#include "features/image/page/image_surface.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/choice_chip.h"
#include "platform/reduced_motion.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// Each key names a chip, is the value given to the state, and selects the label and the colour.
// backgroundColor() treats a key it does not know as "light".
const QStringList kBackgrounds{u"light"_s, u"dark"_s, u"brand"_s};
constexpr int kTitleHeight = 28;
constexpr int kChipsTop = 40;
constexpr int kLargeTop = 84;
constexpr int kSmallInset = 8;

} // namespace

ImageIconPreview::ImageIconPreview(ImageCreationPageState &state, QWidget *parent)
    : QWidget(parent), m_state(&state)
{
    setObjectName(u"image-creation-icon-preview"_s);
    m_title = new QLabel(this);
    for (const QString &background : kBackgrounds) {
        auto *chip = new ChoiceChip(QString(), this);
        chip->setObjectName(u"image-creation-icon-background-"_s + background);
        // Kept on the chip so that refreshTexts() and refresh() can tell the chips apart without
        // relying on their order.
        chip->setProperty("key", background);
        connect(chip, &ChoiceChip::toggled, this, [this, background] {
            if (m_state)
                m_state->setIconPreviewBackground(background);
            refresh();
        });
        m_chips.append(chip);
    }
    ImageSurface::Source contain;
    contain.fit = ImageSurface::Fit::contain;
    m_large = new ImageSurface(contain, this);
    m_large->setObjectName(u"image-creation-icon-preview-large"_s);
    // m_small follows the order of kSmallSizes; place() pairs the two by index.
    for (int size : kSmallSizes) {
        auto *small = new ImageSurface(contain, this);
        small->setObjectName(u"image-creation-icon-preview-%1"_s.arg(size));
        m_small.append(small);
    }
    m_export = new QPushButton(this);
    m_export->setObjectName(u"image-creation-icon-export"_s);
    connect(m_export, &QPushButton::clicked, this, [this] {
        // The key is read at the time of the click, so the export concerns the image shown then.
        if (m_state && !m_storageKey.isEmpty())
            runDetached(m_state->openIconExport(m_storageKey), u"image icon export"_s);
    });
    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.value<QColor>();
        update();
    });
    // Large box, a gap of 16, then the small row: the 64 px icon with its 8 px insets takes 80,
    // and 8 remain below it. There is no layout to work this out, as place() sets the geometry
    // itself.
    setMinimumHeight(kLargeTop + kLargeHeight + 16 + 64 + 16 + 8);
    connect(&state, &ImageCreationPageState::changed, this, [this] { refresh(); });
    refreshTexts();
}

QColor ImageIconPreview::backgroundColor(const QString &background,
                                         const QStringList &iconColors,
                                         const QColor &primary)
{
    if (background == u"dark")
        return QColor(0x11, 0x18, 0x27);
    // The brand background is the first icon colour. With no colours, or a first one that does not
    // parse, it is the theme's primary colour.
    if (background == u"brand") {
        const std::optional<QString> first =
            iconColors.isEmpty() ? std::nullopt : std::optional<QString>(iconColors.first());
        return parseHexColor(first, primary);
    }
    return QColor(0xF8, 0xFA, 0xFC);
}

void ImageIconPreview::refreshTexts()
{
    const AppStrings &table = strings(this);
    const ImageTexts texts = ImageTexts::of(this);
    m_title->setText(texts.iconPreviewTitle());
    m_title->setFont(ThemeScope::of(this).textTheme.titleMedium.font());
    for (ChoiceChip *chip : std::as_const(m_chips)) {
        const QString label = table.imageOptionLabel(chip->property("key").toString());
        chip->setText(label);
        chip->setAccessibleName(label);
        // A new label changes the chip's size hint. refresh() below ends in place(), which reads
        // the hints again and moves the chips along.
        chip->updateGeometry();
    }
    m_export->setText(texts.exportIconLabel());
    refresh();
}

// Safe to repeat: it runs on each change of the state, and the fade starts only when the target
// colour differs.
void ImageIconPreview::refresh()
{
    if (!m_state)
        return;
    // Without a visible result the source has no URL and the storage key is empty, which also
    // disables the export.
    const QList<ImageGenerationResult> visible = m_state->visibleResults(m_state->results());
    const std::optional<ImageGenerationResult> first =
        visible.isEmpty() ? std::nullopt : std::optional<ImageGenerationResult>(visible.first());
    ImageSurface::Source source;
    source.fit = ImageSurface::Fit::contain;
    if (first)
        source.url = first->url;
    m_large->setSource(source);
    for (ImageSurface *small : std::as_const(m_small))
        small->setSource(source);
    // A result may lack a storage key; it is still previewed but cannot be exported.
    m_storageKey = first && first->storageKey ? *first->storageKey : QString();
    m_export->setEnabled(!m_storageKey.isEmpty());
    const QString background = m_state->iconPreviewBackground();
    for (ChoiceChip *chip : std::as_const(m_chips)) {
        chip->showChecked(chip->property("key").toString() == background);
        chip->setEnabled(!m_state->generating());
    }
    const QColor target = backgroundColor(
        background, m_state->settings().iconColors, ThemeScope::of(this).scheme.primary);
    // Without this test, an unrelated change of the state during a fade would start it over.
    if (target != m_target) {
        // An invalid target means that no colour has been set yet. The first one is shown at once,
        // as there is nothing to fade from; reduced motion takes the same path.
        const bool first = !m_target.isValid();
        m_target = target;
        if (first || ReducedMotion::instance().isReduced()) {
            m_shown = target;
            update();
        } else {
            // Starts from the colour on screen, not from the previous target, so a change in the
            // middle of a fade goes on without a jump.
            m_fade.stop();
            m_fade.setStartValue(m_shown);
            m_fade.setEndValue(target);
            m_fade.start();
        }
    }
    place();
}

void ImageIconPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

//  title (kTitleHeight)
//  [light] [dark] [brand]                      kChipsTop
//  +-- large box, 260 high, radius 16 --------+ kLargeTop; the icon 28 inside
//  [16+16] [32+16] [64+16]          [Export]   8 inside each small box
void ImageIconPreview::place()
{
    m_title->setGeometry(0, 0, width(), kTitleHeight);
    int x = 0;
    for (ChoiceChip *chip : std::as_const(m_chips)) {
        const QSize hint = chip->sizeHint();
        chip->setGeometry(x, kChipsTop, hint.width(), hint.height());
        x += hint.width() + 8;
    }
    m_largeBox = QRect(0, kLargeTop, width(), kLargeHeight);
    m_large->setGeometry(m_largeBox.adjusted(kLargeInset, kLargeInset, -kLargeInset, -kLargeInset));
    m_smallBoxes.clear();
    // QRect::bottom() is one less than top plus height, so 17 leaves a gap of 16: a box from 84
    // with height 260 has its bottom at 343, and the row starts at 360.
    const int rowTop = m_largeBox.bottom() + 17;
    x = 0;
    for (int i = 0; i < m_small.size(); ++i) {
        const int size = kSmallSizes.at(i);
        // Centres the boxes on one line, 40 below rowTop. Size 16 gives a 32 px box starting 24
        // down, size 64 an 80 px box starting at 0. The export button is centred on the same line.
        const QRect box(x, rowTop + (64 - size) / 2, size + 16, size + 16);
        m_smallBoxes.append(box);
        m_small.at(i)->setGeometry(
            box.adjusted(kSmallInset, kSmallInset, -kSmallInset, -kSmallInset));
        x += box.width() + 12;
    }
    const QSize button = m_export->sizeHint();
    m_export->setGeometry(width() - button.width(),
                          rowTop + (80 - button.height()) / 2,
                          button.width(),
                          button.height());
}

// Paints only the rounded backgrounds, from the boxes of the last place(). The images are child
// widgets, which Qt draws on top.
void ImageIconPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_shown);
    p.drawRoundedRect(m_largeBox, kRadius, kRadius);
    for (const QRect &box : std::as_const(m_smallBoxes))
        p.drawRoundedRect(box, 8, 8);
}
