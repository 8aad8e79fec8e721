#pragma once

#include "core/app_exception.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// A failed read or write of the secure store (a locked collection, a refused prompt, an
// error of the secret service).
class SecureStoreException : public AppException
{
public:
    using AppException::AppException;
};

// Secrets kept by the system's secret service, one text per key. Nothing is ever written in
// the clear.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    // None when no item has the key. Throws SecureStoreException.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a missing item succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};
