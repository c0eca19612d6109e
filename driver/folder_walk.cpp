#include "driver/folder_walk.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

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

TPairSide SideOf(const TFolderEntry& entry) {
  return {1, entry.Kind, entry.Size, entry.ChangedAt, entry.SizeUnknown};
}

// The separator of a key's parts. A byte below every byte of a name, so
// that in key order a folder's entries follow the folder at once, before
// a name of the same folder that sorts after it only by a byte below '/'
// ("d", "d/x", "d-c"; by the paths' bytes "d-c" comes between).
constexpr char kKeySeparator = '\0';

// One entry of a tree: its path under the tree's folder and the key it
// pairs with (kKeySeparator between its parts).
struct TTreeEntry {
  std::string Key;
  std::string Path;
  TFolderEntry Entry;
};

// A folder of a tree as listed: its path ("" the tree's own) and its
// entries, sorted by key.
struct TListedFolder {
  std::string Path;
  std::vector<TTreeEntry*> Entries;
};

// A whole tree, listed: every entry but the excluded (and what is under an
// excluded folder), and why each folder that could not be listed could not.
struct TTree {
  // The entries and folders as each thread gathered them: a deque grows
  // without moving what it holds, so neither growing nor handing over
  // moves the strings.
  std::vector<std::deque<TTreeEntry>> Parts;
  std::vector<std::deque<TListedFolder>> Folders;
  std::vector<TTreeEntry*> Order;             // every entry of Parts, sorted by key
  std::map<std::string, std::string> Errors;  // by the folder's path ("" the tree's own)
};

// The folders of a tree listed on a few threads: each takes a folder from
// the queue, lists it and puts its sub-folders back into the queue.
class TTreeLister {
 public:
  TTreeLister(const std::string& root, const std::vector<std::string>& excludes)
      : Root(root), Excludes(excludes) {}

  TTree List(size_t threads) {
    Queue.emplace_back();
    std::vector<std::thread> pool;
    for (size_t i = 1; i < threads; ++i) pool.emplace_back([this] { Work(); });
    Work();
    for (std::thread& thread : pool) thread.join();
    KeyOrder();
    return std::move(Tree);
  }

 private:
  // The entries of the whole tree in key order, without a sort of them
  // all: each folder's are sorted, and as a folder's key parts are
  // separated by a byte below every byte of a name, the keys of a folder's
  // entries follow the folder's key at once, before the next name of its
  // folder. Each folder in turn, its entries in place of it, is key order.
  void KeyOrder() {
    std::unordered_map<std::string_view, const TListedFolder*> byPath;
    size_t count = 0;
    for (const std::deque<TListedFolder>& part : Tree.Folders) {
      for (const TListedFolder& folder : part) {
        byPath[folder.Path] = &folder;
        count += folder.Entries.size();
      }
    }
    Tree.Order.reserve(count);
    const auto root = byPath.find("");
    if (root == byPath.end()) return;
    std::vector<std::pair<const TListedFolder*, size_t>> open = {{root->second, 0}};
    while (!open.empty()) {
      const TListedFolder& folder = *open.back().first;
      const size_t next = open.back().second++;
      if (next == folder.Entries.size()) {
        open.pop_back();
        continue;
      }
      TTreeEntry* entry = folder.Entries[next];
      Tree.Order.push_back(entry);
      if (entry->Entry.Kind != TEntryKind::ekFolder) continue;
      const auto inner = byPath.find(entry->Path);
      if (inner != byPath.end()) open.emplace_back(inner->second, 0);
    }
  }

  // Each thread gathers its entries and folders on its own, handed over at
  // its end.
  void Work() {
    std::deque<TTreeEntry> found;
    std::deque<TListedFolder> listedFolders;
    for (;;) {
      std::string path;
      {
        std::unique_lock<std::mutex> guard(Lock);
        Ready.wait(guard, [&] { return !Queue.empty() || Busy == 0; });
        if (Queue.empty()) {
          Tree.Parts.push_back(std::move(found));
          Tree.Folders.push_back(std::move(listedFolders));
          return;
        }
        path = std::move(Queue.back());
        Queue.pop_back();
        ++Busy;
      }
      const size_t added = ListOne(path, found, listedFolders);
      bool finished = false;
      {
        std::lock_guard<std::mutex> guard(Lock);
        --Busy;
        finished = Busy == 0 && Queue.empty();
      }
      // This thread takes one of the folders it queued itself: only as many
      // others are woken as there are folders left for them (waking them
      // all for each folder costs more than listing it, on a busy machine).
      if (finished) {
        Ready.notify_all();
      } else {
        for (size_t k = 1; k < added; ++k) Ready.notify_one();
      }
    }
  }

