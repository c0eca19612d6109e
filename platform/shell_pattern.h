// Shell patterns over names, as --exclude takes them: one matcher for every
// platform, so that a pattern leaves out the same names on each.
#pragma once

#include <string_view>

// Whether the whole name matches the pattern: '*' any run of bytes, '?' one
// byte, "[...]" one byte of a set (ranges "a-z", "!" or "^" first for the
// bytes outside it, "]" first for itself), '\' takes the next byte as it
// is; anything else matches itself. ignoreCase: ASCII letters match either
// case. A '[' without its closing ']' matches itself.
bool MatchesShellPattern(std::string_view name, std::string_view pattern, bool ignoreCase = false);
