/*
 * Holds the table that ties each switch to a handler, and applies clusters of single letters
 * through it. ApplyLetters turns each character into a table index, has CountUse record the use,
 * then calls the entry's handler, which writes straight into the shared TOptions. The returned
 * TCommandLine steers the parse: Names goes on, and another value stops it at once. Nothing is
 * rolled back on a stop, so what earlier switches set remains in the options.
 */
#include "driver/switches.h"

namespace {

// Sets a flag and goes on: what most switches do.
TCommandLine Set(uint8_t& field, uint8_t value) {
  field = value;
  return TCommandLine::Names;
}

// Takes exactly one character, so "0", "10" and an empty value are refused and the old count
// stays. The digit switch, --lines and --match all end here and write the same field, so the later
// one counts.
TCommandLine SetMatchCount(TOptions& options, std::string_view value) {
  if (value.size() != 1 || value[0] < '1' || value[0] > '9') return TCommandLine::BadValue;
  return Set(options.View.Compare.MatchCount, static_cast<uint8_t>(value[0] - '0'));
}

// A count in decimal digits from `least` to `most`; false for anything else.
bool ReadCount(std::string_view value, int32_t least, int32_t most, int32_t& count) {
  // Nine digits at most keep the sum at 999999999 or less, which fits int32_t, so the loop needs
  // no overflow test. Leading zeros use up digits too: "0000000003" is refused.
  if (value.empty() || value.size() > 9) return false;
  int32_t read = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    // "130" is built up as 1, 13, 130. A sign or a blank has already failed the digit test.
    read = read * 10 + (c - '0');
  }
  if (read < least || read > most) return false;
  // The caller's variable is written only once the whole value has passed, so a refused value
  // leaves it as it was.
  count = read;
  return true;
}

// -u or --unified[=N]: a unified diff with N lines of context (3 unless given).
TCommandLine SetUnified(TOptions& options, std::string_view value) {
  int32_t context = 3;
  // An empty value must skip ReadCount, which refuses it; that is how the plain form keeps the
  // default. Each use starts again from 3, so -u after --unified=8 puts the context back to 3.
  if (!value.empty() && !ReadCount(value, 0, 1000000000, context)) return TCommandLine::BadValue;
  options.Text.Context = context;
  return Set(options.Text.Unified, 1);
}

// -y or --side-by-side[=WIDTH]: the rows in two columns, WIDTH cells in all.
TCommandLine SetSideBySide(TOptions& options, std::string_view value) {
  // Zero stands for no width given. It cannot be mistaken for a typed width, because ReadCount
  // accepts nothing below 1 here.
  int32_t width = 0;
  if (!value.empty() && !ReadCount(value, 1, 1000000, width)) return TCommandLine::BadValue;
  options.Text.Width = width;
  return Set(options.Text.SideBySide, 1);
}

// --fold[=N]: the viewer folds the same rows, N kept next to each
// difference (3 unless given).
TCommandLine SetFold(TOptions& options, std::string_view value) {
  int32_t context = 3;
  if (!value.empty() && !ReadCount(value, 0, 1000000000, context)) return TCommandLine::BadValue;
  // The count is stored only after it has passed, together with the flag, so a refused value
  // neither turns folding on nor changes its context.
  options.View.FoldContext = context;
  return Set(options.View.Fold, 1);
}

// The words are matched exactly, in lower case, so "Always" is a bad value. --no-color writes the
// same field, so whichever of the two comes later on the command line wins.
TCommandLine SetColor(TOptions& options, std::string_view value) {
  if (value == "always") {
    options.Text.Color = TColorWhen::Always;
  } else if (value == "never") {
    options.Text.Color = TColorWhen::Never;
  } else if (value == "auto") {
    options.Text.Color = TColorWhen::Auto;
  } else {
    return TCommandLine::BadValue;
  }
  return TCommandLine::Names;
}

