// The lines a run writes about its files: load failures, refused names, the
// verdict, the key prompt, and errors on standard error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "compare/codepages.h"
#include "driver/options.h"
#include "linestore/result.h"

// The text and a line end.
void WriteLine(std::string_view text);

// The start of a run that loads files: "Please wait..." (from the top-left
// corner when quiet), shown before the first open, which may wait (a FIFO
// without a writer yet, a slow mount); then the code-page files, case
// folding through the first one's table. None, after "Out of memory !",
// when memory ran out.
std::optional<TCodePages> StartLoading(TOptions& options);

// The key prompt, then one key where the prompt can be answered (output is
// the console and keys can be read); no line end.
void PromptForKey();

// With pause set: the key prompt, one key, a line end.
void PauseIfWanted(uint8_t pause);

// After a failed load or comparison: a line end, then "Out of memory !" for
// NoMem or "Can't load file " and the text for LdErr, each followed by an
// empty line and the key prompt when pause is set. Nothing more for Ok.
void ReportLoadError(TResult result, std::string_view text, uint8_t pause);

// A file that cannot be loaded, by its digit, name and the system's number
// for the failure, unless quiet: a character device is refused in its own
// words, the rest as ReportLoadError shows them.
void ReportFileFailure(TResult result, char digit, const std::string& name, uint32_t error,
                       const TOptions& options);

// A line end, then: "name1" and "name2" are <word>identical.
void ReportVerdict(std::string_view name1, std::string_view name2, std::string_view word);

// The text that names a file in a load failure: the digit, a blank and the
// name in double quotes; then, for a failure the system gave a number
// (not 0), a colon, a blank and the system's text for it.
std::string FileLabel(char digit, const std::string& name, uint32_t error);

// A name the command line cannot use, in the form of the load failures: a
// line end, the message and the name in double quotes (an empty name as
// ""), an empty line and the key prompt when wanted. Nothing when quiet.
void ReportRefusal(std::string_view message, const std::string& name, const TOptions& options);

// The same for a refusal that names no file: the message alone.
void ReportRefusal(std::string_view message, const TOptions& options);

// Before the verdict on a file compared with itself: the warning.
void ReportOneFile(bool oneFile);

// A line on standard error, "ltw: " and the text, as command-line tools
// report a bad command line; each control byte of the text shows as '?'.
void WriteError(std::string_view text);
