/*
 * Runs the cache operations as coroutines and keeps their outcome in a few flags and a size, which
 * subtitle() turns into text. load and clear follow one pattern: raise the counter, set the flags,
 * emit changed, await the work, store the result and emit changed again. The object can be deleted
 * while they are suspended, so after the await they go through a QPointer and not through this.
 */
#include "shell/settings_cache_state.h"

#include "core/strings/app_strings.h"
#include "shell/shell_texts.h"

#include <QPointer>

#include <exception>
#include <vector>

using namespace Qt::StringLiterals;

SettingsCacheState::SettingsCacheState(SettingsCacheAccess access, QObject *parent)
    : QObject(parent), m_access(std::move(access))
{}

QString SettingsCacheState::formatCacheSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_s;
    static const char *const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Stops at the last unit, so the index stays inside kUnits and larger values just grow in TB.
    // 1572864 bytes start as 1536.0 KB and become 1.5 MB after one step.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    const QString number = QString::number(value, 'f', value < 10 ? 1 : 0);
    return number + u' ' + QLatin1StringView(kUnits[unit]);
}

QString SettingsCacheState::subtitle(const AppStrings &strings) const
{
    // Clearing is tested first because both flags can be set when a load starts during a clearing.
    if (m_clearing)
        return ShellTexts(strings).clearingCacheLabel();
    if (m_loading)
        return ShellTexts(strings).calculatingCacheUsage();
    // After a failure m_size may still hold an older figure, which is not shown.
    if (!m_failed && m_size)
        return strings.imageAndThumbnailCacheUsage(formatCacheSize(*m_size));
    return ShellTexts(strings).cacheUsageUnavailable();
}

// Every operation starts before the first is awaited, and every one is awaited before a
// failure is passed on, so none runs on unobserved.
QCoro::Task<qint64> SettingsCacheState::totalSize()
{
    // m_access is read just while the operations start; from the first await on, the coroutine
    // works with its locals.
    std::vector<QCoro::Task<qint64>> running;
    for (const SettingsCacheAccess::SizeOperation &size : m_access.sizes)
        running.push_back(size());
    qint64 total = 0;
    std::exception_ptr failure;
    for (QCoro::Task<qint64> &task : running) {
        try {
            const qint64 bytes = co_await std::move(task);
            total += bytes;
        } catch (...) {
            // The first failure is the one passed on; later ones are dropped.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return total;
}

// A failing cache does not stop the others, so some may already be empty when this throws.
QCoro::Task<> SettingsCacheState::clearAll()
{
    std::vector<QCoro::Task<>> running;
    for (const SettingsCacheAccess::ClearOperation &clear : m_access.clears)
        running.push_back(clear());
    std::exception_ptr failure;
    for (QCoro::Task<> &task : running) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SettingsCacheState::load()
{
    QPointer<SettingsCacheState> self(this);
    const int request = ++m_counter;
    m_loading = true;
    m_failed = false;
    Q_EMIT changed();
    bool ok = true;
    qint64 total = 0;
    try {
        QCoro::Task<qint64> pending = totalSize();
        total = co_await std::move(pending);
    } catch (...) {
        ok = false;
    }
    // If this load took number 1 and a clearing then took 2, the late result is dropped and the
    // flags are left to the newer request.
    if (!self || self->m_counter != request)
        co_return;
    self->m_loading = false;
    if (ok)
        self->m_size = total;
    else
        self->m_failed = true;
    Q_EMIT self->changed();
}

QCoro::Task<bool> SettingsCacheState::clear()
{
    QPointer<SettingsCacheState> self(this);
    ++m_counter;
    m_clearing = true;
    // A load overtaken by this clearing returns without touching the flags, so its loading flag
    // has to be lowered here.
    m_loading = false;
    m_failed = false;
    Q_EMIT changed();
    bool ok = true;
    try {
        QCoro::Task<> pending = clearAll();
        co_await std::move(pending);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return false;
    self->m_clearing = false;
    if (ok)
        self->m_size = 0;
    else
        self->m_failed = true;
    Q_EMIT self->changed();
    co_return ok;
}
