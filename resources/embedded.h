#pragma once
#include <cstddef>

// A file of resources/ compiled into the executable.
struct EmbeddedFile
{
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// Looks a file up by its name without directory; null when the build embedded none of that name.
const EmbeddedFile* FindEmbeddedFile(const char* name);
