#include "console/keydecode.h"

#include <algorithm>
#include <string_view>

#include "console/cp866.h"
#include "console/mousedecode.h"
#include "console/russian_layout.h"
#include "console/utf8.h"

namespace {

constexpr uint8_t kEsc = 0x1B;

// --- The sequence table ------------------------------------------------------

// A key's codes: alone, and with Shift, Ctrl and Alt (set 1 scan codes; the
// PC keyboard has no Shift form of the cursor keys, so those repeat the
// plain code).
struct TKeyCodes {
  TKeyCode Plain, Shift, Ctrl, Alt;
};

constexpr TKeyCodes kUp{kKeyUp, kKeyUp, kKeyCtrlUp, kKeyAltUp};
constexpr TKeyCodes kDown{kKeyDown, kKeyDown, kKeyCtrlDown, kKeyAltDown};
constexpr TKeyCodes kRight{kKeyRight, kKeyRight, kKeyCtrlRight, kKeyAltRight};
constexpr TKeyCodes kLeft{kKeyLeft, kKeyLeft, kKeyCtrlLeft, kKeyAltLeft};
constexpr TKeyCodes kHome{kKeyHome, kKeyHome, kKeyCtrlHome, kKeyAltHome};
constexpr TKeyCodes kEnd{kKeyEnd, kKeyEnd, kKeyCtrlEnd, kKeyAltEnd};
constexpr TKeyCodes kBegin{kKeyBegin, kKeyBegin, kKeyCtrlBegin, kKeyBegin};  // keypad 5
constexpr TKeyCodes kIns{kKeyIns, kKeyIns, kKeyCtrlIns, kKeyAltIns};
constexpr TKeyCodes kDel{kKeyDel, kKeyDel, kKeyCtrlDel, kKeyAltDel};
constexpr TKeyCodes kPgUp{kKeyPgUp, kKeyPgUp, kKeyCtrlPgUp, kKeyAltPgUp};
constexpr TKeyCodes kPgDn{kKeyPgDn, kKeyPgDn, kKeyCtrlPgDn, kKeyAltPgDn};
constexpr TKeyCodes kBackTab{kKeyBackTab, kKeyBackTab, kKeyBackTab, kKeyBackTab};

constexpr TKeyCodes FunctionKey(int n) {
  return {FunctionKeyCode(n), FunctionKeyCode(n, TFnModifier::Shift),
          FunctionKeyCode(n, TFnModifier::Ctrl), FunctionKeyCode(n, TFnModifier::Alt)};
}

constexpr TKeyCodes Same(TKeyCode code) { return {code, code, code, code}; }

// A sequence; '_' stands for xterm's modifier parameter 2..8 (1 + Shift 1,
// Alt 2, Ctrl 4), and the pattern then gives seven rows.
struct TKeyPattern {
  std::string_view Bytes;
  TKeyCodes Codes;
};

constexpr TKeyPattern kPatterns[] = {
    // Cursor keys: normal and application cursor mode, xterm modifiers.
    {"\x1b[A", kUp},
    {"\x1bOA", kUp},
    {"\x1b[1;_A", kUp},
    {"\x1bO_A", kUp},
    {"\x1b[B", kDown},
    {"\x1bOB", kDown},
    {"\x1b[1;_B", kDown},
    {"\x1bO_B", kDown},
    {"\x1b[C", kRight},
    {"\x1bOC", kRight},
    {"\x1b[1;_C", kRight},
    {"\x1bO_C", kRight},
    {"\x1b[D", kLeft},
    {"\x1bOD", kLeft},
    {"\x1b[1;_D", kLeft},
    {"\x1bO_D", kLeft},
    // Home and End: xterm (both modes), tmux/screen/Linux console, rxvt.
    {"\x1b[H", kHome},
    {"\x1bOH", kHome},
    {"\x1b[1~", kHome},
    {"\x1b[7~", kHome},
    {"\x1b[1;_H", kHome},
    {"\x1b[1;_~", kHome},
    {"\x1b[7;_~", kHome},
    {"\x1b[F", kEnd},
    {"\x1bOF", kEnd},
    {"\x1b[4~", kEnd},
    {"\x1b[8~", kEnd},
    {"\x1b[1;_F", kEnd},
    {"\x1b[4;_~", kEnd},
    {"\x1b[8;_~", kEnd},
    // The keypad's 5 with NumLock off.
    {"\x1b[E", kBegin},
    {"\x1bOE", kBegin},
    {"\x1b[G", kBegin},
    {"\x1b[1;_E", kBegin},
    // Insert, Delete, PgUp, PgDn.
    {"\x1b[2~", kIns},
    {"\x1b[2;_~", kIns},
    {"\x1b[3~", kDel},
    {"\x1b[3;_~", kDel},
    {"\x1b[5~", kPgUp},
    {"\x1b[5;_~", kPgUp},
    {"\x1b[6~", kPgDn},
    {"\x1b[6;_~", kPgDn},
    // F1-F4: xterm SS3 and CSI forms, rxvt, the Linux console.
    {"\x1bOP", FunctionKey(1)},
    {"\x1b[1;_P", FunctionKey(1)},
    {"\x1bO1;_P", FunctionKey(1)},
    {"\x1bO_P", FunctionKey(1)},
    {"\x1b[11~", FunctionKey(1)},
    {"\x1b[11;_~", FunctionKey(1)},
    {"\x1b[[A", FunctionKey(1)},
    {"\x1bOQ", FunctionKey(2)},
    {"\x1b[1;_Q", FunctionKey(2)},
    {"\x1bO1;_Q", FunctionKey(2)},
    {"\x1bO_Q", FunctionKey(2)},
    {"\x1b[12~", FunctionKey(2)},
    {"\x1b[12;_~", FunctionKey(2)},
    {"\x1b[[B", FunctionKey(2)},
    {"\x1bOR", FunctionKey(3)},
    {"\x1b[1;_R", FunctionKey(3)},
    {"\x1bO1;_R", FunctionKey(3)},
    {"\x1bO_R", FunctionKey(3)},
    {"\x1b[13~", FunctionKey(3)},
    {"\x1b[13;_~", FunctionKey(3)},
    {"\x1b[[C", FunctionKey(3)},
    {"\x1bOS", FunctionKey(4)},
    {"\x1b[1;_S", FunctionKey(4)},
    {"\x1bO1;_S", FunctionKey(4)},
    {"\x1bO_S", FunctionKey(4)},
    {"\x1b[14~", FunctionKey(4)},
    {"\x1b[14;_~", FunctionKey(4)},
    {"\x1b[[D", FunctionKey(4)},
    // F5-F12.
    {"\x1b[15~", FunctionKey(5)},
    {"\x1b[15;_~", FunctionKey(5)},
    {"\x1b[[E", FunctionKey(5)},
    {"\x1b[17~", FunctionKey(6)},
    {"\x1b[17;_~", FunctionKey(6)},
    {"\x1b[18~", FunctionKey(7)},
    {"\x1b[18;_~", FunctionKey(7)},
    {"\x1b[19~", FunctionKey(8)},
    {"\x1b[19;_~", FunctionKey(8)},
    {"\x1b[20~", FunctionKey(9)},
    {"\x1b[20;_~", FunctionKey(9)},
    {"\x1b[21~", FunctionKey(10)},
    {"\x1b[21;_~", FunctionKey(10)},
    {"\x1b[23~", FunctionKey(11)},
    {"\x1b[23;_~", FunctionKey(11)},
    {"\x1b[24~", FunctionKey(12)},
    {"\x1b[24;_~", FunctionKey(12)},
    // rxvt: Ctrl and Shift with the cursor keys.
    {"\x1bOa", Same(kUp.Ctrl)},
    {"\x1bOb", Same(kDown.Ctrl)},
    {"\x1bOc", Same(kRight.Ctrl)},
    {"\x1bOd", Same(kLeft.Ctrl)},
    {"\x1b[a", Same(kUp.Shift)},
    {"\x1b[b", Same(kDown.Shift)},
    {"\x1b[c", Same(kRight.Shift)},
    {"\x1b[d", Same(kLeft.Shift)},
    // ESC before a cursor key: Alt + the key (tmux, screen and rxvt send it).
    {"\x1b\x1b[A", Same(kUp.Alt)},
    {"\x1b\x1b[B", Same(kDown.Alt)},
    {"\x1b\x1b[C", Same(kRight.Alt)},
    {"\x1b\x1b[D", Same(kLeft.Alt)},
    {"\x1b\x1bOA", Same(kUp.Alt)},
    {"\x1b\x1bOB", Same(kDown.Alt)},
    {"\x1b\x1bOC", Same(kRight.Alt)},
    {"\x1b\x1bOD", Same(kLeft.Alt)},
    {"\x1b\x1b[1~", Same(kHome.Alt)},
    {"\x1b\x1b[4~", Same(kEnd.Alt)},
    {"\x1b\x1b[5~", Same(kPgUp.Alt)},
    {"\x1b\x1b[6~", Same(kPgDn.Alt)},
    // Shift+Tab.
    {"\x1b[Z", kBackTab},
    // The numeric keypad in application keypad mode: its own codes for
    // + - * / and Enter, the digits as with NumLock on.
    {"\x1bOk", Same(kKeyPadPlus)},
    {"\x1bOm", Same(kKeyPadMinus)},
    {"\x1bOj", Same(kKeyPadStar)},
    {"\x1bOo", Same(kKeyPadSlash)},
    {"\x1bOM", Same(kKeyPadEnter)},
    {"\x1bOn", Same(kKeyPadDot)},
    {"\x1bOX", Same(kKeyPadEquals)},
    {"\x1bOp", Same(kKeyPad0)},
    {"\x1bOq", Same(kKeyPad1)},
    {"\x1bOr", Same(kKeyPad2)},
    {"\x1bOs", Same(kKeyPad3)},
    {"\x1bOt", Same(kKeyPad4)},
    {"\x1bOu", Same(kKeyPad5)},
    {"\x1bOv", Same(kKeyPad6)},
    {"\x1bOw", Same(kKeyPad7)},
    {"\x1bOx", Same(kKeyPad8)},
    {"\x1bOy", Same(kKeyPad9)},
};

struct TKeyRow {
  std::array<uint8_t, 8> Bytes{};
  uint8_t Length = 0;
  TKeyCode Code = 0;
};

// The code for xterm's modifier parameter: Alt first, then Ctrl, then Shift,
// as a PC keyboard reports them.
constexpr TKeyCode ModifiedCode(const TKeyCodes& codes, int parameter) {
  const int bits = parameter - 1;
  if (bits & 2) return codes.Alt;
  if (bits & 4) return codes.Ctrl;
  if (bits & 1) return codes.Shift;
  return codes.Plain;
}

constexpr size_t CountRows() {
  size_t count = 0;
  for (const auto& pattern : kPatterns) {
    count += pattern.Bytes.find('_') == std::string_view::npos ? 1 : 7;
  }
  return count;
}

constexpr TKeyRow MakeRow(std::string_view bytes, char parameter, TKeyCode code) {
  TKeyRow row;
  for (const char c : bytes) {
    row.Bytes[row.Length++] = static_cast<uint8_t>(c == '_' ? parameter : c);
  }
  row.Code = code;
  return row;
}

constexpr std::array<TKeyRow, CountRows()> BuildRows() {
  std::array<TKeyRow, CountRows()> rows{};
  size_t n = 0;
  for (const auto& pattern : kPatterns) {
    if (pattern.Bytes.find('_') == std::string_view::npos) {
      rows[n++] = MakeRow(pattern.Bytes, 0, pattern.Codes.Plain);
    } else {
      for (int parameter = 2; parameter <= 8; ++parameter) {
        rows[n++] = MakeRow(pattern.Bytes, static_cast<char>('0' + parameter),
                            ModifiedCode(pattern.Codes, parameter));
      }
    }
  }
  return rows;
}

// Every row the decoder knows: (byte sequence, key code).
constexpr auto kKeyRows = BuildRows();

// --- Plain bytes ---------------------------------------------------------------

// Set 1 scan codes of the printable ASCII characters on a US keyboard.
constexpr std::array<uint8_t, 128> BuildScanCodes() {
  std::array<uint8_t, 128> scan{};
  constexpr std::string_view kRows[] = {
      // Unshifted and shifted characters, each with the scan code of its key.
      "1!\x02"
      "2@\x03"
      "3#\x04"
      "4$\x05"
      "5%\x06"
      "6^\x07"
      "7&\x08"
      "8*\x09"
      "9(\x0a"
      "0)\x0b"
      "-_\x0c"
      "=+\x0d"
      "[{\x1a"
      "]}\x1b"
      ";:\x27"
      "'\"\x28"
      "`~\x29"
      "\\|\x2b"
      ",<\x33"
      ".>\x34"
      "/?\x35"
      "  \x39",
      "qQ\x10"
      "wW\x11"
      "eE\x12"
      "rR\x13"
      "tT\x14"
      "yY\x15"
      "uU\x16"
      "iI\x17"
      "oO\x18"
      "pP\x19"
      "aA\x1e"
      "sS\x1f"
      "dD\x20"
      "fF\x21"
      "gG\x22"
      "hH\x23"
      "jJ\x24"
      "kK\x25"
      "lL\x26"
      "zZ\x2c"
      "xX\x2d"
      "cC\x2e"
      "vV\x2f"
      "bB\x30"
      "nN\x31"
      "mM\x32",
  };
  for (const auto row : kRows) {
    for (size_t i = 0; i + 2 < row.size(); i += 3) {
      scan[static_cast<uint8_t>(row[i])] = static_cast<uint8_t>(row[i + 2]);
      scan[static_cast<uint8_t>(row[i + 1])] = static_cast<uint8_t>(row[i + 2]);
    }
  }
  return scan;
}

constexpr auto kScanCodes = BuildScanCodes();

// The key code of one byte below 80h other than ESC.
TKeyCode PlainByteCode(uint8_t byte) {
  switch (byte) {
    case 0x7F:
    case 0x08:
      return kKeyBackspace;  // terminals send DEL or Ctrl+H
    case 0x09:
      return kKeyTab;
    case 0x0D:
      return kKeyEnter;
    case 0x0A:
      return kKeyCtrlEnter;
    case 0x00:
      return kKeyCtrlAt;
    case 0x1C:
      return kKeyCtrlBackslash;
    case 0x1D:
      return kKeyCtrlBracket;
    case 0x1E:
      return kKeyCtrlCaret;
    case 0x1F:
      return kKeyCtrlUnderscore;
    default:
      break;
  }
  if (byte < 0x20) {
    // Ctrl + letter: the letter's scan code with the control character.
    return static_cast<TKeyCode>((kScanCodes['a' + byte - 1] << 8) | byte);
  }
  return static_cast<TKeyCode>((kScanCodes[byte] << 8) | byte);
}

// Alt + the key of a byte below 80h other than ESC: the scan code with
// character 0, so letters and digits keep their scan codes.
TKeyCode AltByteCode(uint8_t byte) { return static_cast<TKeyCode>(PlainByteCode(byte) & 0xFF00); }

// A UTF-8 character at the start of bytes (first byte 80h or above): the code
// page 866 byte that shows it, with the scan code of its key for a Cyrillic
// letter (the Russian layout) and 0 for any other character. A character
// code page 866 has no byte for comes as '?' with scan code 0 (its text, as
// KeyBufferTake gives it, is the character itself).
TKeyMatch DecodeUtf8(std::span<const uint8_t> bytes, bool noMoreBytes, TKeyCode& code,
                     size_t& used) {
  char32_t value = 0;
  const int length = Utf8Decode(bytes.data(), bytes.size(), value);
  if (length > 0) {
    used = static_cast<size_t>(length);
    const int cp866 = UnicodeToCp866(value);
    code = cp866 < 0 ? KeyWithChar(0, '?')
                     : static_cast<TKeyCode>((RussianLayoutScanCode(value) << 8) | cp866);
    return kmComplete;
  }
  // No character: the start of one still to come, or bytes that are none
  // (an invalid lead, a byte that is no continuation byte, an overlong form,
  // a surrogate, a value past U+10FFFF), dropped with the continuation bytes
  // that follow their lead.
  const auto need = static_cast<size_t>(Utf8SequenceLength(bytes[0]));
  size_t i = 1;
  while (i < need && i < bytes.size() && (bytes[i] & 0xC0) == 0x80) ++i;
  if (need > 0 && i < need && i == bytes.size() && !noMoreBytes) return kmPartial;
  used = i;
  return kmInvalid;
}

// The length of an escape sequence of the CSI (ESC [) or SS3 (ESC O) form:
// parameter bytes 30h-3Fh, intermediate bytes 20h-2Fh, a final byte
// 40h-7Eh. 0 when the bytes so far are its start, -1 when they break it.
int SequenceLength(std::span<const uint8_t> bytes) {
  size_t i = 2;
  // The Linux console's F1-F5: ESC [ [ and one more byte.
  if (bytes[1] == '[' && bytes.size() > 2 && bytes[2] == '[') {
    return bytes.size() > 3 ? 4 : 0;
  }
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i == bytes.size()) return 0;
  if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return static_cast<int>(i + 1);
  return -1;
}

}  // namespace

