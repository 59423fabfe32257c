/*
 * Declares a font as a plain value object whose settings are published as properties, together
 * with the enumerations those properties use. Setters store what they are given, with no range
 * check and no change notice. Height and Size are two views of one field, so setting either
 * changes the other.
 */
#pragma once
// The platform's font as stored definitions carry it: name, height (with the
// size derived at 96 pixels per inch), style, colour, charset, pitch,
// orientation and quality.

#include "platform/base/KvColor.h"
#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"

namespace KvFontEnums {
// Gives the namespace a meta-object of its own, which the Q_ENUM_NS and Q_FLAG_NS lines need to
// make the value names readable at run time.
Q_NAMESPACE
enum TFontPitch { fpDefault, fpVariable, fpFixed };
Q_ENUM_NS(TFontPitch)
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };
Q_ENUM_NS(TFontQuality)
enum TFontStyle { fsBold = 1 << 0, fsItalic = 1 << 1, fsUnderline = 1 << 2, fsStrikeOut = 1 << 3 };
// The style values are single bits, so they combine: bold with underline is 1 + 4 = 5.
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)
}  // namespace KvFontEnums
Q_DECLARE_OPERATORS_FOR_FLAGS(KvFontEnums::TFontStyles)

class TFont : public TPersistent {
  Q_OBJECT
  KV_PROP(int, Charset, "TFontCharset", "")
  KV_PROP(int, Color, "TColor", "")
  KV_PROP(int, Height, "", "")
  KV_PROP(QString, Name, "TFontName", "")
  KV_PROP_D(int, Orientation, "0", "", "")
  KV_PROP_D(KvFontEnums::TFontPitch, Pitch, "fpDefault", "", "")
  KV_PROP_D(KvFontEnums::TFontQuality, Quality, "fqDefault", "", "")
  KV_PROP(int, Size, "", "")
  KV_PROP(KvFontEnums::TFontStyles, Style, "", "")
 public:
  explicit TFont(QObject* owner = nullptr);
  ~TFont() override;

  int Charset() const { return charset_; }
  void SetCharset(int value) { charset_ = value; }
  int Color() const { return color_; }
  void SetColor(int value) { color_ = value; }
  int Height() const { return height_; }
  void SetHeight(int value) { height_ = value; }
  QString Name() const { return name_; }
  void SetName(const QString& value) { name_ = value; }
  int Orientation() const { return orientation_; }
  void SetOrientation(int value) { orientation_ = value; }
  KvFontEnums::TFontPitch Pitch() const { return pitch_; }
  void SetPitch(KvFontEnums::TFontPitch value) { pitch_ = value; }
  KvFontEnums::TFontQuality Quality() const { return quality_; }
  void SetQuality(KvFontEnums::TFontQuality value) { quality_ = value; }
  // Points at 96 pixels per inch; the height is its negative pixel count.
  int Size() const;
  void SetSize(int value);
  KvFontEnums::TFontStyles Style() const { return style_; }
  void SetStyle(KvFontEnums::TFontStyles value) { style_ = value; }

  void Assign(const QObject* source) override;
  // Size needs no comparison of its own, since it follows from the height.
  bool operator==(const TFont& other) const;

 private:
  int charset_ = 1;  // DEFAULT_CHARSET
  int color_ = clWindowText;
  int height_ = -11;
  QString name_ = QStringLiteral("Tahoma");
  // This and the initial pitch and quality must agree with the defaults declared in KV_PROP_D: a
  // value equal to its declared default can be left out of the stored form, and a new font then
  // has to start with it.
  int orientation_ = 0;
  KvFontEnums::TFontPitch pitch_ = KvFontEnums::fpDefault;
  KvFontEnums::TFontQuality quality_ = KvFontEnums::fqDefault;
  KvFontEnums::TFontStyles style_;
};
