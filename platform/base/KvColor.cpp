/*
 * Converts colours between 32-bit TColor values, QColor and text. A TColor is either a special
 * value, a system colour whose low byte is an index, or a plain colour with red in the lowest
 * byte. System colours are resolved through a table of palette roles and then the caller's
 * palette, the application's or a fixed one, so their result can differ between calls. Text
 * conversion searches one shared name table in both directions and falls back to a number when no
 * name matches.
 */
#include "platform/base/KvColor.h"

#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

namespace {

struct ColorName {
  TColor value;
  const char* name;
};

// In the order ColorToString searches: the first name of a value wins.
constexpr ColorName kNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"}, {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"}, {clActiveCaption, "clActiveCaption"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"}, {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"}, {clInfoText, "clInfoText"},
    {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"}, {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"},
    {clNone, "clNone"}, {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
    // Accepted when read, never written.
    {clLtGray, "clLtGray"}, {clDkGray, "clDkGray"},
};

// The group is needed as well as the role, since some system colours differ only in it: indexes 2
// and 3 both use Highlight, one active and the other inactive.
struct SystemRole {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// System colour index -> palette role.
SystemRole systemRole(int index) {
  using P = QPalette;
  // Index 25 has no case and takes the default, as does anything above 30. Several indexes share
  // one pair, for example 1, 12 and 16 all give the active Dark colour, so a system colour cannot
  // be recovered from its resolved value.
  switch (index) {
    case 0: return {P::Active, P::Button};             // clScrollBar
    case 1: return {P::Active, P::Dark};               // clBackground (desktop)
    case 2: return {P::Active, P::Highlight};          // clActiveCaption
    case 3: return {P::Inactive, P::Highlight};        // clInactiveCaption
    case 4: return {P::Active, P::Window};             // clMenu
    case 5: return {P::Active, P::Base};               // clWindow
    case 6: return {P::Active, P::Shadow};             // clWindowFrame
    case 7: return {P::Active, P::WindowText};         // clMenuText
    case 8: return {P::Active, P::Text};               // clWindowText
    case 9: return {P::Active, P::HighlightedText};    // clCaptionText
    case 10: return {P::Active, P::Window};            // clActiveBorder
    case 11: return {P::Inactive, P::Window};          // clInactiveBorder
    case 12: return {P::Active, P::Dark};              // clAppWorkSpace
    case 13: return {P::Active, P::Highlight};         // clHighlight
    case 14: return {P::Active, P::HighlightedText};   // clHighlightText
    case 15: return {P::Active, P::Button};            // clBtnFace
    case 16: return {P::Active, P::Dark};              // clBtnShadow
    case 17: return {P::Disabled, P::Text};            // clGrayText
    case 18: return {P::Active, P::ButtonText};        // clBtnText
    case 19: return {P::Inactive, P::HighlightedText}; // clInactiveCaptionText
    case 20: return {P::Active, P::Light};             // clBtnHighlight
    case 21: return {P::Active, P::Shadow};            // cl3DDkShadow
    case 22: return {P::Active, P::Midlight};          // cl3DLight
    case 23: return {P::Active, P::ToolTipText};       // clInfoText
    case 24: return {P::Active, P::ToolTipBase};       // clInfoBk
    case 26: return {P::Active, P::Link};              // clHotLight
    case 27: return {P::Active, P::Highlight};         // clGradientActiveCaption
    case 28: return {P::Inactive, P::Highlight};       // clGradientInactiveCaption
    case 29: return {P::Active, P::Highlight};         // clMenuHighlight
    case 30: return {P::Active, P::Window};            // clMenuBar
    default: return {P::Active, P::Window};
  }
}

// Returns a reference, so the application palette, which Qt hands out by value, needs storage that
// outlives the call. That copy is kept per thread and refreshed on each call, so a theme change is
// picked up; the next such call on the same thread overwrites what an earlier reference shows.
const QPalette& effectivePalette(const QPalette* palette) {
  if (palette) return *palette;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    static thread_local QPalette app;
    app = QGuiApplication::palette();
    return app;
  }
  // No GUI application: a fixed light palette, so results do not depend on
  // what happens to be running.
  static const QPalette fallback(QColor(0xF0, 0xF0, 0xF0));
  // Built once from a single light grey button colour, from which Qt derives the other roles.
  return fallback;
}

}  // namespace

// The two special values are tested first and give an invalid QColor, which callers must expect.
QColor kvColorToQColor(TColor color, const QPalette* palette) {
  if (color == clNone || color == clDefault) return QColor();
  if (kvIsSystemColor(color)) {
    // Only the low byte selects the role: $FF00000F gives 15, the active Button colour.
    const SystemRole r = systemRole(color & 0xFF);
    return effectivePalette(palette).color(r.group, r.role);
  }
  // Red is the lowest byte and blue the third, the reverse of the usual RRGGBB order: $00FF8000
  // gives red 0, green 128 and blue 255. The top byte is ignored.
  const quint32 c = static_cast<quint32>(color);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse for plain colours: red 0, green 128, blue 255 packs to $00FF8000. An invalid colour
// becomes clNone, and the alpha channel is dropped.
TColor kvColorFromQColor(const QColor& color) {
  if (!color.isValid()) return clNone;
  const QColor rgb = color.toRgb();
  return static_cast<TColor>(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

// Replaces a system colour by the plain value it has in the palette now, going through QColor and
// back. Other values return unchanged, and clNone stays clNone on either path.
TColor kvColorToRGB(TColor color, const QPalette* palette) {
  if (kvIsSystemColor(color)) return kvColorFromQColor(kvColorToQColor(color, palette));
  return color;
}

// Compares exact values, so a system colour is found by its own name and not by the colour it
// resolves to. The output pointer may be null for a mere test, and it is left untouched when no
// name matches.
bool kvColorToIdent(TColor color, QString* ident) {
  for (const auto& n : kNames) {
    if (n.value == color) {
      if (ident) *ident = QString::fromLatin1(n.name);
      return true;
    }
  }
  return false;
}

// Ignores letter case, so "CLRED" is read as clRed. On failure the output keeps its earlier value.
bool kvIdentToColor(const QString& ident, TColor* color) {
  for (const auto& n : kNames) {
    if (ident.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
      if (color) *color = n.value;
      return true;
    }
  }
  return false;
}

// An unnamed colour is written as a dollar sign and eight upper-case hexadecimal digits, so
// $ABCDEF becomes "$00ABCDEF". The unsigned cast keeps a value with the top bit set from being
// written with a minus sign.
QString kvColorToString(TColor color) {
  QString ident;
  if (kvColorToIdent(color, &ident)) return ident;
  return QStringLiteral("$%1").arg(static_cast<quint32>(color), 8, 16, QLatin1Char('0')).toUpper();
}

// Tries the names first, then a number. The accepted range joins the signed and unsigned 32-bit
// ranges, so -1 and 4294967295 give the same colour, while 4294967296 raises EKvConvertError. The
// error quotes the text as it was passed in.
TColor kvStringToColor(const QString& text) {
  TColor c = 0;
  if (kvIdentToColor(text.trimmed(), &c)) return c;
  qint64 v = 0;
  // A hexadecimal text is the 32-bit pattern ("$FF00000F" is clBtnFace).
  if (kvTryStrToInt64(text, &v) && v >= -2147483648LL && v <= 0xFFFFFFFFLL)
    return static_cast<TColor>(static_cast<quint32>(v));
  throw EKvConvertError(QStringLiteral("'%1' nie jest prawidłową wartością całkowitą").arg(text));
}
