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
      {"d", "d", {KeyWithChar(kScanD, 'd')}},
      {"D", "D", {KeyWithChar(kScanD, 'D')}},
      {"Alt+d",
       "\x1b"
       "d",
       {KeyWithChar(kScanD, 0)}},
      {"Alt+D",
       "\x1b"
       "D",
       {KeyWithChar(kScanD, 0)}},
      {"Ctrl+D", "\x04", {KeyWithChar(kScanD, 0x04)}},
      {"digits", "19!", {DigitKey(1), DigitKey(9), 0x0221}},
      {"Alt+3",
       "\x1b"
       "3",
       {0x0400}},
      {"letters of the viewer",
       "hmnprw",
       {KeyWithChar(kScanH, 'h'), KeyWithChar(kScanM, 'm'), KeyWithChar(kScanN, 'n'),
        KeyWithChar(kScanP, 'p'), KeyWithChar(kScanR, 'r'), KeyWithChar(kScanW, 'w')}},
      {"Enter", "\r", {kKeyEnter}},
      {"Space", " ", {kKeySpace}},
      {"Backspace as DEL", "\x7f", {kKeyBackspace}},
      {"Tab", "\t", {kKeyTab}},
      {"Shift+Tab", "\x1b[Z", {kKeyBackTab}},
      // Cursor keys in both cursor modes; grey and keypad alike.
      {"Up", "\x1b[A", {kKeyUp}},
      {"Up in application mode", "\x1bOA", {kKeyUp}},
      {"Down Right Left", "\x1b[B\x1b[C\x1b[D", {kKeyDown, kKeyRight, kKeyLeft}},
      {"Home xterm", "\x1b[H", {kKeyHome}},
      {"Home application", "\x1bOH", {kKeyHome}},
      {"Home tmux/screen/Linux", "\x1b[1~", {kKeyHome}},
      {"Home rxvt", "\x1b[7~", {kKeyHome}},
      {"End forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {kKeyEnd, kKeyEnd, kKeyEnd, kKeyEnd}},
      {"PgUp PgDn", "\x1b[5~\x1b[6~", {kKeyPgUp, kKeyPgDn}},
      {"Ins Del", "\x1b[2~\x1b[3~", {kKeyIns, kKeyDel}},
      {"keypad 5", "\x1b[E\x1b[G", {kKeyBegin, kKeyBegin}},
      // Modifier parameters.
      {"Shift+Up", "\x1b[1;2A", {kKeyUp}},
      {"Ctrl+Left", "\x1b[1;5D", {kKeyCtrlLeft}},
      {"Ctrl+Right", "\x1b[1;5C", {kKeyCtrlRight}},
      {"Ctrl+Home Ctrl+End", "\x1b[1;5H\x1b[1;5F", {kKeyCtrlHome, kKeyCtrlEnd}},
      {"Ctrl+PgUp Ctrl+PgDn", "\x1b[5;5~\x1b[6;5~", {kKeyCtrlPgUp, kKeyCtrlPgDn}},
      {"Ctrl+Up Ctrl+Down", "\x1b[1;5A\x1b[1;5B", {kKeyCtrlUp, kKeyCtrlDown}},
      {"Alt+Up", "\x1b[1;3A", {kKeyAltUp}},
      {"Ctrl+Alt+Up is Alt", "\x1b[1;7A", {kKeyAltUp}},
      {"ESC before Up is Alt+Up", "\x1b\x1b[A", {kKeyAltUp}},
      {"rxvt Ctrl+Up", "\x1bOa", {kKeyCtrlUp}},
      // Function keys.
      {"F1 xterm", "\x1bOP", {FunctionKeyCode(1)}},
      {"F1 rxvt", "\x1b[11~", {FunctionKeyCode(1)}},
      {"F1 Linux console", "\x1b[[A", {FunctionKeyCode(1)}},
      {"F5 Linux console", "\x1b[[E", {FunctionKeyCode(5)}},
      {"Shift+F1", "\x1b[1;2P", {FunctionKeyCode(1, TFnModifier::Shift)}},
      {"Ctrl+F1 old xterm", "\x1bO5P", {FunctionKeyCode(1, TFnModifier::Ctrl)}},
      {"Alt+F1", "\x1b[1;3P", {FunctionKeyCode(1, TFnModifier::Alt)}},
      {"F2 F3 F4",
       "\x1bOQ\x1bOR\x1bOS",
       {FunctionKeyCode(2), FunctionKeyCode(3), FunctionKeyCode(4)}},
      {"F5 F10", "\x1b[15~\x1b[21~", {FunctionKeyCode(5), FunctionKeyCode(10)}},
      {"F11 F12", "\x1b[23~\x1b[24~", {FunctionKeyCode(11), FunctionKeyCode(12)}},
      {"Ctrl+F12", "\x1b[24;5~", {FunctionKeyCode(12, TFnModifier::Ctrl)}},
      // The numeric keypad in application keypad mode.
      {"keypad +", "\x1bOk", {kKeyPadPlus}},
      {"keypad -", "\x1bOm", {kKeyPadMinus}},
      {"keypad Enter", "\x1bOM", {kKeyPadEnter}},
      {"keypad * /", "\x1bOj\x1bOo", {kKeyPadStar, kKeyPadSlash}},
      {"keypad digits", "\x1bOp\x1bOy", {kKeyPad0, kKeyPad9}},
      // A lone ESC, ESC ESC, ESC [ and ESC O at the end.
      {"lone ESC", "\x1b", {kKeyEsc}},
      {"two ESCs", "\x1b\x1b", {kKeyEsc, kKeyEsc}},
      {"Alt+[", "\x1b[", {0x1A00}},
      {"Alt+O", "\x1bO", {KeyWithChar(kScanO, 0)}},
      // UTF-8 characters as code page 866 bytes; Cyrillic letters with the
      // scan codes of their keys on the Russian layout (G, H, D, ` keys).
      {"Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb2\xd1\x91", {0x228F, 0x23E0, 0x20A2, 0x29F1}},
      {"Cyrillic, first and last of each row",
       "\xd0\xb9\xd1\x8a\xd1\x84\xd1\x8d\xd1\x8f\xd1\x8e\xd0\x81",
       {0x10A9, 0x1BEA, 0x1EE4, 0x28ED, 0x2CEF, 0x34EE, 0x29F0}},
      {"box drawing", "\xe2\x95\x90", {0x00CD}},
      // A character code page 866 has no byte for: '?' on no key (its text
      // tells what it is).
      {"character outside code page 866",
       "\xe2\x82\xac"
       "g",
       {KeyWithChar(0, '?'), KeyWithChar(kScanG, 'g')}},  // euro sign
      // Alt + a Cyrillic letter: its key's scan code with character 0, so
      // Alt+"в" acts as D and never as ESC.
      {"Alt+Cyrillic",
       "\x1b\xd0\xb2\x1b\xd0\x9f",
       {KeyWithChar(kScanD, 0), KeyWithChar(kScanG, 0)}},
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
       {KeyWithChar(kScanA, 'a')}},
      {"unknown CSI with parameters", "\x1b[99;7;1zq", {KeyWithChar(kScanQ, 'q')}},
      {"private CSI reply",
       "\x1b[?1;2c"
       "b",
       {KeyWithChar(kScanB, 'b')}},
      {"unknown SS3",
       "\x1bOz"
       "c",
       {KeyWithChar(kScanC, 'c')}},
      {"unknown Linux console key",
       "\x1b[[Z"
       "d",
       {KeyWithChar(kScanD, 'd')}},
      {"cut-off CSI at the end", "\x1b[1;5", {}},
      {"invalid UTF-8",
       "\xff\x80"
       "e",
       {KeyWithChar(kScanE, 'e')}},
      {"UTF-8 cut by another byte",
       "\xd0"
       "f",
       {KeyWithChar(kScanF, 'f')}},
      {"cut-off UTF-8 at the end", "\xe2\x95", {}},
      // Sequences of the right shape but no character: no key, and the
      // prompt never gets them as text.
      {"overlong UTF-8 slash",
       "\xe0\x80\xaf"
       "k",
       {KeyWithChar(kScanK, 'k')}},
      {"UTF-8 surrogate",
       "\xed\xa0\x80"
       "l",
       {KeyWithChar(kScanL, 'l')}},
      {"UTF-8 past U+10FFFF",
       "\xf4\x90\x80\x80"
       "m",
       {KeyWithChar(kScanM, 'm')}},
      {"ESC then invalid UTF-8",
       "\x1b\xff"
       "j",
       {KeyWithChar(kScanJ, 'j')}},
      {"Alt + a character on no known key",
       "\x1b\xe2\x95\x90"
       "h",
       {KeyWithChar(kScanH, 'h')}},
      {"Alt + a character outside code page 866",
       "\x1b\xe2\x82\xac"
       "i",
       {KeyWithChar(kScanI, 'i')}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeAll(c.Bytes), c.Codes) << c.Name;
  }
}

