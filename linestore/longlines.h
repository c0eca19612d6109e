// Whole texts of the lines that were cut at 255 characters when they were
// loaded. The line store keeps only the first 255 characters; equality needs
// the rest, so the whole text is kept aside, keyed by the address of the stored text's first
// character. Such lines are rare, and a line of exactly 255 characters that was not cut has no
// entry here.
#pragma once

#include <cstddef>
#include <cstdint>

// Takes over `data` (a HeapAlloc block of `capacity` bytes holding the whole
// line in its first `length` bytes) as the whole text of the stored text
// whose characters start at `text`;
// with a capacity of 0 the bytes belong to someone else (the list that
// holds the line) and are only pointed to. False, with nothing taken over,
// when memory runs out. Two loads may call it at the same time.
bool KeepWholeLine(const uint8_t* text, uint8_t* data, size_t length, size_t capacity);

// Releases the whole text kept for the stored text, if there is one. Not
// while a load is under way.
void ForgetWholeLine(const uint8_t* text);

// Number of whole texts kept (for tests and leak checks).
size_t WholeLinesKept();
