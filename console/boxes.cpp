// Boxes drawn with the frame characters, which the program may change.
#include <algorithm>
#include <iterator>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"

// Draws frames from six shared characters. SetBoxChars and ResetBoxChars overwrite this table and
// DrawBox reads it on every call, so a change shows only in boxes drawn afterwards.
uint8_t BoxChars[6] = {0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};

namespace {

// Must list the same values in the same TFrameChar order as BoxChars, or a reset would differ from
// the start-up frame.
constexpr uint8_t kInitialBoxChars[6] = {0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};

}  // namespace

void ResetBoxChars() {
  std::copy(std::begin(kInitialBoxChars), std::end(kInitialBoxChars), BoxChars);
}

void DrawBox(int left, int top, int right, int bottom, uint8_t frameAttr, uint8_t titleAttr,
             std::string_view title) {
  const int inner = right > left ? right - left - 1 : 0;
  PutRepeated(1, BoxChars[fcUpperLeft], top, left, frameAttr);
  if (inner > 0) PutRepeated(inner, BoxChars[fcHorizontal], top, left + 1, frameAttr);
  PutRepeated(1, BoxChars[fcUpperRight], top, right, frameAttr);
  if (!title.empty()) {
    // Cutting to the inner width keeps the title off both corners.
    if (static_cast<int>(title.size()) > inner) title = title.substr(0, inner);
    const int length = static_cast<int>(title.size());
    // Overwrites the edge drawn above, so it must come after it. An odd spare cell falls on the
    // right: left 1, right 10 and 3 characters give column 4.
    PutString(title, top, left + (inner - length) / 2 + 1, titleAttr);
  }
  for (int row = top + 1; row <= bottom - 1; ++row) {
    PutRepeated(1, BoxChars[fcVertical], row, left, frameAttr);
    PutRepeated(1, BoxChars[fcVertical], row, right, frameAttr);
  }
  PutRepeated(1, BoxChars[fcLowerLeft], bottom, left, frameAttr);
  if (inner > 0) PutRepeated(inner, BoxChars[fcHorizontal], bottom, left + 1, frameAttr);
  PutRepeated(1, BoxChars[fcLowerRight], bottom, right, frameAttr);
}

// The arguments run opposite to the slot order.
void SetBoxChars(uint8_t vertical, uint8_t horizontal, uint8_t lowerRight, uint8_t upperRight,
                 uint8_t lowerLeft, uint8_t upperLeft) {
  BoxChars[fcVertical] = vertical;
  BoxChars[fcHorizontal] = horizontal;
  BoxChars[fcLowerRight] = lowerRight;
  BoxChars[fcUpperRight] = upperRight;
  BoxChars[fcLowerLeft] = lowerLeft;
  BoxChars[fcUpperLeft] = upperLeft;
}
