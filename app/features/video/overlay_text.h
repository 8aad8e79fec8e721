#pragma once

#include <QString>
#include <QStringList>

// The text rules of the advertising layer. Lengths count UTF-16 code units; white space is
// JavaScript's.
namespace VideoStudio::OverlayText {

constexpr int kMaxLines = 4;

// Every run of white space as one blank, trimmed.
QString collapse(const QString &text);
// CR LF and lone CR as LF, each line collapsed, empty lines dropped, joined with LF.
QString normalize(const QString &text);
// At most limit units (zhLimit for a "zh" language code), trimmed; a cut never splits a
// surrogate pair.
QString shorten(const QString &text, int limit, const QString &languageCode, int zhLimit);
// The subtitle lines as every operation takes them: normalised, non-empty, at most four.
QStringList subtitleLines(const QStringList &lines);
// The lines of a script: split at runs of CR and LF, collapsed, non-empty, at most four.
QStringList scriptLines(const QString &script);
bool isChinese(const QString &languageCode);

} // namespace VideoStudio::OverlayText
