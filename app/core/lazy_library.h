#pragma once

#include <QLibrary>
#include <QMutex>
#include <QString>

// One of the program's own libraries, loaded the first time one of its functions is asked
// for, from the folder kestrin_app was loaded from. What such a library links (the web
// engine, multimedia, the speech decoder) is then mapped only in runs that use it.
class LazyLibrary
{
public:
    // The name without prefix or suffix: "kestrin_video" is libkestrin_video.so here.
    explicit LazyLibrary(const QString &name);

    // An exported function, the library loaded first. Throws AppException when the library
    // or the function cannot be found. Safe from any thread.
    template <typename Function> Function *function(const char *symbol)
    {
        return reinterpret_cast<Function *>(resolve(symbol));
    }

    bool isLoaded() const;

    // The folder of kestrin_app, where the program's libraries are.
    static QString directory();

private:
    QFunctionPointer resolve(const char *symbol);

    mutable QMutex m_mutex;
    QLibrary m_library;
};
