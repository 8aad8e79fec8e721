#pragma once

#include <QString>

// Folders of the checkout and of its build, for tests and tools that read fixtures or run
// what the build made. Compile lines carry such paths relative to these roots, and only
// test_paths.cpp knows the roots: an absolute path in a compile line would keep every clone
// in another folder from reusing the compiler cache.
namespace TestPaths {

// `relative` below the checkout's root; empty names the root itself.
QString source(const char *relative = "");
// `relative` below the build folder; empty names the folder itself.
QString build(const char *relative = "");

} // namespace TestPaths
