#pragma once

#include "core/json.h"

#include <QString>

// The book: every episode's script in one text, each introduced by a marker line
// of "=====", the episode word around its number, a full-width colon, its title and "=====".

// Longest episode title and script of the book rules, in UTF-16 code units.
inline constexpr int kTavviTitleLimit = 120;
inline constexpr int kTavviScriptLimit = 40000;

// The synchronised episodes as book text (blocks joined by an empty line, no final line feed).
QString tavviBookText(const Json &document);
// The entries {"number", "title", "script"} of a book text; a text without markers is one
// entry {"number": fallback, "script"}. Throws FormatException with the bilingual texts.
Json tavviParseBook(const QString &text, qint64 fallback, bool allowEmpty = false);
// On a copy, writes the entries into the episodes (missing ones added, none removed; replaced
// scripts recorded first) and makes the last entry's episode current, or with keepAll keeps
// the current one and needs every existing number. Throws FormatException.
Json tavviApplyBook(const Json &document, const Json &entries, bool keepAll = false);
