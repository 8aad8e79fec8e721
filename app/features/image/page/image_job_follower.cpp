/*
 * Each turn of the loop is one pause on the clock and then one poll, so a call to follow() never
 * has two requests under way, and the first goes out a full interval after the start. The only
 * normal return is a succeeded status with results. Every other way out is an exception, and a
 * break ends in the last throw.
 */
#include "features/image/page/image_job_follower.h"

#include "features/image/image_service.h"

#include "core/api/api_request_exception.h"
#include "core/app_clock.h"
#include "core/cancel_token.h"

namespace ImageStudio {

ImageJobFollower::ImageJobFollower(ImageService &images,
                                   AppClock &clock,
                                   std::chrono::milliseconds interval)
    : m_images(images), m_clock(clock), m_interval(interval)
{}

QCoro::Task<ImageGenerationStatus> ImageJobFollower::follow(QString jobId,
                                                            std::function<bool()> stillCurrent,
                                                            std::shared_ptr<CancelToken> token,
                                                            ImageTexts texts) const
{
    // The follower may be a member of a state that goes during a wait: keep what the loop
    // needs in locals (the service and the clock outlive every state).
    ImageService &images = m_images;
    AppClock &clock = m_clock;
    const std::chrono::milliseconds interval = m_interval;
    const AppClock::TimePoint started = clock.monotonicNow();
    const QString fallback = texts.generationFailedMessage();
    while (stillCurrent()) {
        QCoro::Task<> pause = clock.wait(interval, token);
        co_await std::move(pause);
        // Asked again after the pause, since the caller may have moved on or cancelled meanwhile;
        // this spares a useless request.
        if (!stillCurrent() || token->isCancelled())
            break;
        QCoro::Task<ImageGenerationStatus> poll = images.loadGeneration(jobId);
        const ImageGenerationStatus status = co_await std::move(poll);
        // A success without results is not an end: the loop polls on until images come or the
        // patience runs out.
        if (status.status == u"succeeded" && !status.results.isEmpty())
            co_return status;
        if (status.status == u"failed") {
            const Json payload = {
                {"error_code", status.errorCode ? Json(*status.errorCode) : Json(nullptr)}};
            throw ApiRequestException(status.error && !status.error->isEmpty() ? *status.error
                                                                               : fallback,
                                      std::nullopt,
                                      payload);
        }
        // Checked after the poll, so a success that arrives late is still returned. Exactly 30
        // minutes still allows another turn.
        if (clock.monotonicNow() - started > kPatience)
            throw ApiRequestException(texts.stillGeneratingMessage());
    }
    throw ApiRequestException(fallback);
}

} // namespace ImageStudio
