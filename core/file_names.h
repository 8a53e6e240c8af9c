#pragma once
// File names as the file dialogs of this platform need them (UTF-8).

#include <string>

// The name a save really writes: a name typed without an extension while the sealed-text filter is chosen gets
// ".txts"; a name with an extension, or one saved under another filter, stays as typed.
std::string SavedName(const std::string& typed, bool sealedFilter);

// The filters of the file dialogs in the toolkit's form ("description|pattern|..."), with "*.*" as every file:
// this platform's dialogs would take it literally and hide the names without a dot.
std::string ChooserWildcard(const std::string& wildcard);

// A name (UTF-8) as it may stand inside a line of the program's own text: where it holds a right-to-left
// character or a direction control (a U+202E could turn the rest of a title around), it is isolated between
// U+2068 and U+2069, so that it shows in its own direction and leaves the words around it as they are.
std::string IsolatedName(const std::string& utf8);
