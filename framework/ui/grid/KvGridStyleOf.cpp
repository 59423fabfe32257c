/*
 * Converts styles of different kinds into the KvGridStyle a grid paints with. A null style gives a
 * default KvGridStyle, and values a definition style does not assign stay at their defaults.
 * kvGridStyleOfObject finds out which kind of style it holds and passes it on to the matching
 * conversion.
 */
#include "framework/ui/grid/KvGridStyleOf.h"

#include "framework/core/model/TKvStyle.h"
#include "framework/ui/gui/KvGuiStyles.h"
#include "platform/base/KvColor.h"
#include "platform/base/meta/TFont.h"

namespace {

std::optional<QColor> colorOf(int c) {
  // Both markers stand for no colour of the style's own, so the field is left empty.
  if (c == clNone || c == clDefault) return std::nullopt;
  return kvColorToQColor(c);
}

}  // namespace

KvGridStyle kvGridStyleOf(const TKvStyle* style) {
  KvGridStyle s;
  if (!style) return s;
  const KvDef::TcxStyleValues assigned = style->AssignedValues();
  if (assigned.testFlag(KvDef::svColor)) s.color = colorOf(style->Color());
  if (assigned.testFlag(KvDef::svTextColor)) s.textColor = colorOf(style->TextColor());
  if (assigned.testFlag(KvDef::svFont) && style->Font()) {
    const TFont* f = style->Font();
    QFont font;
    if (!f->Name().isEmpty()) font.setFamily(kvMapFontFamily(f->Name()));
    // A negative height is a size in pixels: -13 gives 13 pixels. Otherwise a positive point size
    // is used.
    if (f->Height() < 0) font.setPixelSize(-f->Height());
    else if (f->Size() > 0) font.setPointSize(f->Size());
    font.setItalic(f->Style().testFlag(KvFontEnums::fsItalic));
    font.setUnderline(f->Style().testFlag(KvFontEnums::fsUnderline));
    font.setStrikeOut(f->Style().testFlag(KvFontEnums::fsStrikeOut));
    s.font = font;
    // Bold travels in its own field; the QFont above is left without it.
    s.bold = f->Style().testFlag(KvFontEnums::fsBold);
  }
  return s;
}

KvGridStyle kvGridStyleOf(const KvGuiStyle* style) {
  KvGridStyle s;
  if (!style) return s;
  s.color = style->color;
  s.textColor = style->textColor;
  if (style->hasFont()) {
    s.font = style->font();
    s.bold = style->bold;
  }
  return s;
}

KvGridStyle kvGridStyleNamed(const QString& name) { return kvGridStyleOf(kvFindGuiStyle(name)); }

KvGridStyle kvGridStyleOfObject(const QObject* style) {
  if (!style) return {};
  if (auto* s = qobject_cast<const TKvStyle*>(style)) return kvGridStyleOf(s);
  // A script's display style lives as a child of its definition style.
  if (auto* s = qobject_cast<const TKvStyle*>(style->parent())) return kvGridStyleOf(s);
  // Last resort: the object's name is looked up among the shared styles.
  return kvGridStyleNamed(style->objectName());
}
