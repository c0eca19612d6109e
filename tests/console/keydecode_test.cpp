// The terminal key decoder: byte sequences to PC key codes.
#include "console/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Feeds the bytes as one read and takes every key out, settling a trailing
// partial sequence as after the short wait.
std::vector<TKeyCode> DecodeAll(const std::string& text) {
  TKeyBuffer buffer;
  KeyBufferAppend(buffer, Bytes(text));
  std::vector<TKeyCode> codes;
  TKeyCode code = 0;
  bool partial = false;
  for (;;) {
    if (KeyBufferTake(buffer, false, code, partial)) {
      codes.push_back(code);
    } else if (partial && KeyBufferTake(buffer, true, code, partial)) {
      codes.push_back(code);
    } else {
      break;
    }
  }
  EXPECT_EQ(buffer.Length, 0u) << text;
  return codes;
}

struct TKeyCase {
  const char* Name;
  std::string Bytes;
  std::vector<TKeyCode> Codes;
};

TEST(DecodeKey, SequencesAndBytesGiveTheirKeyCodes) {
  const TKeyCase cases[] = {
      // Letters and digits by scan code whatever the case.
      {"d", "d", {0x2064}},
      {"D", "D", {0x2044}},
      {"Alt+d",
       "\x1b"
       "d",
       {0x2000}},
      {"Alt+D",
       "\x1b"
       "D",
       {0x2000}},
      {"Ctrl+D", "\x04", {0x2004}},
      {"digits", "19!", {0x0231, 0x0A39, 0x0221}},
      {"Alt+3",
       "\x1b"
       "3",
       {0x0400}},
      {"letters of the viewer", "hmnprw", {0x2368, 0x326D, 0x316E, 0x1970, 0x1372, 0x1177}},
      {"Enter", "\r", {0x1C0D}},
      {"Space", " ", {0x3920}},
      {"Backspace as DEL", "\x7f", {0x0E08}},
      {"Tab", "\t", {0x0F09}},
      {"Shift+Tab", "\x1b[Z", {0x0F00}},
      // Cursor keys in both cursor modes; grey and keypad alike.
      {"Up", "\x1b[A", {0x4800}},
      {"Up in application mode", "\x1bOA", {0x4800}},
      {"Down Right Left", "\x1b[B\x1b[C\x1b[D", {0x5000, 0x4D00, 0x4B00}},
      {"Home xterm", "\x1b[H", {0x4700}},
      {"Home application", "\x1bOH", {0x4700}},
      {"Home tmux/screen/Linux", "\x1b[1~", {0x4700}},
      {"Home rxvt", "\x1b[7~", {0x4700}},
      {"End forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {0x4F00, 0x4F00, 0x4F00, 0x4F00}},
      {"PgUp PgDn", "\x1b[5~\x1b[6~", {0x4900, 0x5100}},
      {"Ins Del", "\x1b[2~\x1b[3~", {0x5200, 0x5300}},
      {"keypad 5", "\x1b[E\x1b[G", {0x4C00, 0x4C00}},
      // Modifier parameters.
      {"Shift+Up", "\x1b[1;2A", {0x4800}},
      {"Ctrl+Left", "\x1b[1;5D", {0x7300}},
      {"Ctrl+Right", "\x1b[1;5C", {0x7400}},
      {"Ctrl+Home Ctrl+End", "\x1b[1;5H\x1b[1;5F", {0x7700, 0x7500}},
      {"Ctrl+PgUp Ctrl+PgDn", "\x1b[5;5~\x1b[6;5~", {0x8400, 0x7600}},
      {"Ctrl+Up Ctrl+Down", "\x1b[1;5A\x1b[1;5B", {0x8D00, 0x9100}},
      {"Alt+Up", "\x1b[1;3A", {0x9800}},
      {"Ctrl+Alt+Up is Alt", "\x1b[1;7A", {0x9800}},
      {"ESC before Up is Alt+Up", "\x1b\x1b[A", {0x9800}},
      {"rxvt Ctrl+Up", "\x1bOa", {0x8D00}},
      // Function keys.
      {"F1 xterm", "\x1bOP", {0x3B00}},
      {"F1 rxvt", "\x1b[11~", {0x3B00}},
      {"F1 Linux console", "\x1b[[A", {0x3B00}},
      {"F5 Linux console", "\x1b[[E", {0x3F00}},
      {"Shift+F1", "\x1b[1;2P", {0x5400}},
      {"Ctrl+F1 old xterm", "\x1bO5P", {0x5E00}},
      {"Alt+F1", "\x1b[1;3P", {0x6800}},
      {"F2 F3 F4", "\x1bOQ\x1bOR\x1bOS", {0x3C00, 0x3D00, 0x3E00}},
      {"F5 F10", "\x1b[15~\x1b[21~", {0x3F00, 0x4400}},
      {"F11 F12", "\x1b[23~\x1b[24~", {0x8500, 0x8600}},
      {"Ctrl+F12", "\x1b[24;5~", {0x8A00}},
      // The numeric keypad in application keypad mode.
      {"keypad +", "\x1bOk", {0x4E2B}},
      {"keypad -", "\x1bOm", {0x4A2D}},
      {"keypad Enter", "\x1bOM", {0xE00D}},
      {"keypad * /", "\x1bOj\x1bOo", {0x372A, 0xE02F}},
      {"keypad digits", "\x1bOp\x1bOy", {0x5230, 0x4939}},
      // A lone ESC, ESC ESC, ESC [ and ESC O at the end.
      {"lone ESC", "\x1b", {0x011B}},
      {"two ESCs", "\x1b\x1b", {0x011B, 0x011B}},
      {"Alt+[", "\x1b[", {0x1A00}},
      {"Alt+O", "\x1bO", {0x1800}},
      // UTF-8 characters as code page 866 bytes; Cyrillic letters with the
      // scan codes of their keys on the Russian layout (G, H, D, ` keys).
      {"Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb2\xd1\x91", {0x228F, 0x23E0, 0x20A2, 0x29F1}},
      {"Cyrillic, first and last of each row",
       "\xd0\xb9\xd1\x8a\xd1\x84\xd1\x8d\xd1\x8f\xd1\x8e\xd0\x81",
       {0x10A9, 0x1BEA, 0x1EE4, 0x28ED, 0x2CEF, 0x34EE, 0x29F0}},
      {"box drawing", "\xe2\x95\x90", {0x00CD}},
      // Alt + a Cyrillic letter: its key's scan code with character 0, so
      // Alt+"в" acts as D and never as ESC.
      {"Alt+Cyrillic", "\x1b\xd0\xb2\x1b\xd0\x9f", {0x2000, 0x2200}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeAll(c.Bytes), c.Codes) << c.Name;
  }
}

TEST(DecodeKey, UnknownSequencesAreDroppedNeverTyped) {
  const TKeyCase cases[] = {
      {"focus in and out",
       "\x1b[I\x1b[O"
       "a",
       {0x1E61}},
      {"unknown CSI with parameters", "\x1b[99;7;1zq", {0x1071}},
      {"private CSI reply",
       "\x1b[?1;2c"
       "b",
       {0x3062}},
      {"unknown SS3",
       "\x1bOz"
       "c",
       {0x2E63}},
      {"unknown Linux console key",
       "\x1b[[Z"
       "d",
       {0x2064}},
      {"cut-off CSI at the end", "\x1b[1;5", {}},
      {"invalid UTF-8",
       "\xff\x80"
       "e",
       {0x1265}},
      {"UTF-8 cut by another byte",
       "\xd0"
       "f",
       {0x2166}},
      {"character outside code page 866",
       "\xe2\x82\xac"
       "g",
       {0x2267}},  // euro sign
      {"cut-off UTF-8 at the end", "\xe2\x95", {}},
      {"ESC then invalid UTF-8",
       "\x1b\xff"
       "j",
       {0x246A}},
      {"Alt + a character on no known key",
       "\x1b\xe2\x95\x90"
       "h",
       {0x2368}},
      {"Alt + a character outside code page 866",
       "\x1b\xe2\x82\xac"
       "i",
       {0x1769}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeAll(c.Bytes), c.Codes) << c.Name;
  }
}

TEST(KeyBuffer, ASequenceSplitAcrossReadsWaitsForItsRest) {
  TKeyBuffer buffer;
  TKeyCode code = 0;
  bool partial = false;
  for (const std::string& piece :
       {std::string("\x1b"), std::string("["), std::string("1;"), std::string("5")}) {
    KeyBufferAppend(buffer, Bytes(piece));
    EXPECT_FALSE(KeyBufferTake(buffer, false, code, partial)) << piece;
    EXPECT_TRUE(partial) << piece;
  }
  KeyBufferAppend(buffer, Bytes("C"
                                "x"));
  ASSERT_TRUE(KeyBufferTake(buffer, false, code, partial));
  EXPECT_EQ(code, 0x7400);  // Ctrl+Right
  ASSERT_TRUE(KeyBufferTake(buffer, false, code, partial));
  EXPECT_EQ(code, 0x2D78);
  EXPECT_FALSE(KeyBufferTake(buffer, false, code, partial));
  EXPECT_FALSE(partial);
}

TEST(KeyBuffer, ALoneEscIsEscOnlyAfterTheWait) {
  TKeyBuffer buffer;
  TKeyCode code = 0;
  bool partial = false;
  KeyBufferAppend(buffer, Bytes("\x1b"));
  EXPECT_FALSE(KeyBufferTake(buffer, false, code, partial));
  EXPECT_TRUE(partial);
  ASSERT_TRUE(KeyBufferTake(buffer, true, code, partial));
  EXPECT_EQ(code, 0x011B);
  EXPECT_EQ(buffer.Length, 0u);

  // A UTF-8 character split across reads.
  KeyBufferAppend(buffer, Bytes("\xd0"));
  EXPECT_FALSE(KeyBufferTake(buffer, false, code, partial));
  EXPECT_TRUE(partial);
  KeyBufferAppend(buffer, Bytes("\xb0"));
  ASSERT_TRUE(KeyBufferTake(buffer, false, code, partial));
  EXPECT_EQ(code, 0x21A0);  // Cyrillic small a, on the F key
}

TEST(KeyBuffer, KeepsWhatDoesNotFit) {
  TKeyBuffer buffer;
  const std::string many(buffer.Bytes.size() + 10, 'a');
  KeyBufferAppend(buffer, Bytes(many));
  EXPECT_EQ(buffer.Length, buffer.Bytes.size());
  EXPECT_EQ(KeyBufferFree(buffer), 0u);
  EXPECT_EQ(DecodeAll(std::string(3, 'a')).size(), 3u);
}

}  // namespace
