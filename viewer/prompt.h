// The one-line prompt on the screen's bottom row: "/" and "?" ask for a text
// to search for, ":" for a line number of the first file. It edits what is
// typed (Backspace takes the last character back), ESC closes it and only
// it, ENTER closes it and acts. The bottom row also shows the message of a
// search that found nothing, until the next key.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "viewer/session.h"

// Opens the prompt (empty) for a search or a line number.
void OpenPrompt(TViewer& viewer, TPromptKind kind);

// Acts on one key while the prompt is open; text is what the key typed
// (UTF-8), or empty to take its character through code page 866.
void ActOnPromptKey(TViewer& viewer, TKeyCode key, std::string_view text);

// F3 and Shift+F3: the last search again, downwards or upwards; with no
// search yet, the prompt opens for one.
void RepeatSearch(TViewer& viewer, bool forward);

// Draws the open prompt, or the message, on the bottom row; nothing when
// neither is due.
void DrawBottomRow(const TViewer& viewer);

// UTF-8 text as the prompt shows it: each character as its code page 866
// byte, '?' for one that has none and for each byte that is no valid UTF-8.
std::string ShownText(std::string_view text);
