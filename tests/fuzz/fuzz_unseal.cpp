// Input: one byte b, then (b & 0x3f) bytes of password, then the rest.
// b & 0x80 clear: the rest is a sealed file to unseal and decode.
// b & 0x80 set: the rest is plain bytes, sealed and unsealed again (must round-trip), then decoded, so the
// decoder sees arbitrary text and not only what survives the padding check.
#include "sealed/sealed.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void CheckDecoded(const unsigned char* bytes, size_t size)
{
    wxString text = "untouched";
    if (DecodeText(bytes, size, text))
    {
        // What is accepted is exact UTF-8 without NUL: it must encode back to the same bytes.
        wxScopedCharBuffer back = text.utf8_str();
        if (back.length() != size || memcmp(back.data(), bytes, size) != 0)
            abort();
    }
    else if (text != "untouched")
    {
        abort();
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    size_t pwLength = data[0] & 0x3f;
    bool roundTrip = (data[0] & 0x80) != 0;
    if (size < 1 + pwLength)
        return 0;
    const unsigned char* password = data + 1;
    const unsigned char* rest = data + 1 + pwLength;
    int restLength = static_cast<int>(size - 1 - pwLength);

    SealedBuffer out{nullptr, 0};
    if (roundTrip)
    {
        SealedBuffer sealed{nullptr, 0};
        if (Seal(rest, restLength, password, static_cast<int>(pwLength), &sealed) != 0)
            abort();
        if (sealed.size != 16 + 16 * (restLength / 16 + 1))
            abort();
        if (Unseal(sealed.data, sealed.size, password, static_cast<int>(pwLength), &out) != 0)
            abort();
        if (out.size != restLength || memcmp(out.data, rest, static_cast<size_t>(restLength)) != 0)
            abort();
        free(sealed.data);
    }
    else if (Unseal(rest, restLength, password, static_cast<int>(pwLength), &out) != 0)
    {
        if (out.data != nullptr || out.size != 0)
            abort();
        return 0;
    }
    CheckDecoded(out.data, static_cast<size_t>(out.size));
    free(out.data);
    return 0;
}
