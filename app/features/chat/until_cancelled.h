#pragma once

#include "core/async_wakeup.h"
#include "core/cancel_token.h"

#include <QCoroAsyncGenerator>

#include <exception>
#include <memory>

// The items of source until token is cancelled. The token is tested before each pull and when
// an item arrives; an item that arrives after the cancellation is dropped. A pull that is
// waiting is not abandoned: the token must reach the source's own requests and waits, which
// end it at once (the source is only ever destroyed between items, never while it waits on
// the network). A failure of the source after the cancellation ends the items quietly; before
// it, the failure is passed on.
//
// Items that are ready at once (a body already received) pass from generator to generator
// without suspending, each resumption one call deeper on the stack; every kUntilCancelledYieldEvery
// items the event loop runs once, so a long answer cannot overflow it.
inline constexpr int kUntilCancelledYieldEvery = 64;

template <typename T>
QCoro::AsyncGenerator<T> untilCancelled(QCoro::AsyncGenerator<T> source,
                                        std::shared_ptr<CancelToken> token)
{
    const auto cancelled = [&token] {
        return token && token->isCancelled();
    };
    if (cancelled())
        co_return;
    std::exception_ptr failure;
    try {
        int untilYield = kUntilCancelledYieldEvery;
        auto it = co_await source.begin();
        while (it != source.end()) {
            if (cancelled())
                break;
            T item = std::move(*it);
            co_yield item;
            if (cancelled())
                break;
            if (--untilYield == 0) {
                untilYield = kUntilCancelledYieldEvery;
                AsyncWakeup pause;
                pause.wake();
                co_await pause.wait();
                if (cancelled())
                    break;
            }
            co_await ++it;
        }
    } catch (...) {
        if (!cancelled())
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}
