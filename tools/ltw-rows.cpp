// ltw-rows: loads and compares two files as ltw does and prints the rows of
// the comparison, one a line, for tests and for looking at an alignment.
//
//   ltw-rows [--reverse] [--count] [switches as ltw takes them] file1 file2
//
// Each row is four fields separated by tabs: the mark of the first file's
// row (= same, * differs, - filler), its stored text (empty for a filler;
// a tab in it written as \t and a backslash as \\, so that the fields stay
// apart), then the same for the second file. The first file's side comes first also
// with --reverse, which compares with the second file passed first (the
// viewer's reversed polarity). The switches are ltw's: -1 .. -9, -c, -w, -m,
// -s (the search ahead reaches 500 lines at first) and -o (the rows of the
// resynchronisation, not lined up again inside each difference) change the
// comparison. With --count, instead of the rows, one line for each pairing
// of marks ("= =", "* *", "* -", "- *"), a tab and its number of rows, then
// "changed lines: N": the lines not in an equal row, in the unit of
// `diff a b | grep -c '^[<>]'` (two for a row of two differing lines, one
// for a line against a filler). A line then
// says "identical" or "not identical"; when a search ahead gave up at the
// cap on candidates, a last line says so and how often ("search ahead gave
// up at the cap of 10000 candidates 1 time", "... 2 times"). The exit code is
// the one `ltw -b` gives: 0 identical, 1 different, 2 bad command line or
// unreadable file, 3 out of memory.
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "compare/codepages.h"
#include "compare/lineindex.h"
#include "compare/sync.h"
#include "driver/cmdline.h"
#include "driver/exit_status.h"
#include "driver/linepair.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "platform/files.h"
#include "viewer/text_views.h"

