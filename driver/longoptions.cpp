/*
 * Resolves one long option against the switch table and prints the table's long names as help.
 * Parsing splits the argument at its first equals sign, finds the switch, takes a value as the
 * switch's kind allows, counts the use and only then applies it. The listing reads the same table,
 * so an entry with a name is both accepted and shown.
 */
#include "driver/longoptions.h"

#include "console/console.h"

namespace {

// The switch of that long name, or table.size().
size_t FindName(std::span<const TSwitch> table, std::string_view name) {
  for (size_t i = 0; i < table.size(); ++i) {
    // Entries without a long name are skipped; otherwise "--=3", whose name part is empty, would
    // match one.
    if (!table[i].Name.empty() && table[i].Name == name) return i;
  }
  return table.size();
}

// One line of the list: the name from column 5, its help from column 23
// (or one blank after a longer name).
void WriteOptionLine(std::string_view left, std::string_view help) {
  std::string text = "    ";
  text.append(left);
  // The four leading blanks count: "--batch" makes 11 characters and gets 11 blanks, while a name
  // of 18 or more gets one.
  text.append(text.size() < 22 ? 22 - text.size() : 1, ' ');
  text.append(help);
  WriteText(text);
  WriteLineEnd();
}

}  // namespace

TCommandLine ApplyLongOption(std::span<const TSwitch> table,
                             const std::vector<std::string>& arguments, size_t& i,
                             TOptions& options, TSwitchUses& uses) {
  const std::string_view body = std::string_view(arguments[i]).substr(2);
  const size_t equals = body.find('=');
  // Without an equals sign, equals is npos and substr takes the whole body.
  const size_t index = FindName(table, body.substr(0, equals));
  if (index == table.size()) return TCommandLine::UnknownOption;
  const TSwitch& option = table[index];
  const bool attached = equals != body.npos;
  std::string_view value;
  switch (option.Value) {
    case TSwitchValue::None:
      if (attached) return TCommandLine::BadValue;
      break;
    case TSwitchValue::Attached:
      if (!attached) return TCommandLine::BadValue;
      value = body.substr(equals + 1);
      break;
    case TSwitchValue::Optional:
      if (attached) value = body.substr(equals + 1);
      break;
    case TSwitchValue::AttachedOrNext:
      if (attached) {
        value = body.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // Advances the caller's index so the value is not parsed again as an argument. If nothing
        // follows, value stays empty and goes to Apply that way.
        value = arguments[++i];
      }
      break;
  }
  if (!CountUse(table, index, uses)) return TCommandLine::BadValue;
  return option.Apply(options, value);
}

void ShowLongOptions(std::span<const TSwitch> table) {
  WriteText("  long options:");
  WriteLineEnd();
  for (const TSwitch& option : table) {
    if (option.Name.empty()) continue;
    std::string name = "--";
    name.append(option.Name);
    if (option.Value == TSwitchValue::Optional) {
      name.append("[=");
      name.append(option.ValueName);
      name.push_back(']');
    } else if (option.Value != TSwitchValue::None) {
      name.push_back('=');
      name.append(option.ValueName);
    }
    // The single letter it has, as the usage screen writes it.
    std::string help = "  ";
    // Tested before the plain letter case, so that the value name is printed here instead of the
    // marker kDigitSwitch.
    if (option.Letter == kDigitSwitch) {
      help = "-";
      help.append(option.ValueName);
    } else if (option.Letter != 0) {
      help = {'-', option.Letter};
    }
    help.append("  ");
    help.append(option.Help);
    WriteOptionLine(name, help);
  }
  WriteOptionLine("--", "    ends the options: every later argument is a file name");
  WriteOptionLine("-", "    as a file name: standard input, read once to its end");
}
