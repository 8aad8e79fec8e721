#pragma once

#include "core/lazy_library.h"

#include <QString>

class QWidget;

// Web views come from libraries of their own (libkestrin_web_view, or one that links it),
// loaded the first time a view is made: runs that never show one never map the web engine or
// a GL driver. Each library exports, unmangled, one Create function per kind of view.
template <typename View> class WebViewLoader
{
public:
    using Create = View *(const QString &returnScheme, QWidget *parent);

    WebViewLoader(const QString &library, const char *symbol) : m_library(library), m_symbol(symbol)
    {}

    // Throws AppException when the library or its function cannot be found.
    View *create(const QString &returnScheme, QWidget *parent)
    {
        return m_library.function<Create>(m_symbol)(returnScheme, parent);
    }

private:
    LazyLibrary m_library;
    const char *m_symbol = nullptr;
};
