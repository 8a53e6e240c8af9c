# Turns files into C++ byte arrays, so the program reads nothing from disk at run time.
# Called as: cmake -DOUT=file.cpp -DINPUTS="a|b|c" -P embed.cmake
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(body "")
set(table "")
set(index 0)
foreach(input IN LISTS INPUTS)
  get_filename_component(name "${input}" NAME)
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  string(APPEND body "static const unsigned char file${index}[] = {\n${bytes}\n};\n")
  string(APPEND table "    {\"${name}\", file${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from the files in resources/ at build time.\n#include \"resources/embedded.h\"\n#include <cstring>\n\n${body}
static const EmbeddedFile files[] = {\n${table}};\n
const EmbeddedFile* FindEmbeddedFile(const char* name)
{
    for (const EmbeddedFile& f : files)
        if (std::strcmp(f.name, name) == 0)
            return &f;
    return nullptr;
}
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
