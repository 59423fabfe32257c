/*
 * Pins the conversions between Delphi-style values (BGR colours, virtual-key codes, shortcuts,
 * shift states) and their Qt counterparts. The tests are mostly tables of pairs run in both
 * directions, so a change to one converter shows up as a broken round trip with its inverse. Where
 * several inputs share one value, the table or a separate check fixes which form comes back.
 * Unusable input is covered too: a bad colour text throws, while a bad shortcut text gives 0. The
 * tests share no state and can run in any order.
 */
#include "platform/base/KvColor.h"
#include "platform/base/KvError.h"
#include "platform/base/KvKeys.h"
#include "platform/base/KvShortCut.h"

#include <QtGui/QKeySequence>
#include <QtGui/QPalette>
#include <gtest/gtest.h>

// Red sits in the low byte and blue in the third: 0x00336699 splits into blue 0x33, green 0x66 and
// red 0x99, which is QColor(0x99, 0x66, 0x33). A value without a name is written as $ and eight
// hex digits, and that text must read back to the same value.
TEST(KvColor, PlainColoursAreBgr) {
  const struct {
    TColor color;
    QColor qt;
    const char* text;
  } cases[] = {
      {clRed, QColor(255, 0, 0), "clRed"},
      {clBlue, QColor(0, 0, 255), "clBlue"},
      {clLime, QColor(0, 255, 0), "clLime"},
      {clNavy, QColor(0, 0, 128), "clNavy"},
      {clMoneyGreen, QColor(0xC0, 0xDC, 0xC0), "clMoneyGreen"},
      {clGray, QColor(128, 128, 128), "clGray"},  // not clDkGray: the first name wins
      {0x00336699, QColor(0x99, 0x66, 0x33), "$00336699"},
      {0x00000001, QColor(1, 0, 0), "$00000001"},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(kvColorToQColor(t.color), t.qt) << t.text;
    EXPECT_EQ(kvColorFromQColor(t.qt), t.color) << t.text;
    EXPECT_EQ(kvColorToString(t.color), t.text);
    EXPECT_EQ(kvStringToColor(t.text), t.color) << t.text;
  }
}

// These texts are read but not necessarily written back in the same form. Names match in any case,
// and numbers may be hex of fewer than eight digits or signed decimal: -16777201 is 0xFF00000F as
// a signed 32-bit value, so it gives clBtnFace.
TEST(KvColor, IdentifiersAndValues) {
  const struct {
    const char* text;
    TColor color;
  } cases[] = {
      {"clBtnFace", clBtnFace},      {"clbtnface", clBtnFace},       {"clWindow", clWindow},
      {"clWindowText", clWindowText}, {"clHighlight", clHighlight},   {"clNone", clNone},
      {"clDefault", clDefault},       {"clLtGray", clSilver},         {"$FF00000F", clBtnFace},
      {"$0000FF", clRed},             {"255", clRed},                 {"-16777201", clBtnFace},
      {"536870912", clDefault},
  };
  for (const auto& t : cases) EXPECT_EQ(kvStringToColor(t.text), t.color) << t.text;
  EXPECT_EQ(clBtnFace, static_cast<TColor>(0xFF00000F));
  EXPECT_EQ(kvColorToString(clBtnFace), "clBtnFace");
  EXPECT_EQ(kvColorToString(clNone), "clNone");
  // Without a name, a value with the 0xFF high byte falls back to hex just as a plain colour does.
  EXPECT_EQ(kvColorToString(static_cast<TColor>(0xFF000019)), "$FF000019");
  // Failure is an exception, not a default colour. $1FFFFFFFF is refused because it needs 33 bits,
  // and the prefix cl alone is not a name.
  for (const char* bad : {"czerwony", "", "$1FFFFFFFF", "cl"}) EXPECT_THROW(kvStringToColor(bad), EKvConvertError) << bad;
}