  // Lists a folder; the number of its sub-folders queued.
  size_t ListOne(const std::string& path, std::deque<TTreeEntry>& found,
                 std::deque<TListedFolder>& listedFolders) {
    TListedFolder& listedFolder = listedFolders.emplace_back();
    listedFolder.Path = path;
    std::vector<TFolderEntry> listed;
    uint32_t error = 0;
    const bool ok = ListFolder(path.empty() ? Root : PathUnder(Root, path), listed, error) ==
                    TListResult::lrListed;
    std::vector<std::string> folders;
    for (TFolderEntry& entry : listed) {
      if (Excluded(entry.Name, Excludes)) continue;
      std::string under = path.empty() ? entry.Name : path + "/" + entry.Name;
      if (entry.Kind == TEntryKind::ekFolder) folders.push_back(under);
      std::string key = PairingKey(under);
      std::replace(key.begin(), key.end(), '/', kKeySeparator);
      found.push_back({std::move(key), std::move(under), std::move(entry)});
      listedFolder.Entries.push_back(&found.back());
    }
    std::sort(listedFolder.Entries.begin(), listedFolder.Entries.end(),
              [](const TTreeEntry* a, const TTreeEntry* b) { return a->Key < b->Key; });
    std::lock_guard<std::mutex> guard(Lock);
    if (!ok) Tree.Errors[path] = SystemErrorUtf8(error);
    for (std::string& folder : folders) Queue.push_back(std::move(folder));
    return folders.size();
  }

  const std::string& Root;
  const std::vector<std::string>& Excludes;
  std::mutex Lock;
  std::condition_variable Ready;
  std::vector<std::string> Queue;  // folders to list
  size_t Busy = 0;                 // folders being listed
  TTree Tree;
};

// The threads each tree is listed on: half the cores each, from 1 to 8.
size_t ListerThreads() {
  const size_t cores = std::max<size_t>(2, std::thread::hardware_concurrency());
  return std::clamp<size_t>(cores / 2, 1, 8);
}

// The error of a folder of a tree, empty when it was listed.
std::string ErrorOf(const TTree& tree, const std::string& path) {
  const auto at = tree.Errors.find(path);
  return at == tree.Errors.end() ? std::string() : at->second;
}

TFolderRow Unreadable(const std::string& path, const std::string& reason) {
  TFolderRow row;
  row.Path = path.empty() ? "." : path + "/";
  row.State = TPairState::psCannotRead;
  row.Side1 = {1, TEntryKind::ekFolder, 0, 0};
  row.Side2 = row.Side1;
  row.Reason = reason;
  return row;
}

// The row of a path standing on one side only (its path moved into it).
TFolderRow OneSided(TTreeEntry& entry, bool first) {
  TFolderRow row;
  row.Path = std::move(entry.Path);
  if (entry.Entry.Kind == TEntryKind::ekFolder) row.Path += '/';
  row.State = first ? TPairState::psOnly1 : TPairState::psOnly2;
  (first ? row.Side1 : row.Side2) = SideOf(entry.Entry);
  return row;
}

// The row of a path standing on both sides that are not both folders
// (their paths moved into it).
TFolderRow BothSides(TTreeEntry& one, TTreeEntry& two) {
  TFolderRow row;
  // Equal keys are equal paths where case counts: not compared again there.
  if (kNamesIgnoreCase && two.Path != one.Path) row.Path2 = std::move(two.Path);
  row.Path = std::move(one.Path);
  row.Side1 = SideOf(one.Entry);
  row.Side2 = SideOf(two.Entry);
  if (one.Entry.Kind != two.Entry.Kind) {
    row.State = TPairState::psKind;
    if (one.Entry.Kind == TEntryKind::ekFolder) row.Path += "/";
  } else if (one.Entry.Kind == TEntryKind::ekOther) {
    row.State = TPairState::psNotRegular;
  } else if (one.Entry.Kind == TEntryKind::ekLink) {
    row.State = one.Entry.LinkTarget == two.Entry.LinkTarget ? TPairState::psIdentical
                                                             : TPairState::psDiffers;
  } else {
    row.State = TPairState::psPending;
  }
  return row;
}

