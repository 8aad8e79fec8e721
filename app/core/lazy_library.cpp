/*
 * Loads a shared library on the first resolve() and looks up its symbols. One mutex covers
 * loading, lookup and the loaded state, so threads that ask at the same time take turns.
 */
#include "core/lazy_library.h"

#include "core/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

LazyLibrary::LazyLibrary(const QString &name) : m_library(QDir(directory()).filePath(name))
{
    // Objects of its types may live until the process ends.
    m_library.setLoadHints(QLibrary::PreventUnloadHint);
}

bool LazyLibrary::isLoaded() const
{
    const QMutexLocker locker(&m_mutex);
    return m_library.isLoaded();
}

QString LazyLibrary::directory()
{
    Dl_info info{};
    // dladdr finds the binary that holds this function's own address; a result of 0 means that
    // none matched.
    if (dladdr(reinterpret_cast<const void *>(&LazyLibrary::directory), &info) == 0 ||
        !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

QFunctionPointer LazyLibrary::resolve(const char *symbol)
{
    const QMutexLocker locker(&m_mutex);
    // A failed load leaves the library unloaded, so the next call tries again.
    if (!m_library.isLoaded() && !m_library.load())
        throw AppException(
            u"Could not load %1: %2"_s.arg(m_library.fileName(), m_library.errorString()));
    QFunctionPointer function = m_library.resolve(symbol);
    if (!function)
        throw AppException(
            u"%1 has no %2"_s.arg(m_library.fileName(), QString::fromLatin1(symbol)));
    return function;
}
