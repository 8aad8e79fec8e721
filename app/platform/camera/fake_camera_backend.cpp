/*
 * Holds the settings and the records shared by the fake cameras. Each controller made here keeps a
 * reference to this backend, reads its behaviour when an operation runs and writes its counts and
 * held wakeups back, so the backend must outlive its controllers. While holdInitialize is set,
 * initialize() parks a wakeup in m_held until releaseInitialize() wakes it.
 */
#include "platform/camera/fake_camera_backend.h"

#include "platform/camera/camera_exception.h"
#include "platform/camera/fake_camera_controller.h"

#include "core/async_wakeup.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

void FakeCameraBackend::throwIfSet(const std::optional<QString> &code)
{
    // Tests whether a code is present, not its text: an empty code still throws.
    if (code)
        throw CameraException(*code, QStringLiteral("The fake camera failed with ") + *code);
}

QImage FakeCameraBackend::previewScene()
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(0x2b, 0x3a, 0x42));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xd9, 0x8c, 0x3f));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(230, 150, 180, 200), 24, 24);
    painter.setBrush(QColor(0xf2, 0xe6, 0xd0));
    painter.drawEllipse(QRectF(270, 110, 100, 60));
    return image;
}

FakeCameraBackend::FakeCameraBackend() : FakeCameraBackend(Behaviour{})
{}

FakeCameraBackend::FakeCameraBackend(Behaviour behaviour) : m_behaviour(std::move(behaviour))
{}

FakeCameraBackend::~FakeCameraBackend() = default;

QCoro::Task<QList<CameraDescription>> FakeCameraBackend::availableCameras()
{
    // Counted before the error check, so a failed listing counts too.
    ++m_listings;
    throwIfSet(m_behaviour.listError);
    // A copy: co_return may move from what it is given.
    const QList<CameraDescription> cameras = m_behaviour.cameras;
    co_return cameras;
}

std::unique_ptr<CameraController> FakeCameraBackend::createController(
    const CameraDescription &camera, CameraResolutionPreset preset, bool enableAudio)
{
    m_createdIds.append(camera.id);
    m_createdWithAudio.append(enableAudio);
    m_createdPresets.append(preset);
    auto controller = std::make_unique<FakeCameraController>(*this, camera.id);
    // The caller owns the controller; the list keeps only a QPointer, which turns null on
    // deletion.
    m_controllers.append(controller.get());
    return controller;
}

void FakeCameraBackend::releaseInitialize()
{
    m_behaviour.holdInitialize = false;
    // Moved out first, so an initialisation resumed here may touch m_held without disturbing the
    // loop.
    const std::vector<std::shared_ptr<AsyncWakeup>> held = std::exchange(m_held, {});
    for (const std::shared_ptr<AsyncWakeup> &wakeup : held)
        wakeup->wake();
}

int FakeCameraBackend::openControllers() const
{
    int open = 0;
    for (const QPointer<FakeCameraController> &controller : m_controllers) {
        // With three made, one deleted and one disposed, the result is 1.
        if (controller && !controller->isDisposed())
            ++open;
    }
    return open;
}

QByteArray FakeCameraBackend::fixedJpeg()
{
    // Encoded on the first call; later calls return the same bytes.
    static const QByteArray bytes = [] {
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        writer.write(previewScene());
        return encoded;
    }();
    return bytes;
}