// Entries under a folder of one side that have no row of their own (the
// folder stands alone, against another kind, or could not be read): their
// keys start with Prefix. The keys are sorted, so they follow each other.
struct TSkip {
  std::string Prefix;
  bool Covers(const std::string& key) const {
    return !Prefix.empty() && key.compare(0, Prefix.size(), Prefix) == 0;
  }
};

// The rows of two listed trees, their paths moved into them.
std::vector<TFolderRow> MergeTrees(TTree& one, TTree& two) {
  std::vector<TFolderRow> rows;
  const std::string rootError = !ErrorOf(one, "").empty() ? ErrorOf(one, "") : ErrorOf(two, "");
  if (!rootError.empty()) {
    rows.push_back(Unreadable("", rootError));
    return rows;
  }
  rows.reserve(std::max(one.Order.size(), two.Order.size()));
  size_t i = 0, j = 0;
  TSkip skip1, skip2;
  // The entries in key order.
  auto at1 = [&](size_t k) -> TTreeEntry& { return *one.Order[k]; };
  auto at2 = [&](size_t k) -> TTreeEntry& { return *two.Order[k]; };
  const size_t count1 = one.Order.size();
  const size_t count2 = two.Order.size();
  while (i < count1 || j < count2) {
    if (i < count1 && skip1.Covers(at1(i).Key)) {
      ++i;
      continue;
    }
    if (j < count2 && skip2.Covers(at2(j).Key)) {
      ++j;
      continue;
    }
    const bool has1 = i < count1;
    const bool has2 = j < count2;
    if (has1 && (!has2 || at1(i).Key < at2(j).Key)) {
      rows.push_back(OneSided(at1(i), true));
      skip1.Prefix = at1(i).Key + kKeySeparator;
      ++i;
      continue;
    }
    if (has2 && (!has1 || at2(j).Key < at1(i).Key)) {
      rows.push_back(OneSided(at2(j), false));
      skip2.Prefix = at2(j).Key + kKeySeparator;
      ++j;
      continue;
    }
    TTreeEntry& e1 = at1(i++);
    TTreeEntry& e2 = at2(j++);
    if (e1.Entry.Kind == TEntryKind::ekFolder && e2.Entry.Kind == TEntryKind::ekFolder) {
      const std::string error1 = ErrorOf(one, e1.Path);
      const std::string error = error1.empty() ? ErrorOf(two, e2.Path) : error1;
      if (!error.empty()) {
        rows.push_back(Unreadable(e1.Path, error));
        skip1.Prefix = skip2.Prefix = e1.Key + kKeySeparator;
      }
      continue;  // their entries follow
    }
    rows.push_back(BothSides(e1, e2));
    if (e1.Entry.Kind == TEntryKind::ekFolder) skip1.Prefix = e1.Key + kKeySeparator;
    if (e2.Entry.Kind == TEntryKind::ekFolder) skip2.Prefix = e2.Key + kKeySeparator;
  }
  return rows;
}

}  // namespace

std::vector<TFolderRow> WalkFolders(const std::string& folder1, const std::string& folder2,
                                    const std::vector<std::string>& excludes) {
  const size_t threads = ListerThreads();
  TTree two;
  std::thread second([&] { two = TTreeLister(folder2, excludes).List(threads); });
  TTree one = TTreeLister(folder1, excludes).List(threads);
  second.join();
  std::vector<TFolderRow> rows = MergeTrees(one, two);
  // Key order is path order but where a folder's entries come before a
  // name of its folder sorting after it by a byte below '/': rare, so the
  // rows are sorted only when they are out of order.
  const auto byPath = [](const TFolderRow& a, const TFolderRow& b) { return a.Path < b.Path; };
  if (!std::is_sorted(rows.begin(), rows.end(), byPath))
    std::sort(rows.begin(), rows.end(), byPath);
  return rows;
}

std::string PathUnder(const std::string& folder, const std::string& path) {
  if (folder.empty()) return path;
  const TNameRules rules = PlatformNameRules();
  if (IsPathSeparator(folder.back(), rules)) return folder + path;
  return folder + '/' + path;
}
