// Graphics module: colours and fonts.
//
// Types: TColor (an integer) and TFontStyles (fsBold, fsItalic, fsUnderline,
// fsStrikeOut). Constants: the cl... colours (clBlack ... clWhite, clNone,
// clDefault and the system colours clWindow, clBtnFace, ...).
// Functions: RGB, ColorToRGB, ColorToString, StringToColor.
// Classes: TFont (TPersistent) with its published properties Name, Size,
// Height, Color, Style, Charset, Pitch, Orientation, Quality, and Assign.

#include "platform/base/KvColor.h"
#include "platform/base/meta/TFont.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptModules.h"

namespace {

using V = KvScriptValue;
using namespace KvScriptModule;

// Limits a component to 0..255: 300 becomes 255 and -5 becomes 0. Without this, surplus bits would
// spill into the neighbouring component in fRGB.
qint64 byte(const V& v) { return std::clamp<qint64>(KvSv::toInt(v), 0, 255); }

// Red sits in the lowest byte, then green, then blue. RGB(255, 128, 0) is 255 + 128 * 256 = 33023,
// or $80FF.
V fRGB(KvScriptCtx&, V* a, int) { return V::fromInt(byte(a[0]) | (byte(a[1]) << 8) | (byte(a[2]) << 16)); }
// Takes any colour number, system colours included, and leaves resolving it to kvColorToRGB.
V fColorToRGB(KvScriptCtx&, V* a, int) { return V::fromInt(kvColorToRGB(TColor(KvSv::toInt(a[0])))); }
V fColorToString(KvScriptCtx&, V* a, int) { return V::fromString(kvColorToString(TColor(KvSv::toInt(a[0])))); }
V fStringToColor(KvScriptCtx&, V* a, int) { return V::fromInt(kvStringToColor(KvSv::toStr(a[0]))); }

// Holds names without values; the installer looks the values up. A new colour constant needs an
// entry here and must also be known to kvIdentToColor.
const char* const kColourNames[] = {
    "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray", "clSilver", "clRed",
    "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite", "clLtGray", "clDkGray", "clMoneyGreen",
    "clSkyBlue", "clCream", "clMedGray", "clNone", "clDefault", "clScrollBar", "clBackground", "clActiveCaption",
    "clInactiveCaption", "clMenu", "clWindow", "clWindowFrame", "clMenuText", "clWindowText", "clCaptionText",
    "clActiveBorder", "clInactiveBorder", "clAppWorkSpace", "clHighlight", "clHighlightText", "clBtnFace",
    "clBtnShadow", "clGrayText", "clBtnText", "clInactiveCaptionText", "clBtnHighlight", "cl3DDkShadow", "cl3DLight",
    "clInfoText", "clInfoBk", "clHotLight", "clGradientActiveCaption", "clGradientInactiveCaption",
    "clMenuHighlight", "clMenuBar"};

}  // namespace

void kvInstallGraphicsModule(KvScriptEngine& e) {
  // Registered before the constants and functions that use the type. Being an integer, a colour
  // can take part in arithmetic and be given as a number.
  e.addType(QStringLiteral("TColor"), KvScriptEngine::BaseKind::Integer);
  for (const char* name : kColourNames) {
    TColor c = 0;
    // A name the lookup does not recognise is passed over, so it gets no constant instead of a
    // misleading 0, which is the initial value of c.
    if (kvIdentToColor(QLatin1String(name), &c)) e.addConst(QLatin1String(name), QStringLiteral("TColor"), c);
  }
  e.addSet(QStringLiteral("TFontStyles"), QStringLiteral("fsBold, fsItalic, fsUnderline, fsStrikeOut"));
  e.addNativeFunction(QStringLiteral("function RGB(R, G, B: Byte): TColor"), fRGB, QStringLiteral("ctOther"));
  e.addNativeFunction(QStringLiteral("function ColorToRGB(Color: TColor): Longint"), fColorToRGB, QStringLiteral("ctConv"));
  e.addNativeFunction(QStringLiteral("function ColorToString(Color: TColor): string"), fColorToString,
                      QStringLiteral("ctConv"));
  e.addNativeFunction(QStringLiteral("function StringToColor(const S: string): TColor"), fStringToColor,
                      QStringLiteral("ctConv"));

  KvScriptClass* font = e.addClass(QStringLiteral("TFont"), QStringLiteral("TPersistent"), &TFont::staticMetaObject);
  // A constructor handler has no receiver yet, hence the unnamed object parameter; the new font is
  // its result. No parent is set here.
  font->addConstructor(QStringLiteral("constructor Create"), member([](QObject*, KvScriptCallArgs&) {
                         return objectValue(new TFont);
                       }));
  font->addMethod(QStringLiteral("procedure Assign(Source: TPersistent)"), member([](QObject* o, KvScriptCallArgs& a) {
                    // nil is turned away first with a script error, so Assign gets an existing
                    // object. The source is passed on as a plain QObject, without being narrowed
                    // to TFont here.
                    QObject* source = a.object(0);
                    if (!source) KvRt::error(QStringLiteral("Nie można przypisać nil do TFont"), QStringLiteral("EConvertError"));
                    self<TFont>(o, "TFont")->Assign(source);
                    return QVariant();
                  }));
}
