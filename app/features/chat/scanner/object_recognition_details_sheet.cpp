/*
 * Shows one recognition result: the photo, title and summary, then a grid of the details that have
 * values. The constructor takes over the result and the image bytes and builds the widgets without
 * texts or colours; refresh fills those in from the current strings and theme and can be run again
 * at any later time. detailRows and joinedValues hold the choice and the wording of the rows apart
 * from the widgets. Both buttons lead to the same callback, so closing the sheet also means
 * scanning another object.
 */
#include "features/chat/scanner/object_recognition_details_sheet.h"

#include "features/chat/scanner/scanner_glyphs.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPhotoWidth = 512;

// Makes a list of none or one, so single values and lists go through the same row type and the
// same emptiness test. An empty string still counts as a value and keeps its row.
QStringList present(const std::optional<QString> &value)
{
    return value ? QStringList{*value} : QStringList{};
}

// For texts that come from the result: they may be long, so they wrap, and the user can select
// them with the mouse.
QLabel *wrappingLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ObjectRecognitionDetailsSheet::ObjectRecognitionDetailsSheet(ObjectRecognitionResult result,
                                                             QByteArray imageBytes,
                                                             std::function<void()> onScanAnother,
                                                             QWidget *parent)
    : QWidget(parent)
    , m_result(std::move(result))
    , m_imageBytes(std::move(imageBytes))
    , m_onScanAnother(std::move(onScanAnother))
{
    setObjectName(QStringLiteral("object-scanner-details-sheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    m_header = new QLabel(this);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("object-scanner-details-close"));
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(20, 20));
    header->addWidget(m_header, 1);
    header->addWidget(m_close);
    layout->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("object-scanner-recognition-details"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The viewport paints a background of its own, so it is switched off besides the style
    // sheet's; the sheet's surface then shows behind the details.
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("object-scanner-details-body"));
    // The selector names the body by its object name, so the rule does not reach the labels inside
    // it. Change the two together.
    body->setStyleSheet(
        QStringLiteral("#object-scanner-details-body { background: transparent; }"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    m_photo = new QLabel(body);
    m_photo->setObjectName(QStringLiteral("object-scanner-details-photo"));
    m_photo->setAlignment(Qt::AlignCenter);
    // A 16:9 box: 512 * 9 / 16 is 288. The product must come first, since 9 / 16 alone is 0 in
    // whole numbers. refresh scales the photo to the same box.
    m_photo->setFixedHeight(kPhotoWidth * 9 / 16);
    bodyLayout->addWidget(m_photo);
    bodyLayout->addSpacing(18);
    m_title = wrappingLabel(body);
    m_title->setObjectName(QStringLiteral("object-scanner-details-title"));
    bodyLayout->addWidget(m_title);
    bodyLayout->addSpacing(8);
    m_summary = wrappingLabel(body);
    m_summary->setObjectName(QStringLiteral("object-scanner-details-summary"));
    bodyLayout->addWidget(m_summary);
    m_rows = new QWidget(body);
    m_rows->setObjectName(QStringLiteral("object-scanner-details-rows"));
    m_rowsLayout = new QGridLayout(m_rows);
    // The gap above the rows belongs to this widget, so it goes away with them when there are
    // none.
    m_rowsLayout->setContentsMargins(0, 22, 0, 0);
    m_rowsLayout->setHorizontalSpacing(12);
    m_rowsLayout->setVerticalSpacing(0);
    // The labels get at least 92, and the stretch gives the spare width to the values.
    m_rowsLayout->setColumnMinimumWidth(0, 92);
    m_rowsLayout->setColumnStretch(1, 1);
    bodyLayout->addWidget(m_rows);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    m_scanAnother = new QPushButton(this);
    m_scanAnother->setObjectName(QStringLiteral("object-scanner-scan-another"));
    m_scanAnother->setMinimumHeight(52);
    layout->addWidget(m_scanAnother);

    // Calling an empty std::function would throw, so a sheet made without a callback has buttons
    // that do nothing.
    const auto scanAnother = [this] {
        if (m_onScanAnother)
            m_onScanAnother();
    };
    connect(m_close, &QToolButton::clicked, this, scanAnother);
    connect(m_scanAnother, &QPushButton::clicked, this, scanAnother);
    // Comes last because it uses the widgets made above.
    refresh();
}

QList<ObjectRecognitionDetailsSheet::DetailRow>
ObjectRecognitionDetailsSheet::detailRows(const ObjectRecognitionResult &result,
                                          const ScannerTexts &texts)
{
    // The order here is the order on screen. Each field has its entry, filled or not, and the loop
    // below drops the empty ones: a result with just a category and two colours gives two rows,
    // category first.
    const QList<DetailRow> all{
        {texts.rowCategory(), present(result.category)},
        {texts.rowBrand(), present(result.brand)},
        {texts.rowModel(), present(result.model)},
        {texts.rowColors(), result.colors},
        {texts.rowMaterials(), result.materials},
        {texts.rowVisibleText(), result.visibleText},
        {texts.rowBarcode(), present(result.barcode)},
        {texts.rowCondition(), present(result.condition)},
        {texts.rowPossibleUses(), result.possibleUses},
        {texts.rowUncertain(), result.uncertainties},
    };
    QList<DetailRow> rows;
    for (const DetailRow &row : all) {
        if (!row.second.isEmpty())
            rows.append(row);
    }
    return rows;
}

QString ObjectRecognitionDetailsSheet::joinedValues(const QStringList &values)
{
    // Two colours "red" and "white" become "red · white"; a single value stays as it is.
    return values.join(QStringLiteral(" · "));
}

// Sets whatever depends on language or theme, then rebuilds the rows. It has to work on a sheet
// that is already filled, so it replaces what is there and adds nothing twice.
void ObjectRecognitionDetailsSheet::refresh()
{
    const ScannerTexts texts = ScannerTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor onSurface = theme.scheme.onSurface;
    m_header->setText(texts.recognitionDetails());
    // The fonts start from the widget's own, so the family is kept and only size and weight
    // differ.
    QFont headerFont = font();
    headerFont.setPixelSize(22);
    headerFont.setWeight(QFont::Black);
    m_header->setFont(headerFont);
    m_close->setToolTip(strings(this).closeLabel());
    m_close->setAccessibleName(m_close->toolTip());
    m_close->setIcon(ScannerGlyphs::icon(
        ScannerGlyphs::Glyph::close, 20, onSurface, theme.colors.textDisabled, this));

    QPixmap photo;
    photo.loadFromData(m_imageBytes);
    m_photo->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;")
                               .arg(theme.scheme.surfaceContainerHigh.name()));
    // Bytes that cannot be decoded give a null pixmap, and the box then keeps its plain
    // background. Otherwise the photo is fitted whole, not cropped: 4000 by 3000 becomes 384 by
    // 288, centred between two strips of that background.
    if (!photo.isNull())
        m_photo->setPixmap(photo.scaled(QSize(kPhotoWidth, kPhotoWidth * 9 / 16),
                                        Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation));
    m_title->setText(m_result.title);
    QFont titleFont = font();
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::Black);
    m_title->setFont(titleFont);
    m_summary->setText(m_result.summary);
    QFont summaryFont = font();
    summaryFont.setPixelSize(16);
    m_summary->setFont(summaryFont);

    // The labels and dividers of the last run are deleted along with their layout items, or the
    // new rows would lie over them.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<DetailRow> rows = detailRows(m_result, texts);
    m_rows->setVisible(!rows.isEmpty());
    QFont labelFont = font();
    labelFont.setPixelSize(14);
    labelFont.setWeight(QFont::ExtraBold);
    QFont valueFont = font();
    valueFont.setPixelSize(14);
    valueFont.setWeight(QFont::DemiBold);
    int line = 0;
    for (const DetailRow &row : rows) {
        auto *label = new QLabel(row.first, m_rows);
        label->setFont(labelFont);
        label->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *value = wrappingLabel(m_rows);
        value->setObjectName(QStringLiteral("object-scanner-details-value"));
        value->setText(joinedValues(row.second));
        value->setFont(valueFont);
        m_rowsLayout->addWidget(label, line, 0, Qt::AlignTop);
        m_rowsLayout->addWidget(value, line, 1, Qt::AlignTop);
        ++line;
        auto *divider = new QFrame(m_rows);
        divider->setFrameShape(QFrame::HLine);
        // The height includes the space around the rule, which is why the grid's vertical spacing
        // is 0.
        divider->setFixedHeight(24);
        divider->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
        // Spans both columns, so the rule runs under the label and the value.
        m_rowsLayout->addWidget(divider, line, 0, 1, 2);
        ++line;
    }

    // Lightness runs from 0 to 255, so the middle divides dark from light. A surface of #202020
    // has 32 and counts as dark, which gives a white button with black text and icon.
    const bool dark = theme.scheme.surface.lightness() < 128;
    m_scanAnother->setText(texts.scanAnother());
    m_scanAnother->setIcon(ScannerGlyphs::icon(ScannerGlyphs::Glyph::scan,
                                               20,
                                               dark ? Qt::black : Qt::white,
                                               theme.colors.textDisabled,
                                               this));
    // The radius is half the minimum height of 52 set in the constructor, which makes the ends
    // round; change both together.
    m_scanAnother->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: "
                       "26px; font-weight: 700; }")
            .arg(dark ? QStringLiteral("white") : QStringLiteral("black"),
                 dark ? QStringLiteral("black") : QStringLiteral("white")));
}
