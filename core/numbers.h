#pragma once
// Reading numbers that people type. A Japanese input method commits digits, signs and blanks in their
// full-width forms (２, ＋, the ideographic space); they count as the characters they show.

#include <optional>
#include <string>

// The UTF-8 text with full-width digits, plus and minus signs and ideographic spaces turned into ASCII.
std::string AsciiDigits(const std::string& utf8);

// A whole base-10 number and nothing else: an optional sign and digits, within the range of a long.
std::optional<long> WholeNumber(const std::string& ascii);

// Reads a whole text as a base-10 number: an optional sign and digits, with blanks on either side or none. False
// for anything else, an empty text, or a number a long cannot hold.
bool ReadLong(const std::string& utf8, long& value);

// A size as file managers show it: decimal megabytes with one decimal place, "95.4 MB".
std::string Megabytes(long long bytes);
