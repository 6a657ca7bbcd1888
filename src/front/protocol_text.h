// Text echoed back to an interface: what it sent may hold any bytes, a protocol line may not.
#pragma once

#include <cstddef>

// Copies `text` into out (at most size - 1 bytes and the terminator), each byte that is not part of
// a well-formed UTF-8 character, and each control character, replaced by '?'. A character that
// would not fit whole is left out.
void copy_printable(const char* text, char* out, size_t size);
