#include "driver/folder_run.h"

#include <algorithm>

#include "compare/codepages.h"
#include "compare/sync.h"
#include "console/console.h"
#include "driver/banner.h"
#include "driver/color_choice.h"
#include "driver/editing.h"
#include "driver/exit_status.h"
#include "driver/folder_compare.h"
#include "driver/folder_walk.h"
#include "driver/hex_run.h"
#include "driver/linepair.h"
#include "driver/messages.h"
#include "driver/reload.h"
#include "linestore/loader.h"
#include "platform/error_text.h"
#include "viewer/folder_list.h"
#include "viewer/viewer.h"

namespace {

bool Unreadable(TPairState state) {
  return state == TPairState::psCannotRead || state == TPairState::psNoMemory;
}

// The names of a row's pair under both folders.
struct TPairNames {
  std::string Name1;
  std::string Name2;
};

TPairNames NamesOf(const TFolderRow& row, const std::string& folder1, const std::string& folder2) {
  return {PathUnder(folder1, row.Path),
          PathUnder(folder2, row.Path2.empty() ? row.Path : row.Path2)};
}

// Loads and compares a row's pair and runs the file viewer on it (in the
// colours of options.View, saving into colorsFile; F2, F4 and F5 work
// there as in a run on two files); the line for the list's bottom row when
// it could not.
std::string ViewPair(const TPairNames& names, const TOptions& options, const TCodePages& codePages,
                     std::string_view colorsFile) {
  TLinePair lines;
  const TPairStamps stamps = StampPair(names.Name1, names.Name2);
  TUtf8Scan utf8File1{}, utf8File2{};
  uint32_t error = 0;
  const TResult loaded1 = LoadFile(lines.File1Lines, names.Name1, nullptr, &utf8File1, &error);
  if (loaded1 == TResult::NoMem) return std::string(kMsgOutOfMemory);
  if (loaded1 != TResult::Ok) return "Cannot read " + names.Name1 + ": " + SystemErrorUtf8(error);
  const TResult loaded2 = LoadFile(lines.File2Lines, names.Name2, nullptr, &utf8File2, &error);
  if (loaded2 == TResult::NoMem) return std::string(kMsgOutOfMemory);
  if (loaded2 != TResult::Ok) return "Cannot read " + names.Name2 + ": " + SystemErrorUtf8(error);
  const int64_t count1 = lines.File1Lines.Count;
  const int64_t count2 = lines.File2Lines.Count;
  const TCompareResult compared =
      CompareFiles(lines.File1Lines, lines.File2Lines, options.View.Compare);
  if (compared == TCompareResult::NoMem) return std::string(kMsgOutOfMemory);
  const std::string banner(BannerText());
  TShownPair pair{lines, names.Name1, names.Name2, stamps};
  TViewInput shown{
      .File1Lines = lines.File1Lines,
      .File2Lines = lines.File2Lines,
      .File1Name = names.Name1,
      .File2Name = names.Name2,
      .Banner = banner,
      .CodePages = codePages,
      .Identical = compared == TCompareResult::Identical,
      .Utf8File1 = utf8File1,
      .Utf8File2 = utf8File2,
      .File1Count = count1,
      .File2Count = count2,
      .ColorsFile = colorsFile,
      .FileAction =
          [&pair](const TFileActionRequest& request) { return CarryOutFileAction(pair, request); },
      .DiskChanged = [&pair] { return PairChanged(pair.Stamps, pair.File1Name, pair.File2Name); },
  };
  // X shows the bytes (and -x opens on them), taken when first asked for.
  TLaterBytes later{names.Name1, names.Name2, nullptr, nullptr};
  shown.LoadBytes = BytesWhenAsked(later);
  const TViewEnd end = ViewFiles(shown, options.View);
  if (end == TViewEnd::NoMem) return std::string(kMsgOutOfMemory);
  if (end == TViewEnd::NotShown) return "The file viewer could not be shown";
  return "";
}

// Whether a row already shows that the list is due: something not
// identical that is no longer pending.
bool ListDue(const std::vector<TFolderRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const TFolderRow& row) {
    return row.State != TPairState::psPending && RowDiffers(row.State);
  });
}

}  // namespace

TExitStatus FoldersStatus(const std::vector<TFolderRow>& rows) {
  TExitStatus status = TExitStatus::Identical;
  for (const TFolderRow& row : rows) {
    if (Unreadable(row.State)) return TExitStatus::BadInput;
    if (RowDiffers(row.State)) status = TExitStatus::Differ;
  }
  return status;
}

void WriteListing(const std::vector<TFolderRow>& rows, const std::string& folder1,
                  const std::string& folder2, uint8_t reportIdentical) {
  for (const TFolderRow& row : rows) {
    if (RowDiffers(row.State) || reportIdentical) WriteLine(ListingLine(row, folder1, folder2));
  }
}

TRunEnd RunFolders(const TOptions& given, const std::string& folder1, const std::string& folder2) {
  TOptions options = given;
  const std::optional<TCodePages> codePages = StartLoading(options);
  if (!codePages) return {TExitStatus::NoMemory, false};

  std::vector<TFolderRow> rows = WalkFolders(folder1, folder2, options.Folders.Excludes);
  TFolderComparer comparer(folder1, folder2, rows, options.View.Compare, options.View.Hex);
  const bool view = !options.Batch && ConsoleCanView();
  if (view) {
    // The list opens once something is known to differ; a run in which
    // every pair turns out identical ends with the verdict instead.
    while (!ListDue(rows) && comparer.Poll(rows, 100).Pending) {
    }
  }
  if (!view || !ListDue(rows)) {
    comparer.Finish(rows);
    const TExitStatus status = FoldersStatus(rows);
    if (view && status == TExitStatus::Identical) {
      ReportVerdict(folder1, folder2, "");
      PauseIfWanted(options.Pause);
      return {status, true};
    }
    if (!view) {
      WriteListing(rows, folder1, folder2, options.Folders.ReportIdentical);
      return {status, true};
    }
  }

  std::string colorsFile;
  options.View.Colors = ViewerColors(options, colorsFile);
  TFolderListSource source{
      .Folder1Name = folder1,
      .Folder2Name = folder2,
      .Rows = rows,
      .Poll = [&](int32_t waitMs) { return comparer.Poll(rows, waitMs); },
      .OpenPair =
          [&](size_t at) {
            const TPairNames names = NamesOf(rows[at], folder1, folder2);
            std::string message = ViewPair(names, options, *codePages, colorsFile);
            // The pair may have been changed there: its row is compared again.
            const TPairVerdict verdict =
                ComparePair(names.Name1, names.Name2, options.View.Compare, options.View.Hex);
            rows[at].State = verdict.State;
            rows[at].Reason = verdict.Reason;
            return message;
          },
      .Colors = options.View.Colors,
  };
  const TFolderListEnd end = ShowFolderList(source);
  if (end == TFolderListEnd::fleNotShown) {
    comparer.Finish(rows);
    WriteListing(rows, folder1, folder2, options.Folders.ReportIdentical);
    return {FoldersStatus(rows), true};
  }
  return {end == TFolderListEnd::fleEnter ? TExitStatus::Identical : TExitStatus::Differ, true};
}
