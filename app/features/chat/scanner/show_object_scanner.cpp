/*
 * Pushes a new scanner page onto the root navigator of context and waits for that push to finish;
 * a null context counts as having no navigator.
 */
#include "features/chat/scanner/show_object_scanner.h"

#include "features/chat/scanner/object_scanner_page.h"

#include "platform/navigation/app_navigator.h"

#include "core/app_exception.h"

QCoro::Task<> showObjectScanner(QWidget *context,
                                CameraBackend &backend,
                                ObjectScannerState::RecognizeObject recognizeObject)
{
    AppNavigator *navigator = context ? AppNavigator::rootOf(context) : nullptr;
    if (!navigator)
        throw AppException(QStringLiteral("No navigator can show the object scanner."));
    // Created only after the navigator check, so the exception above leaves no page behind.
    auto *page =
        new ObjectScannerPage(backend, std::move(recognizeObject), AppLifecycle::instance());
    QCoro::Task<AppNavigator::Result> pushed =
        navigator->push(AppRoute::page(page, QStringLiteral("object-scanner")));
    co_await std::move(pushed);
}
