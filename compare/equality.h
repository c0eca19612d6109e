// When two lines count as equal, and the form in which a line is shown.
// Both read Options.CompressWhite and Options.Mask at every call.
#pragma once

#include <cstdint>
#include <string>

// Removes leading and trailing blanks (20h) and reduces inner runs to one.
void CompressBlanks(std::string& text);

// True when the two lines (counted strings from the line store) differ under
// the current options. Lines cut at 255 characters compare by their whole text.
bool LinesDiffer(const uint8_t* x, const uint8_t* y);

// The stored text as the panes show it: compressed and masked as the options
// say, then through DisplayTable. At most 255 bytes.
std::string DisplayForm(const uint8_t* text);
