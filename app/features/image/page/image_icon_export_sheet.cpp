/*
 * Lets the user pick an icon's export format and size in a modal sheet. choose() opens the sheet
 * and awaits it; the fields' callbacks keep m_selection up to date, and the export button closes
 * the sheet with that selection as its result. Dismissing the sheet yields no selection.
 */
#include "features/image/page/image_icon_export_sheet.h"

#include "features/image/image_texts.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// Edge lengths in pixels of the square sizes offered, in the order listed after "original".
const QList<int> kSizes{16, 24, 32, 48, 64, 128, 256, 512, 1024};

} // namespace

ImageIconExportSheet::ImageIconExportSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"image-icon-export-sheet"_s);
    m_title = new QLabel(this);
    m_format = new ModalSelectField(this);
    m_format->setObjectName(u"image-icon-export-format"_s);
    m_format->setOptionsKey(u"image-creation-selection-modal"_s);
    // The callback both records the choice and sets it on the field, so m_selection and the field
    // agree.
    m_format->setOnChangedAs<QString>([this](const QString &format) {
        m_selection.format = format;
        m_format->setValue(format);
    });
    m_size = new ModalSelectField(this);
    m_size->setObjectName(u"image-icon-export-size"_s);
    m_size->setOptionsKey(u"image-creation-selection-modal"_s);
    m_size->setOnChangedAs<QString>([this](const QString &size) {
        m_selection.size = size;
        m_size->setValue(size);
    });
    m_export = new QPushButton(this);
    m_export->setObjectName(u"image-icon-export-confirm"_s);
    m_export->setDefault(true);
    connect(m_export, &QPushButton::clicked, this, [this] {
        // The selection travels as a QVariant of its own type, the same one that choose() names in
        // showAppModal(); the two have to match for the value to come back.
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant::fromValue(m_selection));
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(m_title);
    column->addWidget(m_format);
    column->addWidget(m_size);
    column->addLayout(buttons);
    // Last, since it fills the fields and the button created above.
    refreshTexts();
}

QCoro::Task<std::optional<IconExportSelection>> ImageIconExportSheet::choose(QWidget *context)
{
    auto *sheet = new ImageIconExportSheet;
    AppModalOptions options;
    options.scrollDesktopContent = true;
    options.desktopConstraints = AppBoxConstraints{.minWidth = 360, .maxWidth = 480};
    QCoro::Task<std::optional<IconExportSelection>> shown =
        showAppModal<IconExportSelection>(context, sheet, std::move(options));
    co_return co_await std::move(shown);
}

// Rebuilds labels and options, then sets the values from m_selection, so a choice already made
// survives a change of language or theme.
void ImageIconExportSheet::refreshTexts()
{
    const AppStrings &table = strings(this);
    const ImageTexts texts = ImageTexts::of(this);
    m_title->setText(texts.exportIconLabel());
    m_title->setFont(ThemeScope::of(this).textTheme.titleLarge.font());
    m_format->setLabel(table.imageOptionLabel(u"format"_s));
    m_format->setOptions({ModalSelectOption::of(u"png"_s, u"PNG"_s),
                          ModalSelectOption::of(u"webp"_s, u"WebP"_s),
                          ModalSelectOption::of(u"svg"_s, u"SVG"_s)});
    m_format->setValue(m_selection.format);
    QList<ModalSelectOption> sizes{
        ModalSelectOption::of(u"original"_s, table.imageOptionLabel(u"original"_s))};
    // The value is the plain decimal number, which IconExportSelection::sizeValue() turns into an
    // integer: "256" becomes 256, while "original" stays text. arg() replaces both markers, so 64
    // reads "64 × 64 px".
    for (int size : kSizes)
        sizes.append(ModalSelectOption::of(QString::number(size), u"%1 × %1 px"_s.arg(size)));
    m_size->setLabel(table.imageOptionLabel(u"size"_s));
    m_size->setOptions(sizes);
    m_size->setValue(m_selection.size);
    m_export->setText(texts.exportIconLabel());
}
