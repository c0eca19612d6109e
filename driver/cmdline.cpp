#include "driver/cmdline.h"

#include "driver/longoptions.h"
#include "platform/files.h"

namespace {

// The parse ends early: the outcome about that argument, no names.
TParsedCommandLine& EndWith(TParsedCommandLine& parsed, TCommandLine outcome,
                            std::string_view argument) {
  parsed.Outcome = outcome;
  parsed.Argument = std::string(argument);
  parsed.File1Name.clear();
  parsed.File2Name.clear();
  parsed.SecondBuilt = false;
  return parsed;
}

// The end of a parse whose first name is a folder: a second folder is
// needed, and the text forms take files only.
TParsedCommandLine& FolderNames(TParsedCommandLine& parsed) {
  if (parsed.File2Name.empty()) return EndWith(parsed, TCommandLine::FolderAlone, parsed.File1Name);
  if (!IsDirectory(parsed.File2Name))
    return EndWith(parsed, TCommandLine::FolderAndFile, parsed.File2Name);
  if (parsed.Options.Text.Unified || parsed.Options.Text.SideBySide)
    return EndWith(parsed, TCommandLine::FolderAsText, "");
  for (const std::string& name : {parsed.File1Name, parsed.File2Name}) {
    if (!NameFitsPlatform(name)) return EndWith(parsed, TCommandLine::NameTooLong, name);
  }
  parsed.Outcome = TCommandLine::Folders;
  return parsed;
}

}  // namespace

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                    const TNameRules& rules, std::span<const TSwitch> switches) {
  TParsedCommandLine parsed;
  TSwitchUses uses(switches);
  TNameParts first;
  bool optionsEnded = false;
  bool secondTaken = false;  // the second folder's name, empty or not, was taken
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool option = !optionsEnded && argument.size() > 1 && argument.front() == '-';
    if (option && argument == "--") {
      optionsEnded = true;
    } else if (option && argument[1] == '-') {
      const size_t at = i;
      const TCommandLine outcome = ApplyLongOption(switches, arguments, i, parsed.Options, uses);
      // A value taken from the next argument is named with its option.
      if (outcome == TCommandLine::BadValue && i != at)
        return EndWith(parsed, outcome, argument + " " + arguments[i]);
      if (outcome != TCommandLine::Names) return EndWith(parsed, outcome, argument);
    } else if (option) {
      const TCommandLine outcome = ApplyLetters(switches, argument, parsed.Options, uses);
      if (outcome != TCommandLine::Names) return EndWith(parsed, outcome, argument);
    } else if (parsed.File1Name.empty() && !argument.empty() && IsDirectory(argument)) {
      // A folder (or a link to one): compared with a second folder.
      parsed.File1Name = argument;
      parsed.FirstFolder = true;
    } else if (parsed.File1Name.empty()) {
      first = SplitName(argument, rules);
      if (IsFirstPattern(argument, rules))
        return EndWith(parsed, TCommandLine::FirstIsPattern, argument);
      if (first.Name.empty()) return EndWith(parsed, TCommandLine::FirstNoName, argument);
      parsed.File1Name = argument;
    } else if (parsed.FirstFolder && !secondTaken) {
      parsed.File2Name = argument;
      secondTaken = true;
    } else if (parsed.File2Name.empty() && !parsed.FirstFolder) {
      parsed.File2Name = SecondName(first, argument, rules);
      parsed.SecondBuilt = parsed.File2Name != argument;
    }
    // Any further name is ignored.
  }
  // The differences as a unified diff, as two columns or as a verdict: one
  // way only.
  const TOptions& options = parsed.Options;
  if (options.Text.Unified + options.Text.SideBySide + options.Batch > 1)
    return EndWith(parsed, TCommandLine::Exclusive, "");
  if (parsed.File1Name.empty()) return parsed;
  if (parsed.FirstFolder) return FolderNames(parsed);
  if (parsed.File2Name.empty()) {
    parsed.File2Name = first.Dir + first.Name + ".BAK";
    parsed.SecondBuilt = true;
  }
  // Standard input is compared with a file: not with itself, and not with a
  // name built from "-".
  if (parsed.File1Name == kStandardInputName &&
      (parsed.SecondBuilt || parsed.File2Name == kStandardInputName))
    return EndWith(parsed, TCommandLine::InputAlone, kStandardInputName);
  for (const std::string& name : {parsed.File1Name, parsed.File2Name}) {
    if (!NameFitsPlatform(name)) return EndWith(parsed, TCommandLine::NameTooLong, name);
  }
  parsed.Outcome = TCommandLine::Names;
  return parsed;
}
