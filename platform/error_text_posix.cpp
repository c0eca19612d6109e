/*
 * Copies strerror's text into a string the caller owns.
 */
#include <cstring>

#include "platform/error_text.h"

std::string SystemErrorUtf8(uint32_t error) { return std::strerror(static_cast<int>(error)); }
