#pragma once

#include "shell/settings_cache_access.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class AppStrings;

// The cache figures of the settings: the last known total size of every cache, whether a
// size computation or a clearing runs, and whether the last one failed. Each computation and
// each clearing takes a new request number; a computation's result counts only while its
// number is still the newest, so a clearing drops a computation that is still running.
class SettingsCacheState : public QObject
{
    Q_OBJECT

public:
    explicit SettingsCacheState(SettingsCacheAccess access, QObject *parent = nullptr);

    // "500 B", "1.5 KB", "10 KB", "1.0 MB": one decimal below 10, none from 10 up.
    static QString formatCacheSize(qint64 bytes);

    // Sizes every cache at the same time and adds them up.
    QCoro::Task<> load();
    // Clears every cache at the same time; true when all of them were cleared. Afterwards the
    // size is 0 and is not computed again.
    QCoro::Task<bool> clear();

    const std::optional<qint64> &size() const { return m_size; }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    bool isClearing() const { return m_clearing; }
    int requestCounter() const { return m_counter; }
    // The row's subtitle: never a size while loading or clearing.
    QString subtitle(const AppStrings &strings) const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<qint64> totalSize();
    QCoro::Task<> clearAll();

    SettingsCacheAccess m_access;
    std::optional<qint64> m_size;
    bool m_loading = true;
    bool m_failed = false;
    bool m_clearing = false;
    int m_counter = 0;
};
