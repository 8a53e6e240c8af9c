#pragma once
#include <cstddef>
#include <string>

// Makes the file at path hold exactly these bytes, or leaves it as it was: the bytes go to a new file beside
// it, reach the disk, and only then take its place. A symbolic link at path is kept and its target replaced.
// A new file is created private to its owner; an existing one keeps its mode and, where possible, its owner.
bool ReplaceFile(const std::string& path, const unsigned char* data, size_t length);
