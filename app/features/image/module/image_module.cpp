/*
 * Builds the services of the image area and registers the area with a factory for its page. Each
 * call of the factory wires a new ImageCreationPage to the shared services through callbacks. The
 * factory keeps this module and pointers into AppServices, so both must outlive the registered
 * area and its pages.
 */
#include "features/image/module/image_module.h"

#include "features/image/image_service.h"
#include "features/image/image_texts.h"
#include "features/image/page/image_creation_page.h"
#include "features/image/pick_reference_image.h"

#include "core/app_services.h"
#include "core/reporting/content_report_service.h"
#include "core/strings/app_strings.h"
#include "platform/navigation/app_router.h"
#include "platform/photo_library.h"
#include "platform/photo_library_image_writer.h"

#include <QPointer>

using namespace Qt::StringLiterals;

ImageModule::ImageModule(AppServices &services, AppAreaRegistry &registry)
    : m_images(std::make_unique<ImageService>(services.api, services.imageCache))
    , m_reports(std::make_unique<ContentReportService>(services.api))
    , m_photoLibrary(std::make_unique<PhotoLibrary>())
{
    AppArea area;
    area.id = u"image"_s;
    // A function rather than a fixed text, so the title can be asked for again with other strings.
    area.title = [](const AppStrings &strings) {
        return ImageTexts(strings).generateImagesLabel();
    };
    area.page = [this,
                 session = &services.session,
                 preferences = &services.preferences,
                 clock = &services.clock](const AppAreaContext &) -> QWidget * {
        // The callbacks need the page before it exists, so they share this holder, which is filled
        // after construction. The QPointer does not own the page: it turns null when the page is
        // destroyed, and no ownership cycle arises.
        auto self = std::make_shared<QPointer<ImageCreationPage>>();
        ContentReportService *reports = m_reports.get();
        const PhotoLibrary *library = m_photoLibrary.get();
        ImageCreationPageState::Inputs inputs{
            .session = *session,
            .images = *m_images,
            .preferences = *preferences,
            .loadHiddenKeys = [reports] { return reports->loadHiddenKeys(); },
            .pickReference =
                [self]() -> QCoro::Task<std::optional<ImageStudio::PickedReferenceImage>> {
                // Looked up when the user picks, since the holder is still null while the inputs
                // are built.
                const QPointer<ImageCreationPage> page = *self;
                // Read no further than the size check needs.
                QCoro::Task<std::optional<ImageStudio::PickedReferenceImage>> picking =
                    ImageStudio::pickReferenceImage(
                        page, {}, ImageCreationPageState::kMaxReferenceBytes);
                co_return co_await std::move(picking);
            },
            .writeToPhotoLibrary =
                [library](QByteArray bytes, QString name) {
                    return writeImageToPhotoLibrary(*library, name, bytes);
                },
            .pollInterval = std::chrono::milliseconds(3000),
            .clock = clock,
            .randomBytes = {},
        };
        auto *page = new ImageCreationPage(std::move(inputs), [self] {
            const QPointer<ImageCreationPage> &from = *self;
            // The login request may arrive when the page is already gone, and then nothing is
            // opened.
            if (!from)
                return;
            if (AppRouter *router = AppRouter::of(from))
                router->open(u"login"_s, {}, from);
        });
        *self = page;
        return page;
    };
    area.railDestination = DesktopRailDestination::image;
    area.rail = AppArea::Rail{.key = u"image"_s, .glyph = ShellGlyphs::Glyph::image, .order = 10};
    registry.add(std::move(area));
}

// Defined here because the header only forward-declares the services, and unique_ptr needs the
// complete types to delete them.
ImageModule::~ImageModule() = default;
