/*
 * Converts shortcuts between a number, Delphi-style text and a QKeySequence. The number is the
 * common form: a VK code in the low byte with modifier flags added to it. One name table serves
 * writing and reading, and the Qt conversions rely on the VK translation functions for the key
 * itself. Input that names no known key gives scNone, or an empty text or sequence.
 */
#include "platform/base/KvShortCut.h"

#include <QtGui/QKeySequence>

namespace {

struct KeyName {
  int vk;
  const char* name;
};

// Names Delphi gives keys without a character of their own.
constexpr KeyName kNames[] = {
    {VK_BACK, "BkSp"},        {VK_TAB, "Tab"},           {VK_ESCAPE, "Esc"},       {VK_RETURN, "Enter"},
    {VK_SPACE, "Space"},      {VK_PRIOR, "PgUp"},        {VK_NEXT, "PgDn"},        {VK_END, "End"},
    {VK_HOME, "Home"},        {VK_LEFT, "Left"},         {VK_UP, "Up"},            {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},        {VK_INSERT, "Ins"},        {VK_DELETE, "Del"},       {VK_PAUSE, "Pause"},
    {VK_CAPITAL, "Caps Lock"},{VK_NUMLOCK, "Num Lock"},  {VK_SCROLL, "Scroll Lock"}, {VK_SNAPSHOT, "Print Screen"},
    {VK_APPS, "Application"}, {VK_CLEAR, "Clear"},       {VK_HELP, "Help"},
    {VK_MULTIPLY, "Num *"},   {VK_ADD, "Num +"},         {VK_SUBTRACT, "Num -"},   {VK_DECIMAL, "Num Del"},
    {VK_DIVIDE, "Num /"},     {VK_OEM_1, ";"},           {VK_OEM_PLUS, "="},       {VK_OEM_COMMA, ","},
    {VK_OEM_MINUS, "-"},      {VK_OEM_PERIOD, "."},      {VK_OEM_2, "/"},          {VK_OEM_3, "`"},
    {VK_OEM_4, "["},          {VK_OEM_5, "\\"},          {VK_OEM_6, "]"},          {VK_OEM_7, "'"},
    // Read only: other spellings in use.
    {VK_RETURN, "Return"},    {VK_ESCAPE, "Escape"},     {VK_DELETE, "Delete"},    {VK_INSERT, "Insert"},
    {VK_BACK, "Backspace"},   {VK_PRIOR, "PageUp"},      {VK_NEXT, "PageDown"},
};

// Function keys count from one: 0x74 - 0x70 + 1 gives "F5". In the table the first row of a code
// wins, so VK_RETURN is written "Enter" although "Return" is also read. An empty result means the
// key has no name.
QString keyName(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return QString(QChar(vk));
  if (vk >= VK_F1 && vk <= VK_F24) return QStringLiteral("F%1").arg(vk - VK_F1 + 1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return QStringLiteral("Num %1").arg(vk - VK_NUMPAD0);
  for (const auto& k : kNames)
    if (k.vk == vk) return QString::fromLatin1(k.name);
  return QString();
}

// Ignores case and returns 0 for an unknown name. A single character that is no letter or digit,
// such as ";", goes on to the table.
int keyFromName(const QString& name) {
  if (name.size() == 1) {
    const QChar c = name[0].toUpper();
    if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
      return c.unicode();
  }
  if (name.size() >= 2 && (name[0] == QLatin1Char('F') || name[0] == QLatin1Char('f'))) {
    bool ok = false;
    const int n = name.mid(1).toInt(&ok);
    // toInt would accept a leading zero or plus sign, so "F01" and "F+5" are turned away here. The
    // latter does arrive whole, because "F" is not a modifier word and the parser leaves it in
    // place.
    if (ok && n >= 1 && n <= 24 && name[1] != QLatin1Char('0') && name[1] != QLatin1Char('+')) return VK_F1 + n - 1;
  }
  // Exactly five characters: "Num 7" gives 0x67, while "Num *" fails the digit test and is found
  // in the table.
  if (name.startsWith(QLatin1String("Num "), Qt::CaseInsensitive) && name.size() == 5 && name[4].isDigit())
    return VK_NUMPAD0 + (name[4].unicode() - '0');
  for (const auto& k : kNames)
    if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return k.vk;
  return 0;
}

}  // namespace

TShortCut kvShortCut(int vk, TShiftState shift) {
  // The code must fit the low byte, or it would run into the modifier flags.
  if (vk <= 0 || vk > 0xFF) return scNone;
  TShortCut s = static_cast<TShortCut>(vk);
  if (shift & (1u << ssShift)) s |= scShift;
  if (shift & (1u << ssCtrl)) s |= scCtrl;
  if (shift & (1u << ssAlt)) s |= scAlt;
  return s;
}

// Either output may be null when the caller does not need it.
void kvShortCutToKey(TShortCut shortCut, int* vk, TShiftState* shift) {
  if (vk) *vk = shortCut & 0xFF;
  if (shift) {
    TShiftState s = 0;
    if (shortCut & scShift) s |= 1u << ssShift;
    if (shortCut & scCtrl) s |= 1u << ssCtrl;
    if (shortCut & scAlt) s |= 1u << ssAlt;
    *shift = s;
  }
}

QString kvShortCutToText(TShortCut shortCut) {
  const QString name = keyName(shortCut & 0xFF);
  // Checked before the modifiers are written, so a nameless key gives no text at all instead of a
  // bare "Ctrl+".
  if (name.isEmpty()) return QString();
  QString out;
  if (shortCut & scShift) out += QLatin1String("Shift+");
  if (shortCut & scCtrl) out += QLatin1String("Ctrl+");
  if (shortCut & scAlt) out += QLatin1String("Alt+");
  return out + name;
}

// Peels modifier words off the front, in any order and case, then looks up what remains as one key
// name. A word that is no modifier stops the loop and stays in the name, so "Foo+A" finds no key
// and gives scNone, as does "Ctrl" alone.
TShortCut kvTextToShortCut(const QString& text) {
  QString rest = text.trimmed();
  TShortCut mods = 0;
  for (;;) {
    // A lone "+" key ("Ctrl++") is not a modifier separator.
    const int plus = rest.indexOf(QLatin1Char('+'));
    // A plus at the very end belongs to the key name. "Ctrl+Num +" loses "Ctrl" at the first plus;
    // in the remaining "Num +" the plus is last, so the loop stops and the table gives VK_ADD.
    if (plus <= 0 || plus == rest.size() - 1) break;
    const QString word = rest.left(plus).trimmed();
    if (word.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0) mods |= scShift;
    else if (word.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0) mods |= scCtrl;
    else if (word.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0) mods |= scAlt;
    else break;
    rest = rest.mid(plus + 1).trimmed();
  }
  const int vk = keyFromName(rest);
  if (!vk) return scNone;
  return static_cast<TShortCut>(vk | mods);
}

QKeySequence kvShortCutToKeySequence(TShortCut shortCut) {
  bool keypad = false;
  const int key = kvQtKeyFromVirtualKey(shortCut & 0xFF, &keypad);
  if (key == Qt::Key_unknown || shortCut == 0) return QKeySequence();
  Qt::KeyboardModifiers m;
  if (shortCut & scShift) m |= Qt::ShiftModifier;
  if (shortCut & scCtrl) m |= Qt::ControlModifier;
  if (shortCut & scAlt) m |= Qt::AltModifier;
  // Keeps the number pad distinct: VK_NUMPAD1 becomes Key_1, and without this flag the way back
  // would give '1' (0x31) instead of 0x61.
  if (keypad) m |= Qt::KeypadModifier;
  return QKeySequence(QKeyCombination(m, static_cast<Qt::Key>(key)));
}

// Converts just the first key combination of the sequence; later ones are dropped, and so is Meta,
// which has no flag here.
TShortCut kvKeySequenceToShortCut(const QKeySequence& sequence) {
  if (sequence.isEmpty()) return scNone;
  const QKeyCombination kc = sequence[0];
  const int vk = kvVirtualKeyFromQt(kc.key(), kc.keyboardModifiers());
  if (!vk) return scNone;
  TShortCut s = static_cast<TShortCut>(vk);
  if (kc.keyboardModifiers() & Qt::ShiftModifier) s |= scShift;
  if (kc.keyboardModifiers() & Qt::ControlModifier) s |= scCtrl;
  if (kc.keyboardModifiers() & Qt::AltModifier) s |= scAlt;
  return s;
}
