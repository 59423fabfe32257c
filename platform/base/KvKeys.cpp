/*
 * Translates keys, modifiers and mouse buttons between Qt's values and the Windows and Delphi
 * ones, in both directions. Letters, digits, function keys and the number pad are worked out by
 * range, and what is left goes through one table that both key lookups scan from the top. Row
 * order in that table therefore matters: the first row with a given VK code decides which Qt key
 * comes back. The shift-state functions copy bit by bit and drop whatever has no counterpart.
 */
#include "platform/base/KvKeys.h"

namespace {

// Several rows may share a VK code, one for each Qt key that lands on it, so Tab and Backtab both
// give VK_TAB.
struct KeyPair {
  int vk;
  int qt;
};

// One row per VK code; the first row of a Qt key is its VK code.
constexpr KeyPair kKeys[] = {
    {VK_BACK, Qt::Key_Backspace},   {VK_TAB, Qt::Key_Tab},          {VK_TAB, Qt::Key_Backtab},
    {VK_CLEAR, Qt::Key_Clear},      {VK_RETURN, Qt::Key_Return},    {VK_RETURN, Qt::Key_Enter},
    {VK_SHIFT, Qt::Key_Shift},      {VK_CONTROL, Qt::Key_Control},  {VK_MENU, Qt::Key_Alt},
    {VK_PAUSE, Qt::Key_Pause},      {VK_CAPITAL, Qt::Key_CapsLock}, {VK_ESCAPE, Qt::Key_Escape},
    {VK_SPACE, Qt::Key_Space},      {VK_PRIOR, Qt::Key_PageUp},     {VK_NEXT, Qt::Key_PageDown},
    {VK_END, Qt::Key_End},          {VK_HOME, Qt::Key_Home},        {VK_LEFT, Qt::Key_Left},
    {VK_UP, Qt::Key_Up},            {VK_RIGHT, Qt::Key_Right},      {VK_DOWN, Qt::Key_Down},
    {VK_SELECT, Qt::Key_Select},    {VK_PRINT, Qt::Key_Print},      {VK_EXECUTE, Qt::Key_Execute},
    {VK_SNAPSHOT, Qt::Key_SysReq},  {VK_INSERT, Qt::Key_Insert},    {VK_DELETE, Qt::Key_Delete},
    {VK_HELP, Qt::Key_Help},        {VK_LWIN, Qt::Key_Meta},        {VK_RWIN, Qt::Key_Super_R},
    {VK_APPS, Qt::Key_Menu},        {VK_SLEEP, Qt::Key_Sleep},      {VK_NUMLOCK, Qt::Key_NumLock},
    {VK_SCROLL, Qt::Key_ScrollLock},{VK_VOLUME_MUTE, Qt::Key_VolumeMute},
    {VK_VOLUME_DOWN, Qt::Key_VolumeDown}, {VK_VOLUME_UP, Qt::Key_VolumeUp},
    {VK_OEM_1, Qt::Key_Semicolon},  {VK_OEM_1, Qt::Key_Colon},      {VK_OEM_PLUS, Qt::Key_Equal},
    {VK_OEM_PLUS, Qt::Key_Plus},    {VK_OEM_COMMA, Qt::Key_Comma},  {VK_OEM_COMMA, Qt::Key_Less},
    {VK_OEM_MINUS, Qt::Key_Minus},  {VK_OEM_MINUS, Qt::Key_Underscore}, {VK_OEM_PERIOD, Qt::Key_Period},
    {VK_OEM_PERIOD, Qt::Key_Greater}, {VK_OEM_2, Qt::Key_Slash},    {VK_OEM_2, Qt::Key_Question},
    {VK_OEM_3, Qt::Key_QuoteLeft},  {VK_OEM_3, Qt::Key_AsciiTilde}, {VK_OEM_4, Qt::Key_BracketLeft},
    {VK_OEM_4, Qt::Key_BraceLeft},  {VK_OEM_5, Qt::Key_Backslash},  {VK_OEM_5, Qt::Key_Bar},
    {VK_OEM_6, Qt::Key_BracketRight}, {VK_OEM_6, Qt::Key_BraceRight}, {VK_OEM_7, Qt::Key_Apostrophe},
    {VK_OEM_7, Qt::Key_QuoteDbl},
    // Shifted digits on a US keyboard.
    {'1', Qt::Key_Exclam}, {'2', Qt::Key_At}, {'3', Qt::Key_NumberSign}, {'4', Qt::Key_Dollar},
    {'5', Qt::Key_Percent}, {'6', Qt::Key_AsciiCircum}, {'7', Qt::Key_Ampersand}, {'8', Qt::Key_Asterisk},
    {'9', Qt::Key_ParenLeft}, {'0', Qt::Key_ParenRight},
};

}  // namespace

