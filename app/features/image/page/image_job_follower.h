#pragma once

#include "features/image/image_generation_status.h"
#include "features/image/image_texts.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class AppClock;
class CancelToken;
class ImageService;

namespace ImageStudio {

// Follows one generation job to its end: waits the poll interval on the clock, polls, and
// repeats until the job succeeded with images, failed, or the patience ran out (the job goes
// on in the background then).
class ImageJobFollower
{
public:
    static constexpr std::chrono::minutes kPatience{30};

    // All three outlive the follower and every task it hands out.
    ImageJobFollower(ImageService &images, AppClock &clock, std::chrono::milliseconds interval);

    // The succeeded status. Fails with ApiRequestException for a failed job (the server's
    // error, else the fallback text, payload {"error_code"}), a failed poll (at once, not
    // retried), the patience, and with the fallback text once stillCurrent() is false after a
    // wait. A cancelled token ends the wait at once, so nothing more is polled.
    QCoro::Task<ImageGenerationStatus> follow(QString jobId,
                                              std::function<bool()> stillCurrent,
                                              std::shared_ptr<CancelToken> token,
                                              ImageTexts texts) const;

    std::chrono::milliseconds interval() const { return m_interval; }

private:
    ImageService &m_images;
    AppClock &m_clock;
    std::chrono::milliseconds m_interval;
};

} // namespace ImageStudio
