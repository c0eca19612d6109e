#include "driver/folder_walk.h"

#include <algorithm>
#include <map>

#include "platform/error_text.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/shell_pattern.h"

namespace {

bool Excluded(const std::string& name, const std::vector<std::string>& excludes) {
  return std::any_of(excludes.begin(), excludes.end(), [&](const std::string& pattern) {
    return MatchesShellPattern(name, pattern, kNamesIgnoreCase);
  });
}

TPairSide SideOf(const TFolderEntry& entry) { return {1, entry.Kind, entry.Size, entry.ChangedAt}; }

// One folder's entries by the key they pair with, the excluded left out.
struct TListed {
  std::map<std::string, TFolderEntry> Entries;
  std::string Error;  // why the folder could not be listed; empty when it was
};

TListed ListUnder(const std::string& root, const std::string& path,
                  const std::vector<std::string>& excludes) {
  TListed listed;
  std::vector<TFolderEntry> entries;
  uint32_t error = 0;
  if (ListFolder(path.empty() ? root : PathUnder(root, path), entries, error) !=
      TListResult::lrListed) {
    listed.Error = SystemErrorUtf8(error);
    return listed;
  }
  for (TFolderEntry& entry : entries) {
    if (Excluded(entry.Name, excludes)) continue;
    std::string key = PairingKey(entry.Name);
    listed.Entries.emplace(std::move(key), std::move(entry));
  }
  return listed;
}

struct TWalk {
  const std::string& Folder1;
  const std::string& Folder2;
  const std::vector<std::string>& Excludes;
  std::vector<TFolderRow>& Rows;
};

// The row of a path standing on one side only.
void OneSided(TWalk& walk, const std::string& path, const TFolderEntry& entry, bool first) {
  TFolderRow row;
  row.Path = path + (entry.Kind == TEntryKind::ekFolder ? "/" : "");
  row.State = first ? TPairState::psOnly1 : TPairState::psOnly2;
  (first ? row.Side1 : row.Side2) = SideOf(entry);
  walk.Rows.push_back(std::move(row));
}

void WalkPath(TWalk& walk, const std::string& path, const std::string& path2);

// The row (or the walk further in) of a path standing on both sides.
void BothSides(TWalk& walk, const std::string& path, const std::string& path2,
               const TFolderEntry& one, const TFolderEntry& two) {
  if (one.Kind == TEntryKind::ekFolder && two.Kind == TEntryKind::ekFolder) {
    WalkPath(walk, path, path2);
    return;
  }
  TFolderRow row;
  row.Path = path;
  if (path2 != path) row.Path2 = path2;
  row.Side1 = SideOf(one);
  row.Side2 = SideOf(two);
  if (one.Kind != two.Kind) {
    row.State = TPairState::psKind;
    if (one.Kind == TEntryKind::ekFolder) row.Path += "/";
  } else if (one.Kind == TEntryKind::ekOther) {
    row.State = TPairState::psNotRegular;
  } else if (one.Kind == TEntryKind::ekLink) {
    row.State = one.LinkTarget == two.LinkTarget ? TPairState::psIdentical : TPairState::psDiffers;
  } else {
    row.State = TPairState::psPending;
  }
  walk.Rows.push_back(std::move(row));
}

// The paths under `path` (the root when empty) on both sides; path2 is its
// spelling under the second folder.
void WalkPath(TWalk& walk, const std::string& path, const std::string& path2) {
  const TListed one = ListUnder(walk.Folder1, path, walk.Excludes);
  const TListed two = ListUnder(walk.Folder2, path2, walk.Excludes);
  if (!one.Error.empty() || !two.Error.empty()) {
    TFolderRow row;
    row.Path = path.empty() ? "." : path + "/";
    row.State = TPairState::psCannotRead;
    row.Side1 = {1, TEntryKind::ekFolder, 0, 0};
    row.Side2 = row.Side1;
    row.Reason = !one.Error.empty() ? one.Error : two.Error;
    walk.Rows.push_back(std::move(row));
    return;
  }
  const std::string prefix = path.empty() ? "" : path + "/";
  const std::string prefix2 = path2.empty() ? "" : path2 + "/";
  auto at1 = one.Entries.begin();
  auto at2 = two.Entries.begin();
  while (at1 != one.Entries.end() || at2 != two.Entries.end()) {
    if (at2 == two.Entries.end() || (at1 != one.Entries.end() && at1->first < at2->first)) {
      OneSided(walk, prefix + at1->second.Name, at1->second, true);
      ++at1;
    } else if (at1 == one.Entries.end() || at2->first < at1->first) {
      OneSided(walk, prefix2 + at2->second.Name, at2->second, false);
      ++at2;
    } else {
      BothSides(walk, prefix + at1->second.Name, prefix2 + at2->second.Name, at1->second,
                at2->second);
      ++at1;
      ++at2;
    }
  }
}

}  // namespace

std::vector<TFolderRow> WalkFolders(const std::string& folder1, const std::string& folder2,
                                    const std::vector<std::string>& excludes) {
  std::vector<TFolderRow> rows;
  TWalk walk{folder1, folder2, excludes, rows};
  WalkPath(walk, "", "");
  std::sort(rows.begin(), rows.end(),
            [](const TFolderRow& a, const TFolderRow& b) { return a.Path < b.Path; });
  return rows;
}

std::string PathUnder(const std::string& folder, const std::string& path) {
  if (folder.empty()) return path;
  const TNameRules rules = PlatformNameRules();
  if (IsPathSeparator(folder.back(), rules)) return folder + path;
  return folder + '/' + path;
}
