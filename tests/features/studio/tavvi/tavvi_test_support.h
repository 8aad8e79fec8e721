#pragma once

#include "features/studio/shared/tavvi/tavvi_clock.h"
#include "features/studio/shared/tavvi/tavvi_document.h"

#include "core/app_exception.h"
#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace TavviTestSupport {

inline Json j(const QByteArray &text)
{
    const std::optional<Json> parsed = parseJson(text);
    if (!parsed)
        qFatal("bad test JSON: %s", text.constData());
    return *parsed;
}

inline QByteArray text(const Json &value)
{
    return toJsonBytes(value);
}

// 2026-01-01T00:00:00.123Z.
inline constexpr qint64 kFixedMoment = 1767225600123000;

// A fixed clock and the id sequence ...-000000000001, ...-000000000002 while it lives.
class FixedSources
{
public:
    explicit FixedSources(qint64 moment = kFixedMoment)
    {
        setTavviClock([moment] { return moment; });
        auto counter = std::make_shared<int>(0);
        setTavviRandomSource([counter] {
            std::array<quint8, 16> bytes{};
            bytes[15] = quint8(++*counter);
            return bytes;
        });
    }
    ~FixedSources()
    {
        setTavviClock({});
        setTavviRandomSource({});
    }
};

// The n-th id of the fixed sequence.
inline QByteArray fixedId(int n)
{
    return "00000000-0000-4000-8000-0000000000" + QByteArray::number(n, 16).rightJustified(2, '0');
}

// The JSON text of what run gives, or "!" and its failure's message; the input's text must
// not change either way.
inline QByteArray outcome(const Json &input, const std::function<Json(const Json &)> &run)
{
    const QByteArray before = text(input);
    QByteArray result;
    try {
        result = text(run(input));
    } catch (const AppException &failure) {
        result = "!" + failure.message().toUtf8();
    }
    return text(input) == before ? result : "input changed: " + text(input);
}

} // namespace TavviTestSupport
