#pragma once
// Sealed files on disk: read from an open file, written whole or not at all.

#include "core/secret.h"
#include "replace/held_folder.h"
#include "replace/replace_file.h"
#include "sealed/armour.h"
#include "sealed/sealed.h"

#include <functional>
#include <string>

// The bytes of the file open at fd, from where it stands, as UnsealText reads them.
ByteSource FromFile(int fd);

// Hands out a text piece by piece (UTF-8): each call hands over the next piece and returns true, or returns false
// at the end. The taker owns each piece and wipes it when done with it.
using TextPieces = std::function<bool(TextPiece& piece)>;

// How a file is sealed, which every save of a document keeps: the key's derivation, and whether its bytes are
// armoured as base64 text (and how).
struct FileForm
{
    KeyForm key = KeyForm::kMd5;
    Armour armour;
    FileForm() = default;
    FileForm(KeyForm k, const Armour& a = {}) : key(k), armour(a) {}
};

// True when the file of folder (held since it was chosen) now holds the text sealed under password, in form. The
// old file is replaced only once every new byte is on disk; on failure it keeps its old content and failure (if
// given) says where it failed. written: as ReplaceFile.
bool WriteSealedText(const HeldFolder& folder, const TextPieces& text, const Secret& password,
                     FileIdentity* written = nullptr, WriteFailure* failure = nullptr, const FileForm& form = {});