// The keypad is tried first because Qt uses the same key value for both digit rows: Key_5 with
// KeypadModifier gives 0x60 + 5 = 0x65, without it 0x35. A keypad key not handled in that block,
// such as Home, falls through to the ordinary rules.
int kvVirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
    switch (qtKey) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      // Both separators give VK_DECIMAL; the way back yields Key_Period, so a keypad comma does
      // not survive a round trip.
      case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      case Qt::Key_Enter: return VK_RETURN;
      default: break;
    }
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;       // same codes as 'A'..'Z'
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;       // same codes as '0'..'9'
  // Both sides number the function keys without gaps, so F5 gives 0x70 + 4 = 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  for (const auto& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

int kvQtKeyFromVirtualKey(int vk, bool* keypad) {
  // Cleared before any return, so the caller's flag is defined on every path, including an unknown
  // code.
  if (keypad) *keypad = false;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
  // The range 0x60 to 0x6F holds the keypad digits and operators. VK_SEPARATOR lies inside it but
  // has no Qt key here; it goes on to the table, finds no row and ends as Key_unknown.
  if ((vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) && vk != VK_SEPARATOR) {
    if (keypad) *keypad = true;
    if (vk <= VK_NUMPAD9) return Qt::Key_0 + (vk - VK_NUMPAD0);
    switch (vk) {
      case VK_MULTIPLY: return Qt::Key_Asterisk;
      case VK_ADD: return Qt::Key_Plus;
      case VK_SUBTRACT: return Qt::Key_Minus;
      case VK_DECIMAL: return Qt::Key_Period;
      // Only VK_DIVIDE can still get here.
      default: return Qt::Key_Slash;
    }
  }
  // The table knows just the side-neutral codes, so left and right variants are folded here. The
  // side is lost: Key_Shift converts back to VK_SHIFT.
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return Qt::Key_Shift;
    case VK_LCONTROL: case VK_RCONTROL: return Qt::Key_Control;
    case VK_LMENU: case VK_RMENU: return Qt::Key_Alt;
    default: break;
  }
  // The first match wins: VK_TAB gives Key_Tab, not Key_Backtab, and VK_OEM_1 gives the semicolon,
  // not the colon. The shifted-digit rows are not reached from this side, since digits returned
  // above.
  for (const auto& k : kKeys)
    if (k.vk == vk) return k.qt;
  return Qt::Key_unknown;
}

// Each flag sets bit 1 << ordinal: Shift with the left button gives (1 << 0) | (1 << 3) = 9. Meta
// and the extra mouse buttons leave no trace.
TShiftState kvShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool doubleClick) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= 1u << ssShift;
  if (modifiers & Qt::AltModifier) s |= 1u << ssAlt;
  if (modifiers & Qt::ControlModifier) s |= 1u << ssCtrl;
  if (buttons & Qt::LeftButton) s |= 1u << ssLeft;
  if (buttons & Qt::RightButton) s |= 1u << ssRight;
  if (buttons & Qt::MiddleButton) s |= 1u << ssMiddle;
  if (doubleClick) s |= 1u << ssDouble;
  return s;
}

// Reads just the three keyboard bits; a state of 9 (Shift and left button) gives ShiftModifier
// alone.
Qt::KeyboardModifiers kvQtModifiersFromShiftState(TShiftState state) {
  Qt::KeyboardModifiers m;
  if (state & (1u << ssShift)) m |= Qt::ShiftModifier;
  if (state & (1u << ssAlt)) m |= Qt::AltModifier;
  if (state & (1u << ssCtrl)) m |= Qt::ControlModifier;
  return m;
}

Qt::MouseButtons kvQtButtonsFromShiftState(TShiftState state) {
  Qt::MouseButtons b;
  if (state & (1u << ssLeft)) b |= Qt::LeftButton;
  if (state & (1u << ssRight)) b |= Qt::RightButton;
  if (state & (1u << ssMiddle)) b |= Qt::MiddleButton;
  return b;
}