namespace {

char MarkChar(TLineMark mark) {
  switch (mark) {
    case lmSame:
      return '=';
    case lmDiffers:
      return '*';
    case lmFiller:
      return '-';
  }
  return '?';
}

void AppendSide(std::string& row, const TLineEntry& entry) {
  row.push_back(MarkChar(entry.Mark));
  row.push_back('\t');
  if (entry.Text == nullptr) return;
  for (const char c : TextView(entry.Text)) {
    if (c == '\t') {
      row.append("\\t");
    } else if (c == '\\') {
      row.append("\\\\");
    } else {
      row.push_back(c);
    }
  }
}

void PrintRows(TLinePair& lines) {
  if (!First(lines.File1Lines) || !First(lines.File2Lines)) return;
  std::string row;
  do {
    row.clear();
    AppendSide(row, CurrentLine(lines.File1Lines));
    row.push_back('\t');
    AppendSide(row, CurrentLine(lines.File2Lines));
    row.push_back('\n');
    std::fwrite(row.data(), 1, row.size(), stdout);
  } while (Next(lines.File1Lines) && Next(lines.File2Lines));
}

// The number of rows of each pairing of marks, first file first.
void PrintCounts(TLinePair& lines) {
  struct TPairing {
    TLineMark First, Second;
    const char* Name;
    int64_t Rows;
  };
  TPairing pairings[] = {{lmSame, lmSame, "= =", 0},
                         {lmDiffers, lmDiffers, "* *", 0},
                         {lmDiffers, lmFiller, "* -", 0},
                         {lmFiller, lmDiffers, "- *", 0}};
  if (First(lines.File1Lines) && First(lines.File2Lines)) {
    do {
      const TLineMark first = CurrentLine(lines.File1Lines).Mark;
      const TLineMark second = CurrentLine(lines.File2Lines).Mark;
      // A blank line set against a filler counts as a same row.
      if (RowIsSame(CurrentLine(lines.File1Lines), CurrentLine(lines.File2Lines))) {
        pairings[0].Rows++;
        continue;
      }
      for (TPairing& p : pairings) p.Rows += p.First == first && p.Second == second;
    } while (Next(lines.File1Lines) && Next(lines.File2Lines));
  }
  for (const TPairing& p : pairings)
    std::printf("%s\t%lld\n", p.Name, static_cast<long long>(p.Rows));
  const int64_t changed = 2 * pairings[1].Rows + pairings[2].Rows + pairings[3].Rows;
  std::printf("changed lines: %lld\n", static_cast<long long>(changed));
}

int Fail(TExitStatus code, const std::string& message) {
  std::fprintf(stderr, "ltw-rows: %s\n", message.c_str());
  return ExitCode(code);
}

TExitStatus LoadFailure(TResult result) {
  return result == TResult::NoMem ? TExitStatus::NoMemory : TExitStatus::BadInput;
}

int Run(int argc, char** argv) {
  bool reversed = false;
  bool counts = false;
  std::vector<std::string> args;
  for (int n = 1; n < argc; n++) {
    if (std::strcmp(argv[n], "--reverse") == 0) {
      reversed = true;
    } else if (std::strcmp(argv[n], "--count") == 0) {
      counts = true;
    } else {
      args.push_back(argv[n]);
    }
  }
  const TParsedCommandLine parsed = ParseCommandLine(args);
  if (parsed.Outcome != TCommandLine::Names) {
    std::fprintf(stderr, "usage: ltw-rows [--reverse] [--count] [-switches] file1 [file2]\n");
    return ExitCode(TExitStatus::BadInput);
  }
  // The character tables as ltw has them: -c folds through the active fold
  // table, a hidden code-page file's when one lies next to the program.
  const std::optional<TCodePages> codePages = LoadCodePages();
  if (!codePages) return Fail(TExitStatus::NoMemory, "out of memory");
  const std::string& File1Name = parsed.File1Name;
  const std::string& File2Name = parsed.File2Name;
  TLinePair lines;
  // Two regular files load at the same time, as the viewer loads them.
  TResult result2 = TResult::Ok;
  std::thread second;
  if (IsRegularFile(File1Name) && IsRegularFile(File2Name)) {
    second = std::thread([&] { result2 = LoadFile(lines.File2Lines, File2Name); });
  }
  const TResult result = LoadFile(lines.File1Lines, File1Name);
  if (second.joinable()) {
    second.join();
  } else if (result == TResult::Ok) {
    result2 = LoadFile(lines.File2Lines, File2Name);
  }
  if (result != TResult::Ok) return Fail(LoadFailure(result), "can't load file 1 " + File1Name);
  if (result2 != TResult::Ok) return Fail(LoadFailure(result2), "can't load file 2 " + File2Name);
  TCompareOptions options = parsed.Options.View.Compare;
  options.Fold = &codePages->front().Fold;
  // Case folds by each file's own text form, as the viewer shows it; the
  // forms (a scan of every byte) matter only then.
  if (options.IgnoreCase) {
    TTextViews views;
    DecideTextViews(views, {lines.File1Lines, std::nullopt}, {lines.File2Lines, std::nullopt},
                    *codePages);
    TakeTextForms(views, options);
    if (reversed) std::swap(options.Utf8First, options.Utf8Second);
  }
  TCompareStats stats;
  const TCompareResult compared =
      reversed ? CompareFiles(lines.File2Lines, lines.File1Lines, options, &stats)
               : CompareFiles(lines.File1Lines, lines.File2Lines, options, &stats);
  if (compared == TCompareResult::NoMem) return Fail(TExitStatus::NoMemory, "out of memory");
  const bool identical = compared == TCompareResult::Identical;
  if (counts) {
    PrintCounts(lines);
  } else {
    PrintRows(lines);
  }
  std::printf("%sidentical\n", identical ? "" : "not ");
  if (stats.CappedSearches > 0) {
    std::printf("search ahead gave up at the cap of %d candidates %lld time%s\n", kMaxCandidates,
                static_cast<long long>(stats.CappedSearches), stats.CappedSearches == 1 ? "" : "s");
  }
  return ExitCode(identical ? TExitStatus::Identical : TExitStatus::Differ);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "ltw-rows: out of memory\n");
    return ExitCode(TExitStatus::NoMemory);
  }
}
