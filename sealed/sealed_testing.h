#pragma once
// Seam for tests only: a fixed salt or a failing generator.

namespace sealed_testing
{
// Replaces the salt generator (RAND_bytes when null); it returns 1 on success like RAND_bytes.
using SaltSource = int (*)(unsigned char* salt, int length);
void SetSaltSource(SaltSource source);
}
