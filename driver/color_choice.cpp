/*
 * Settles first whether colours are wanted; only then is a colours file located and read, its
 * warnings reported unless the run is quiet.
 */
#include "driver/color_choice.h"

#include <cstdlib>

#include "console/console.h"
#include "driver/messages.h"
#include "platform/settings.h"
#include "viewer/color_file.h"

namespace {

// Terminals with fewer colours show a comparison without them.
constexpr int32_t kLeastColors = 8;

}  // namespace

bool ColorsWanted(TColorWhen when) {
  switch (when) {
    case TColorWhen::Always:
      return true;
    case TColorWhen::Never:
      return false;
    case TColorWhen::Auto:
      break;
  }
  const char* noColor = std::getenv("NO_COLOR");
  // Any non-empty NO_COLOR, even "0", turns colours off; the console's colour count is asked for
  // last.
  return OutputIsConsole() && (noColor == nullptr || *noColor == '\0') &&
         ConsoleColors() >= kLeastColors;
}

TViewColors ViewerColors(const TOptions& options, std::string& file) {
  TViewColors colors;
  if (!ColorsWanted(options.Text.Color)) {
    colors.Plain = 1;
    // file keeps the caller's value on this path.
    return colors;
  }
  const bool named = !options.ColorsFile.empty();
  file = named ? options.ColorsFile : SettingsFilePath("colors");
  // Without a place for the file, the default colours stand.
  if (file.empty()) return colors;
  const TColorFile read = ReadColorFile(file, named);
  colors.Attr = read.Colors;
  if (!options.Quiet) {
    for (const std::string& warning : read.Warnings) WriteError(warning);
  }
  return colors;
}
