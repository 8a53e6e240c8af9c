#pragma once
// Texts and sealed files as the tests and the benchmarks make and read them, through the program's own readers.

#include "core/secret.h"
#include "sealed/sealed_file.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

// A text in one piece, handed out once, borrowed: the caller keeps it alive.
inline TextPieces OnePiece(const char* data, size_t size)
{
    return [data, size, given = false](TextPiece& piece) mutable {
        if (given)
            return false;
        given = true;
        piece = TextPiece::Borrowed(data, size);
        return true;
    };
}

// What source hands out, unsealed under password in one key form: the program's reader, given the key made from
// the file's header as the program makes it. A source that fails, or a header that is not a sealed file's, ends
// as the reader would end.
inline UnsealResult UnsealWithPassword(const ByteSource& source, const unsigned char* password, int passwordLength,
                                       const TextSink& take, KeyForm form = KeyForm::kMd5)
{
    unsigned char header[kHeaderLength];
    size_t got = 0;
    while (got < sizeof header)
    {
        size_t now = 0;
        if (!source(header + got, sizeof header - got, now))
            return UnsealResult::kReadFailed;
        if (now == 0)
            break;
        got += now;
    }
    FileKey key;
    if (got < sizeof header || !HasMagic(header))
        return UnsealResult::kNotSealed;
    if (!key.Derive(header, password, passwordLength, form))
        return UnsealResult::kReadFailed;
    // The reader reads the header again: it is handed back first, then the rest of the source.
    size_t replayed = 0;
    ByteSource again = [&](unsigned char* buffer, size_t room, size_t& n) {
        if (replayed < sizeof header)
        {
            n = std::min(room, sizeof header - replayed);
            memcpy(buffer, header + replayed, n);
            replayed += n;
            return true;
        }
        return source(buffer, room, n);
    };
    return UnsealText(again, key, take);
}

// The file open at fd, from where it stands, unsealed under password.
inline UnsealResult ReadWithPassword(int fd, const Secret& password, const TextSink& take,
                                     KeyForm form = KeyForm::kMd5)
{
    return UnsealWithPassword(FromFile(fd), password.data(), static_cast<int>(password.size()), take, form);
}
