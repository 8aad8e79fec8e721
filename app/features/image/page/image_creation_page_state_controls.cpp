// ImageCreationPageState: the selection rules of the scenario controls.

#include "features/image/page/image_creation_page_state.h"

#include "features/image/image_output_preset.h"
#include "features/image/image_service.h"
#include "features/image/page/image_icon_export_sheet.h"
#include "features/image/page/image_option_keys.h"

#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

// Applies the user's choices in the scenario controls to the page state and runs the export of an
// icon. Most setters hand a small edit to updateSettings, which works on a copy and announces only
// a real difference; the list controls build their edit on toggleValue, which removes a value that
// is present and appends one that is not. The icon asset type, the params and the preview
// background write their members directly and then refresh the generate state. The export is a
// coroutine that asks for a format, fetches the file and passes it to a share sheet, checking
// after the choice and after the download that the page still exists and is open.
QStringList ImageCreationPageState::toggleValue(const QStringList &list, const QString &value)
{
    QStringList next = list;
    if (next.contains(value))
        next.removeAll(value);
    else
        next.append(value);
    return next;
}

// The edit runs synchronously before this returns, which is why callers may capture their
// arguments by reference. An edit that leaves the copy equal to the current settings causes no
// refresh, so a toggle that was turned down stays silent. Nothing changes while the page is
// closed.
void ImageCreationPageState::updateSettings(
    const std::function<void(ImageScenarioSettings &)> &edit)
{
    if (!m_open)
        return;
    ImageScenarioSettings settings = m_settings;
    edit(settings);
    if (settings == m_settings)
        return;
    m_settings = settings;
    refreshGenerateState();
}

void ImageCreationPageState::selectReshootScene(const QString &key)
{
    updateSettings([&key](ImageScenarioSettings &s) { s.reshootScene = key; });
}

void ImageCreationPageState::toggleVariationType(const QString &key)
{
    // Unlike the styling and merch lists, this one may become empty: the result is stored without
    // a check.
    updateSettings([&key](ImageScenarioSettings &s) {
        s.variationTypes = toggleValue(s.variationTypes, key);
    });
}

void ImageCreationPageState::toggleStylingScene(const QString &key)
{
    updateSettings([&key](ImageScenarioSettings &s) {
        const QStringList next = toggleValue(s.stylingScenes, key);
        // An empty result is dropped, so the last selected scene cannot be switched off. With only
        // "a" selected, toggling "a" gives an empty list and the settings stay as they were;
        // toggling "b" gives "a", "b".
        if (!next.isEmpty())
            s.stylingScenes = next;
    });
}

void ImageCreationPageState::toggleStylingLighting(const QString &key)
{
    updateSettings([&key](ImageScenarioSettings &s) {
        const QStringList next = toggleValue(s.stylingLightings, key);
        if (!next.isEmpty())
            s.stylingLightings = next;
    });
}

bool ImageCreationPageState::toggleMerchProduct(const QString &key)
{
    // The limit applies only to a key that would be added; a selected product can still be toggled
    // at the maximum. False means only that the limit was hit. True is also returned when the page
    // is closed or when the last product was kept.
    if (!m_settings.merchProducts.contains(key) &&
        m_settings.merchProducts.size() >= kMaxMerchProducts)
        return false;
    updateSettings([&key](ImageScenarioSettings &s) {
        const QStringList next = toggleValue(s.merchProducts, key);
        if (!next.isEmpty())
            s.merchProducts = next;
    });
    return true;
}

void ImageCreationPageState::selectMerchStyle(const QString &key)
{
    updateSettings([&key](ImageScenarioSettings &s) { s.merchStyle = key; });
}

void ImageCreationPageState::selectIconStyle(const QString &key)
{
    updateSettings([&key](ImageScenarioSettings &s) { s.iconStyle = key; });
}

void ImageCreationPageState::selectStylingModelPreset(const QString &key)
{
    updateSettings([&key](ImageScenarioSettings &s) { s.stylingModelPresetId = key; });
}

void ImageCreationPageState::selectIconAssetType(const QString &type)
{
    if (!m_open)
        return;
    // This bypasses updateSettings because the output preset has to be reset too, even if the
    // settings end up equal. Choosing the current type again therefore restores its default style,
    // detail, safe area, background and preset.
    ImageScenarioSettings settings = m_settings;
    settings.iconAssetType = type;
    // The first listed style becomes the default; value(0) yields an empty string instead of an
    // out-of-range access if the type has no styles.
    settings.iconStyle = ImageOptionKeys::iconStylesOf(type).value(0);
    settings.iconDetail = type == u"ui_icon" ? u"simple"_s : u"balanced"_s;
    settings.iconSafeArea = u"standard"_s;
    settings.iconBackground = u"solid"_s;
    m_settings = settings;
    m_outputPreset =
        defaultOutputPresetFor(m_selectedModel ? &*m_selectedModel : nullptr, m_scenario, type);
    refreshGenerateState();
}

