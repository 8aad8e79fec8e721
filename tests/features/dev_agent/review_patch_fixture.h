#pragma once

#include <QByteArray>

// A one-file proposal's patch as the review tests show it: seven lines, the sixth empty, and
// the trailing line feed that gives an eighth, empty one.
namespace ReviewPatchFixture {

inline const QByteArray kPatch = "diff --git a/app.cpp b/app.cpp\n"
                                 "--- a/app.cpp\n"
                                 "+++ b/app.cpp\n"
                                 "@@ -1,2 +1,3 @@\n"
                                 " int main()\n"
                                 "\n"
                                 "+{ return 0; }\n";

} // namespace ReviewPatchFixture