// --exclude=PATTERN: one more pattern of names a folder comparison leaves out.
TCommandLine AddExclude(TOptions& options, std::string_view value) {
  // An empty pattern is refused instead of being added. Unlike the other switches that take a
  // value, a repeat adds to the list and replaces nothing.
  if (value.empty()) return TCommandLine::BadValue;
  options.Folders.Excludes.emplace_back(value);
  return TCommandLine::Names;
}

using V = TSwitchValue;
using O = TOptions&;
using S = std::string_view;

// clang-format off
constexpr TSwitch kSwitches[] = {
  // Letter, long name, value, value's name, repeats, help, what it sets.
  {'b', "batch", V::None, "", 1, "batch mode: only the verdict and the exit code",
   [](O o, S) { return Set(o.Batch, 1); }},
  {kDigitSwitch, "lines", V::AttachedOrNext, "N", 1, "matching line count N, 1 to 9 (default 4)",
   SetMatchCount},
  {kDigitSwitch, "match", V::AttachedOrNext, "N", 1, "the same as --lines=N", SetMatchCount},
  {'c', "ignore-case", V::None, "", 1, "compare without regard to case",
   [](O o, S) { return Set(o.View.Compare.IgnoreCase, 1); }},
  {'d', "highlight", V::None, "", 1, "highlight the differing characters (the default)",
   [](O o, S) { return Set(o.View.Highlight, 1); }},
  {'h', "horizontal", V::None, "", 1, "one file above the other",
   [](O o, S) { return Set(o.View.Horizontal, 1); }},
  {'m', "mask", V::None, "", 1, "mask mode: bytes outside 20h..7Fh as one symbol",
   [](O o, S) { return Set(o.View.Compare.Mask, 1); }},
  {'n', "no-numbers", V::None, "", 1, "no line numbers",
   [](O o, S) { return Set(o.View.LineNumbers, 0); }},
  {'o', "obtuse", V::None, "", 1, "obtuse compare: the rows of the first alignment only",
   [](O o, S) { return Set(o.View.Compare.Obtuse, 1); }},
  {'p', "pause", V::None, "", 1, "wait for a key after messages and verdicts",
   [](O o, S) { return Set(o.Pause, 1); }},
  {'r', "rulers", V::None, "", 1, "show rulers",
   [](O o, S) { return Set(o.View.Rulers, 1); }},
  {'s', "sync500", V::None, "", 1, "search 500 lines ahead for the way back in step",
   [](O o, S) { o.View.Compare.SyncWindow = kWideSyncWindow; return TCommandLine::Names; }},
  {'u', "unified", V::Optional, "N", 1, "a unified diff, N lines of context (default 3)",
   SetUnified},
  {'w', "white", V::None, "", 1, "compress white space before comparing",
   [](O o, S) { return Set(o.View.Compare.CompressWhite, 1); }},
  {'x', "hex", V::None, "", 1, "HEX mode: show and compare the files as bytes",
   [](O o, S) { return Set(o.View.Hex, 1); }},
  {'y', "side-by-side", V::Optional, "WIDTH", 1, "the rows in two columns, WIDTH wide",
   SetSideBySide},
  {0, "color", V::Attached, "WHEN", 1, "colours of -y and the viewer: always, never or auto",
   SetColor},
  {0, "no-color", V::None, "", 1, "no colours: the same as --color=never",
   [](O o, S) { o.Text.Color = TColorWhen::Never; return TCommandLine::Names; }},
  {0, "colors", V::AttachedOrNext, "FILE", 1, "the viewer's colours from FILE",
   [](O o, S value) { o.ColorsFile = std::string(value); return TCommandLine::Names; }},
  {0, "suppress-common-lines", V::None, "", 1, "the rows of -y without the same rows",
   [](O o, S) { return Set(o.Text.SuppressCommon, 1); }},
  {0, "fold", V::Optional, "N", 1, "the viewer folds the same rows, N kept (default 3)",
   SetFold},
  {0, "ignore-blank-lines", V::None, "", 1, "blank lines count as equal to nothing",
   [](O o, S) { return Set(o.View.Compare.IgnoreBlankLines, 1); }},
  {0, "ignore-all-space", V::None, "", 1, "ignore every blank and tab before comparing",
   [](O o, S) { o.View.Compare.IgnoreAllWhite = 1; return Set(o.View.Compare.CompressWhite, 1); }},
  {0, "no-mouse", V::None, "", 1, "leave the mouse to the terminal (no wheel)",
   [](O o, S) { o.Mouse = TMouseChoice::mcOff; return TCommandLine::Names; }},
  {0, "mouse", V::None, "", 1, "the mouse wheel scrolls (ltw32: Quick Edit off)",
   [](O o, S) { o.Mouse = TMouseChoice::mcOn; return TCommandLine::Names; }},
  {0, "exclude", V::AttachedOrNext, "PATTERN", 1, "two folders: leave out names matching PATTERN",
   AddExclude},
  {0, "report-identical", V::None, "", 1, "two folders: list the identical pairs too",
   [](O o, S) { return Set(o.Folders.ReportIdentical, 1); }},
  {'z', "quiet", V::None, "", 1, "quiet: no usage screen, no messages on the files",
   [](O o, S) { return Set(o.Quiet, 1); }},
  {0, "help", V::None, "", 1, "this screen", [](O, S) { return TCommandLine::Help; }},
  {0, "version", V::None, "", 1, "the banner line", [](O, S) { return TCommandLine::Version; }},
};
// clang-format on

