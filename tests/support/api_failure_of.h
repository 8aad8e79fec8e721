#pragma once

#include "await_task.h"

#include "core/api/api_request_exception.h"

#include <QCoroTask>

#include <stdexcept>

// What task threw, as an ApiRequestException; fails the test when it did not throw one.
template <typename T> ApiRequestException apiFailureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task), 20000);
    } catch (const ApiRequestException &error) {
        return error;
    }
    throw std::runtime_error("the call did not fail with an ApiRequestException");
}