// Mouse reports in xterm's X10 form (ESC [ M and three bytes of 32 + value)
// and the SGR form (ESC [ < button ; column ; row, M or m): a wheel notch
// is a key, every other report is used whole and gives none, so none of its
// bytes is ever typed.
TEST(DecodeKey, MouseReportsGiveTheWheelOrNothing) {
  const TKeyCase cases[] = {
      {"SGR wheel up", "\x1b[<64;10;5M", {kKeyWheelUp}},
      {"SGR wheel down", "\x1b[<65;1;1M", {kKeyWheelDown}},
      {"SGR Ctrl+wheel down", "\x1b[<81;300;200M", {kKeyWheelDown}},
      {"SGR Shift+Alt+wheel up", "\x1b[<76;2;2M", {kKeyWheelUp}},
      {"SGR click and release", "\x1b[<0;10;5M\x1b[<0;10;5ma", {KeyWithChar(kScanA, 'a')}},
      {"SGR right button", "\x1b[<2;10;5Mb", {KeyWithChar(kScanB, 'b')}},
      {"SGR motion with a button", "\x1b[<32;10;5Mc", {KeyWithChar(kScanC, 'c')}},
      {"SGR wheel tilted sideways", "\x1b[<66;10;5M\x1b[<67;10;5Md", {KeyWithChar(kScanD, 'd')}},
      {"SGR wheel as a release", "\x1b[<64;10;5m", {}},
      {"SGR short of a field", "\x1b[<64;10Me", {KeyWithChar(kScanE, 'e')}},
      {"SGR cut off at the end", "\x1b[<64;10", {}},
      {"X10 wheel up", "\x1b[M`!!", {kKeyWheelUp}},
      {"X10 wheel down", "\x1b[Ma!!", {kKeyWheelDown}},
      {"X10 click and release", "\x1b[M !!\x1b[M#!!f", {KeyWithChar(kScanF, 'f')}},
      {"X10 far cells: coordinate bytes past 7Fh", "\x1b[Ma\xff\xfe", {kKeyWheelDown}},
      {"X10 coordinates that read as letters",
       "\x1b[M`qqg",
       {kKeyWheelUp, KeyWithChar(kScanG, 'g')}},
      {"X10 cut off at the end", "\x1b[M`", {}},
      {"two notches at once", "\x1b[<65;1;1M\x1b[<65;1;1M", {kKeyWheelDown, kKeyWheelDown}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeAll(c.Bytes), c.Codes) << c.Name;
  }
}