// The first switch of the letter, or table.size().
size_t FindLetter(std::span<const TSwitch> table, char letter) {
  for (size_t i = 0; i < table.size(); ++i) {
    // Entries with letter 0 have a long form only and are passed over. Two entries carry
    // kDigitSwitch; the first one, "lines", is found, so -3 is counted as a use of "lines" and not
    // of "match".
    if (table[i].Letter != 0 && table[i].Letter == letter) return i;
  }
  return table.size();
}

}  // namespace

// The span views a constant array that lasts as long as the program, so it may be kept. Positions
// in it serve as the indexes for CountUse.
std::span<const TSwitch> ProgramSwitches() { return kSwitches; }

// `uses` must have been built from this same table, as the index is not checked against Count. A
// refused use is not counted.
bool CountUse(std::span<const TSwitch> table, size_t index, TSwitchUses& uses) {
  uint8_t& count = uses.Count[index];
  if (count > 0 && !table[index].Repeats) return false;
  // The count stops at 255; if it wrapped to 0, a switch given 256 times would look as if it had
  // never been given.
  if (count < UINT8_MAX) ++count;
  return true;
}

TCommandLine ApplyLetters(std::span<const TSwitch> table, std::string_view argument,
                          TOptions& options, TSwitchUses& uses) {
  // The argument must not be empty, or substr throws; a lone "-" has no characters left and gives
  // Names.
  for (char c : argument.substr(1)) {
    const bool digit = c >= '1' && c <= '9';
    // Letters without regard to case; the digits' switch by its digits only.
    const char letter = digit ? kDigitSwitch : static_cast<char>(c | 0x20);
    // Setting bit 0x20 turns 'B' into 'b' but leaves '#' as it is, so a typed '#' would match the
    // digits' entry and reach SetMatchCount with no value. It is treated as unknown instead. '0'
    // is not counted as a digit here and finds no entry either.
    const size_t index =
        letter == kDigitSwitch && !digit ? table.size() : FindLetter(table, letter);
    if (index == table.size()) continue;  // anything else is ignored without a message
    // The use is counted before the handler runs, so a forbidden repeat ends the parse without
    // touching the options.
    if (!CountUse(table, index, uses)) return TCommandLine::BadValue;
    // Only digits pass a value; letters pass an empty one, even where the long form takes a value.
    // So "-u5" asks for a unified diff with 3 lines of context and then sets the match count to 5.
    // The view points at the loop's own copy of the character, so a handler must not keep it after
    // returning.
    const TCommandLine applied =
        table[index].Apply(options, digit ? std::string_view(&c, 1) : std::string_view());
    if (applied != TCommandLine::Names) return applied;
  }
  return TCommandLine::Names;
}
