#include "driver/cmdline.h"

#include "driver/longoptions.h"
#include "platform/files.h"

namespace {

// The parse ends early: the outcome about that argument, no names.
TParsedCommandLine& EndWith(TParsedCommandLine& parsed, TCommandLine outcome,
                            std::string_view argument) {
  parsed.Outcome = outcome;
  parsed.Argument = argument;
  parsed.File1Name.clear();
  parsed.File2Name.clear();
  parsed.SecondBuilt = false;
  return parsed;
}

}  // namespace

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                    const TNameRules& rules, std::span<const TSwitch> switches) {
  TParsedCommandLine parsed;
  TSwitchUses uses(switches);
  TNameParts first;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool option = !optionsEnded && argument.size() > 1 && argument.front() == '-';
    if (option && argument == "--") {
      optionsEnded = true;
    } else if (option && argument[1] == '-') {
      const TCommandLine outcome = ApplyLongOption(switches, arguments, i, parsed.Options, uses);
      if (outcome != TCommandLine::Names) return EndWith(parsed, outcome, argument);
    } else if (option) {
      const TCommandLine outcome = ApplyLetters(switches, argument, parsed.Options, uses);
      if (outcome != TCommandLine::Names) return EndWith(parsed, outcome, argument);
    } else if (parsed.File1Name.empty()) {
      first = SplitName(argument, rules);
      if (HasWildcard(argument, rules))
        return EndWith(parsed, TCommandLine::FirstIsPattern, argument);
      if (first.Name.empty()) return EndWith(parsed, TCommandLine::FirstNoName, argument);
      parsed.File1Name = argument;
    } else if (parsed.File2Name.empty()) {
      parsed.File2Name = SecondName(first, argument, rules);
      parsed.SecondBuilt = parsed.File2Name != argument;
    }
    // Any further name is ignored.
  }
  if (parsed.File1Name.empty()) return parsed;
  if (parsed.File2Name.empty()) {
    parsed.File2Name = first.Dir + first.Name + ".BAK";
    parsed.SecondBuilt = true;
  }
  for (const std::string& name : {parsed.File1Name, parsed.File2Name}) {
    if (!NameFitsPlatform(name)) return EndWith(parsed, TCommandLine::NameTooLong, name);
  }
  parsed.Outcome = TCommandLine::Names;
  return parsed;
}