void ImageCreationPageState::selectIconPalette(const QString &mode)
{
    updateSettings([&mode](ImageScenarioSettings &s) {
        s.iconPalette = mode;
        // A custom palette starts with one colour when none is stored. Colours chosen earlier are
        // kept, and switching to another mode does not erase them.
        if (mode == u"custom" && s.iconColors.isEmpty())
            s.iconColors = {u"#6D5EF7"_s};
    });
}

void ImageCreationPageState::selectStylingModelSource(const QString &source)
{
    updateSettings([&source](ImageScenarioSettings &s) {
        s.stylingModelSource = source;
        // Moving to any other source drops the reference image together with its assessment, so a
        // verdict about a removed image cannot linger.
        if (source != u"reference") {
            s.stylingModelReference.reset();
            s.stylingModelAssessment = u"idle"_s;
        }
    });
}

void ImageCreationPageState::clearStylingModelReference()
{
    updateSettings([](ImageScenarioSettings &s) {
        s.stylingModelReference.reset();
        s.stylingModelAssessment = u"idle"_s;
    });
}

void ImageCreationPageState::setStylingLookCount(qint64 count)
{
    updateSettings([count](ImageScenarioSettings &s) {
        // Counts outside the range are pulled to its ends: 0 becomes 1 and 9 becomes 4. The
        // styling batch creates one item per look, so this also bounds the number of its jobs.
        s.stylingLookCount = std::clamp<qint64>(count, 1, 4);
    });
}

void ImageCreationPageState::setParam(const QString &name, const Json &value)
{
    if (!m_open)
        return;
    Json params = m_params;
    params[name.toStdString()] = value;
    m_params = params;
    refreshGenerateState();
}

void ImageCreationPageState::setIconPreviewBackground(const QString &background)
{
    if (!m_open || m_iconPreviewBackground == background)
        return;
    m_iconPreviewBackground = background;
    refreshGenerateState();
}

void ImageCreationPageState::setIconExportChooser(IconExportChooser chooser)
{
    m_iconExportChooser = std::move(chooser);
}

void ImageCreationPageState::setShareSheet(ImageShareSheet *sheet)
{
    m_shareSheet = sheet;
}

QCoro::Task<> ImageCreationPageState::openIconExport(QString storageKey)
{
    if (!m_open || storageKey.isEmpty())
        co_return;
    // The page can be destroyed while the coroutine is suspended, so this pointer must be tested
    // after a wait before any member is touched.
    QPointer<ImageCreationPageState> self(this);
    // The local copy keeps the callable alive across the wait. That matters for the fallback
    // below: it is a coroutine lambda, and its captures live in the closure object, not in the
    // coroutine frame.
    IconExportChooser chooser = m_iconExportChooser;
    if (!chooser) {
        QPointer<QWidget> context = m_dialogContext;
        chooser = [context]() -> QCoro::Task<std::optional<IconExportSelection>> {
            if (!context)
                co_return std::nullopt;
            QCoro::Task<std::optional<IconExportSelection>> sheet =
                ImageIconExportSheet::choose(context);
            co_return co_await std::move(sheet);
        };
    }
    QCoro::Task<std::optional<IconExportSelection>> choosing = chooser();
    const std::optional<IconExportSelection> selection = co_await std::move(choosing);
    // An empty selection ends the export without an error. The pointer test has to come before the
    // access to m_open.
    if (!selection || !self || !self->m_open)
        co_return;
    ImageService &images = m_images;
    try {
        const QString format = selection->format;
        const Json size = selection->sizeValue();
        QCoro::Task<ImageExportFile> exporting = images.exportIcon(format, size, storageKey);
        const ImageExportFile file = co_await std::move(exporting);
        if (!self || !self->m_open)
            co_return;
        ImageShareSheet *sheet = m_shareSheet ? m_shareSheet : &m_defaultShareSheet;
        QWidget *context = m_dialogContext;
        ImageShareSheet::File shared;
        shared.bytes = file.bytes;
        // The name comes from the server's headers and becomes a path on this desktop.
        shared.fileName = safeExportFileName(file.fileName, format);
        shared.contentType = file.contentType;
        shared.title = shared.fileName;
        // The anchor is the dialog's rectangle in global screen coordinates; without a dialog it
        // keeps its default.
        if (context)
            shared.anchor = QRect(context->mapToGlobal(QPoint(0, 0)), context->size());
        QCoro::Task<> sharing = sheet->share(context, shared);
        co_await std::move(sharing);
    } catch (...) {
        // A failure that arrives after the page has closed or gone is dropped, since there is
        // nowhere left to show it.
        if (!self || !self->m_open)
            co_return;
        m_error = friendlyError(std::current_exception());
        refreshGenerateState();
    }
}
