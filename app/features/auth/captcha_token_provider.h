#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Obtains a captcha token for a sign-in or sign-up: none when the user gave up, the challenge
// failed or no challenge can be shown.
using CaptchaTokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;