// A mouse report split across reads at any byte waits for its rest: never
// an ESC (which would leave the viewer) and never keys of its bytes.
TEST(KeyBuffer, AMouseReportSplitAcrossReadsWaitsForItsRest) {
  const struct {
    std::string Report;
    TKeyCode Code;
  } reports[] = {{"\x1b[<65;120;48M", kKeyWheelDown}, {"\x1b[M`+,", kKeyWheelUp}};
  for (const auto& report : reports) {
    for (size_t cut = 1; cut < report.Report.size(); ++cut) {
      TKeyBuffer buffer;
      TKeyCode code = 0;
      bool partial = false;
      KeyBufferAppend(buffer, Bytes(report.Report.substr(0, cut)));
      EXPECT_FALSE(KeyBufferTake(buffer, false, code, partial)) << report.Report << " at " << cut;
      EXPECT_TRUE(partial) << report.Report << " at " << cut;
      KeyBufferAppend(buffer, Bytes(report.Report.substr(cut)));
      ASSERT_TRUE(KeyBufferTake(buffer, false, code, partial)) << report.Report << " at " << cut;
      EXPECT_EQ(code, report.Code) << report.Report << " at " << cut;
      EXPECT_EQ(buffer.Length, 0u) << report.Report << " at " << cut;
    }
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
  EXPECT_EQ(code, kKeyCtrlRight);  // Ctrl+Right
  ASSERT_TRUE(KeyBufferTake(buffer, false, code, partial));
  EXPECT_EQ(code, KeyWithChar(kScanX, 'x'));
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
  EXPECT_EQ(code, kKeyEsc);
  EXPECT_EQ(buffer.Length, 0u);

  // A UTF-8 character split across reads.
  KeyBufferAppend(buffer, Bytes("\xd0"));
  EXPECT_FALSE(KeyBufferTake(buffer, false, code, partial));
  EXPECT_TRUE(partial);
  KeyBufferAppend(buffer, Bytes("\xb0"));
  ASSERT_TRUE(KeyBufferTake(buffer, false, code, partial));
  EXPECT_EQ(code, 0x21A0);  // Cyrillic small a, on the F key
}

// The text of each key: the bytes of a character as the terminal sent them,
// nothing for control bytes, escape sequences and Alt + key.
TEST(KeyBuffer, TextOfTheKeysTaken) {
  const struct {
    const char* Bytes;
    std::vector<std::string> Texts;
  } cases[] = {
      {"ab", {"a", "b"}},
      {"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", {"\xc3\xa4", "\xe2\x82\xac", "\xf0\x9f\x98\x80"}},
      {"\xd0\xb4 ", {"\xd0\xb4", " "}},
      {"\r\x7f\t\x01", {"", "", "", ""}},
      {"\x1b[A\x1bx\x1b\xd0\xb2", {"", "", ""}},
      {"\x1b", {""}},
  };
  for (const auto& c : cases) {
    TKeyBuffer buffer;
    KeyBufferAppend(buffer, Bytes(c.Bytes));
    TKeyCode code = 0;
    bool partial = false;
    std::string text = "left over";
    std::vector<std::string> texts;
    while (KeyBufferTake(buffer, true, code, partial, &text)) texts.push_back(text);
    EXPECT_EQ(texts, c.Texts) << c.Bytes;
  }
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
