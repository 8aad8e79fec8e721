#pragma once

#include <QString>

// Whether text names an absolute editor draft folder: after trimming, with backslashes read as
// "/" and trailing "/" removed, it starts at "/" or a drive letter, climbs no ".." segment and
// holds no NUL, CR or LF. Only a check: the text as typed is what gets sent.
bool tavviValidDraftRoot(const QString &text);