TKeyMatch DecodeKey(std::span<const uint8_t> bytes, bool noMoreBytes, TKeyCode& code,
                    size_t& used) {
  const uint8_t first = bytes[0];
  if (first >= 0x80) return DecodeUtf8(bytes, noMoreBytes, code, used);
  if (first != kEsc) {
    code = PlainByteCode(first);
    used = 1;
    return kmComplete;
  }

  // A row of the table, or the start of one.
  bool prefix = false;
  for (const auto& row : kKeyRows) {
    const size_t n = std::min<size_t>(row.Length, bytes.size());
    if (!std::equal(row.Bytes.begin(), row.Bytes.begin() + n, bytes.begin())) continue;
    if (n == row.Length) {
      code = row.Code;
      used = row.Length;
      return kmComplete;
    }
    prefix = true;
  }

  if (bytes.size() == 1) {
    if (!noMoreBytes) return kmPartial;
    code = kKeyEsc;
    used = 1;
    return kmComplete;
  }

  const uint8_t second = bytes[1];
  if (second == '[' && bytes.size() > 2 && (bytes[2] == 'M' || bytes[2] == '<')) {
    return DecodeMouse(bytes, noMoreBytes, code, used);
  }
  if (second == '[' || second == 'O') {
    const int length = SequenceLength(bytes);
    if (length == 0 && !noMoreBytes) return kmPartial;
    if (length == 0 && bytes.size() == 2) {
      // Only ESC [ or ESC O came: Alt + that key.
      code = AltByteCode(second);
      used = 2;
      return kmComplete;
    }
    // A sequence the table does not know (or a broken one): dropped whole.
    used = length > 0 ? static_cast<size_t>(length) : (length == 0 ? bytes.size() : 2);
    return kmInvalid;
  }
  if (prefix && !noMoreBytes) return kmPartial;
  if (second >= 0x80) {
    // Alt + a character sent as UTF-8: the scan code of its key with
    // character 0, as for a Latin letter. A character on no known key, or
    // bytes that are no character, give no key at all: never a plain ESC,
    // which would leave the viewer.
    const TKeyMatch match = DecodeUtf8(bytes.subspan(1), noMoreBytes, code, used);
    if (match == kmPartial) return kmPartial;
    used += 1;
    code &= 0xFF00;
    return match == kmComplete && code != 0 ? kmComplete : kmInvalid;
  }
  if (second == kEsc) {
    // ESC, then a key of its own.
    code = kKeyEsc;
    used = 1;
    return kmComplete;
  }
  code = AltByteCode(second);
  used = 2;
  return kmComplete;
}

