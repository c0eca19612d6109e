// Unicode's simple case folding of UTF-8 text: each character to the one
// CaseFolding.txt gives it (statuses C and S), one character to one
// character, from the generated table compare/unicode_fold_data.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The character c folds to (c itself when it has no simple folding).
char32_t SimpleCaseFold(char32_t c);

// Folds the UTF-8 text s[0..length) in place and gives its new length. A
// byte that starts no valid sequence stays as it is. A character whose
// folding takes more bytes than it does (U+023A to U+2C65) cannot fold in
// place: the whole folded text then goes into `grown`, and the length given
// is SIZE_MAX.
size_t FoldUtf8(uint8_t* s, size_t length, std::string& grown);
