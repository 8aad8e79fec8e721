/*
 * Joins a relative path to the source or build root, both given as macros; an empty path returns
 * the root without a trailing slash.
 */
#include "test_paths.h"

namespace {

QString below(const char *root, const char *relative)
{
    const QString path = QString::fromUtf8(relative);
    return path.isEmpty() ? QString::fromUtf8(root) : QString::fromUtf8(root) + u'/' + path;
}

} // namespace

namespace TestPaths {

QString source(const char *relative)
{
    return below(KESTRIN_SOURCE_ROOT, relative);
}

QString build(const char *relative)
{
    return below(KESTRIN_BUILD_ROOT, relative);
}

} // namespace TestPaths