size_t KeyBufferFree(const TKeyBuffer& buffer) { return buffer.Bytes.size() - buffer.Length; }

void KeyBufferAppend(TKeyBuffer& buffer, std::span<const uint8_t> bytes) {
  const size_t n = std::min(bytes.size(), KeyBufferFree(buffer));
  std::copy(bytes.begin(), bytes.begin() + n, buffer.Bytes.begin() + buffer.Length);
  buffer.Length += n;
}

bool KeyBufferTake(TKeyBuffer& buffer, bool noMoreBytes, TKeyCode& code, bool& partial,
                   std::string* text) {
  partial = false;
  while (buffer.Length > 0) {
    size_t used = 0;
    const TKeyMatch match = DecodeKey(std::span<const uint8_t>(buffer.Bytes.data(), buffer.Length),
                                      noMoreBytes, code, used);
    if (match == kmPartial) {
      partial = true;
      return false;
    }
    used = std::clamp<size_t>(used, 1, buffer.Length);
    if (match == kmComplete && text != nullptr) {
      // A key that types a character: its bytes as the terminal sent them.
      const uint8_t first = buffer.Bytes[0];
      const bool types = first >= 0x20 && first != 0x7F;
      text->assign(types ? reinterpret_cast<const char*>(buffer.Bytes.data()) : "",
                   types ? used : 0);
    }
    std::copy(buffer.Bytes.begin() + used, buffer.Bytes.begin() + buffer.Length,
              buffer.Bytes.begin());
    buffer.Length -= used;
    if (match == kmComplete) return true;
  }
  return false;
}