// Every role gets its own components, so a lookup of the wrong role cannot pass by chance.
TEST(KvColor, SystemColoursComeFromThePalette) {
  QPalette p;
  p.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
  p.setColor(QPalette::Active, QPalette::Base, QColor(4, 5, 6));
  p.setColor(QPalette::Active, QPalette::Text, QColor(7, 8, 9));
  p.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 11, 12));
  p.setColor(QPalette::Active, QPalette::HighlightedText, QColor(13, 14, 15));
  p.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(16, 17, 18));
  // Text is set in two groups: clWindowText must take the Active one and clGrayText the Disabled
  // one, so mixing up the groups fails the checks below.
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(19, 20, 21));
  EXPECT_EQ(kvColorToQColor(clBtnFace, &p), QColor(1, 2, 3));
  EXPECT_EQ(kvColorToQColor(clWindow, &p), QColor(4, 5, 6));
  EXPECT_EQ(kvColorToQColor(clWindowText, &p), QColor(7, 8, 9));
  EXPECT_EQ(kvColorToQColor(clHighlight, &p), QColor(10, 11, 12));
  EXPECT_EQ(kvColorToQColor(clHighlightText, &p), QColor(13, 14, 15));
  EXPECT_EQ(kvColorToQColor(clInfoBk, &p), QColor(16, 17, 18));
  EXPECT_EQ(kvColorToQColor(clGrayText, &p), QColor(19, 20, 21));
  // The palette's QColor(1, 2, 3) is packed as BGR, blue 3 highest and red 1 lowest, giving
  // 0x030201. A plain colour such as clRed passes through unchanged.
  EXPECT_EQ(kvColorToRGB(clBtnFace, &p), 0x030201);
  EXPECT_EQ(kvColorToRGB(clRed, &p), clRed);
  EXPECT_TRUE(kvColorToQColor(clBtnFace).isValid());  // without a GUI application too
  // clNone and clDefault both become an invalid QColor, so the way back cannot tell them apart: an
  // invalid colour gives clNone.
  EXPECT_FALSE(kvColorToQColor(clNone).isValid());
  EXPECT_FALSE(kvColorToQColor(clDefault).isValid());
  EXPECT_EQ(kvColorFromQColor(QColor()), clNone);
}

// A shortcut is a key code with modifier flags OR-ed in. The text lists modifiers in the fixed
// order Shift, Ctrl, Alt, whatever order the flags were combined in.
TEST(KvShortCut, TextsAsDelphiWritesThem) {
  const struct {
    TShortCut sc;
    const char* text;
  } cases[] = {
      {static_cast<TShortCut>('S' | scCtrl), "Ctrl+S"},
      {VK_F11, "F11"},
      {static_cast<TShortCut>(VK_DELETE | scShift), "Shift+Del"},
      {static_cast<TShortCut>(VK_F4 | scAlt), "Alt+F4"},
      {static_cast<TShortCut>(VK_F4 | scShift | scCtrl | scAlt), "Shift+Ctrl+Alt+F4"},
      {static_cast<TShortCut>(VK_RETURN | scCtrl), "Ctrl+Enter"},
      {VK_ESCAPE, "Esc"},
      {VK_INSERT, "Ins"},
      {VK_PRIOR, "PgUp"},
      {static_cast<TShortCut>('1' | scCtrl), "Ctrl+1"},
      {VK_NUMPAD5, "Num 5"},
      {VK_F24, "F24"},
      {static_cast<TShortCut>(VK_OEM_PERIOD | scCtrl), "Ctrl+."},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(kvShortCutToText(t.sc), t.text);
    EXPECT_EQ(kvTextToShortCut(t.text), t.sc) << t.text;
  }
  // Reading is looser than writing: modifiers in another order, lower case, blanks around the
  // parts and the long name Delete are accepted, though the writer gives Shift+Del for that key.
  EXPECT_EQ(kvTextToShortCut("ctrl+shift+s"), 'S' | scCtrl | scShift);
  EXPECT_EQ(kvTextToShortCut(" Ctrl + S "), 'S' | scCtrl);
  EXPECT_EQ(kvTextToShortCut("Delete"), VK_DELETE);
  // A text that cannot be read gives 0, the value that also means no shortcut, so a caller cannot
  // distinguish the two. Function keys run from F1 to F24, hence F0 and F25 fail.
  for (const char* bad : {"", "Ctrl+", "Hyper+S", "F25", "F0", "Ctrl+Ś", "SS"}) EXPECT_EQ(kvTextToShortCut(bad), 0) << bad;
  EXPECT_EQ(kvShortCutToText(0), "");
  // Mouse buttons have no place in a shortcut, so ssLeft is dropped.
  EXPECT_EQ(kvShortCut(VK_F2, kvShiftState({ssCtrl, ssLeft})), VK_F2 | scCtrl);
  int vk = 0;
  TShiftState s = 0;
  kvShortCutToKey(static_cast<TShortCut>('S' | scCtrl | scAlt), &vk, &s);
  EXPECT_EQ(vk, 'S');
  EXPECT_EQ(s, kvShiftState({ssCtrl, ssAlt}));
}

