/*
 * Forwards camera calls to a second backend, which a function looked up in the kestrin_camera
 * library creates on demand. Both entry points go through loaded(), the one place that touches the
 * library. When loading throws an AppException, listing yields an empty list and createController
 * yields null, so callers must check the controller they get.
 */
#include "platform/camera/camera_backend.h"

#include "core/app_exception.h"
#include "core/lazy_library.h"

namespace {

// Loads the Qt Multimedia library at the first listing; the scanner is the only user.
class SystemCameraBackend : public CameraBackend
{
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override
    {
        CameraBackend *backend = loaded();
        if (!backend)
            co_return QList<CameraDescription>();
        QCoro::Task<QList<CameraDescription>> listing = backend->availableCameras();
        co_return co_await std::move(listing);
    }

    std::unique_ptr<CameraController> createController(const CameraDescription &camera,
                                                       CameraResolutionPreset preset,
                                                       bool enableAudio) override
    {
        CameraBackend *backend = loaded();
        if (!backend)
            return nullptr;
        return backend->createController(camera, preset, enableAudio);
    }

private:
    CameraBackend *loaded()
    {
        // A failed load is remembered in m_failed, so later calls return null at once instead of
        // searching for the library again.
        if (!m_backend && !m_failed) {
            try {
                // Static, so the library object is not tied to the life of one backend: m_backend
                // runs code that comes from it.
                static LazyLibrary library(QStringLiteral("kestrin_camera"));
                using Create = CameraBackend *();
                m_backend.reset(library.function<Create>("kestrinCreateCameraBackend")());
            } catch (const AppException &) {
                m_failed = true;
            }
        }
        return m_backend.get();
    }

    std::unique_ptr<CameraBackend> m_backend;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<CameraBackend> CameraBackend::createSystem()
{
    return std::make_unique<SystemCameraBackend>();
}