// The numeric keypad plus needs Qt's KeypadModifier to stay distinct; the way back must turn it
// into VK_ADD again.
TEST(KvShortCut, KeySequences) {
  const struct {
    TShortCut sc;
    QKeySequence seq;
  } cases[] = {
      {static_cast<TShortCut>('S' | scCtrl), QKeySequence(Qt::CTRL | Qt::Key_S)},
      {VK_F11, QKeySequence(Qt::Key_F11)},
      {static_cast<TShortCut>(VK_DELETE | scShift), QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
      {static_cast<TShortCut>(VK_F4 | scAlt | scCtrl), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_F4)},
      {static_cast<TShortCut>(VK_RETURN), QKeySequence(Qt::Key_Return)},
      {static_cast<TShortCut>(VK_ADD | scCtrl), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(kvShortCutToKeySequence(t.sc), t.seq) << kvShortCutToText(t.sc).toStdString();
    EXPECT_EQ(kvKeySequenceToShortCut(t.seq), t.sc) << kvShortCutToText(t.sc).toStdString();
  }
  EXPECT_TRUE(kvShortCutToKeySequence(0).isEmpty());
  EXPECT_EQ(kvKeySequenceToShortCut(QKeySequence()), 0);
}

// Several Qt keys can share one virtual key, so the reverse direction has to pick one: Key_Return
// and Key_Enter both give VK_RETURN, which maps back to Key_Return. Rows with back set to false
// skip the reverse check. A key without a code, such as a dead accent, gives 0.
TEST(KvKeys, VirtualKeysAndQtKeys) {
  const struct {
    int qt;
    Qt::KeyboardModifiers mods;
    int vk;
    bool back;  // the VK code maps back to the same Qt key
  } cases[] = {
      {Qt::Key_Return, {}, VK_RETURN, true},     {Qt::Key_Enter, {}, VK_RETURN, false},
      {Qt::Key_Escape, {}, VK_ESCAPE, true},     {Qt::Key_F1, {}, VK_F1, true},
      {Qt::Key_F24, {}, VK_F24, true},           {Qt::Key_A, {}, 'A', true},
      {Qt::Key_Z, Qt::ShiftModifier, 'Z', true}, {Qt::Key_5, {}, '5', true},
      {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD5, true}, {Qt::Key_Asterisk, Qt::KeypadModifier, VK_MULTIPLY, true},
      {Qt::Key_Exclam, {}, '1', false},          {Qt::Key_Semicolon, {}, VK_OEM_1, true},
      {Qt::Key_Comma, {}, VK_OEM_COMMA, true},   {Qt::Key_Minus, {}, VK_OEM_MINUS, true},
      {Qt::Key_Period, {}, VK_OEM_PERIOD, true}, {Qt::Key_Slash, {}, VK_OEM_2, true},
      {Qt::Key_Apostrophe, {}, VK_OEM_7, true},  {Qt::Key_Delete, {}, VK_DELETE, true},
      {Qt::Key_Insert, {}, VK_INSERT, true},     {Qt::Key_PageDown, {}, VK_NEXT, true},
      {Qt::Key_Tab, {}, VK_TAB, true},           {Qt::Key_Backtab, {}, VK_TAB, false},
      {Qt::Key_Space, {}, VK_SPACE, true},       {Qt::Key_Control, {}, VK_CONTROL, true},
      {Qt::Key_Dead_Acute, {}, 0, false},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(kvVirtualKeyFromQt(t.qt, t.mods), t.vk) << std::hex << t.qt;
    if (t.back) {
      // The keypad flag is the second half of the reverse result: VK_NUMPAD5 gives Key_5, the same
      // as the digit row, and only the flag separates them.
      bool keypad = false;
      EXPECT_EQ(kvQtKeyFromVirtualKey(t.vk, &keypad), t.qt) << t.vk;
      EXPECT_EQ(keypad, t.mods.testFlag(Qt::KeypadModifier)) << t.vk;
    }
  }
  // The reverse direction reports an unmapped code as Key_unknown, not as 0.
  EXPECT_EQ(kvQtKeyFromVirtualKey(0xFF), Qt::Key_unknown);
}

// A shift state is a bit set: ssShift is bit 0, value 1, and ssDouble is bit 6, value 64.
TEST(KvKeys, ShiftStates) {
  EXPECT_EQ(kvShiftState({ssShift}), 1u);
  EXPECT_EQ(kvShiftState({ssDouble}), 64u);
  EXPECT_EQ(kvShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton, true),
            kvShiftState({ssShift, ssCtrl, ssLeft, ssDouble}));
  // The keypad modifier leaves no bit in the state, and without the third argument ssDouble stays
  // clear.
  EXPECT_EQ(kvShiftStateFromQt(Qt::AltModifier | Qt::KeypadModifier, Qt::RightButton | Qt::MiddleButton),
            kvShiftState({ssAlt, ssRight, ssMiddle}));
  // One state holds keys and buttons together; each way back takes its own kind and ignores the
  // other, here ssLeft and then ssCtrl.
  EXPECT_EQ(kvQtModifiersFromShiftState(kvShiftState({ssShift, ssAlt, ssLeft})), Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_EQ(kvQtButtonsFromShiftState(kvShiftState({ssLeft, ssMiddle, ssCtrl})), Qt::LeftButton | Qt::MiddleButton);
}
