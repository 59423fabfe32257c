#pragma once
// Named display styles (background colour, text colour, font) of the
// application definition, held by the process-wide style manager.

#include "framework/core/model/KvDefTypes.h"
#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvListenersCollectionItem.h"
#include "framework/core/model/TKvSingleton.h"
#include "platform/base/KvColor.h"
#include "platform/base/meta/TFont.h"

class TKvStyle : public TKvListenersCollectionItem {
  Q_OBJECT
  KV_PROP_D(KvDef::TcxStyleValues, AssignedValues, "[]", "", "")
  KV_PROP(int, Color, "TColor", "")
  KV_PROP(TFont*, Font, "", "")
  KV_PROP(int, TextColor, "TColor", "")
 public:
  Q_INVOKABLE TKvStyle();
  ~TKvStyle() override;

  // Which values of the style are in force.
  KvDef::TcxStyleValues AssignedValues() const { return assigned_; }
  void SetAssignedValues(KvDef::TcxStyleValues value) { assigned_ = value; }
  // Setting a colour marks it assigned.
  int Color() const { return color_; }
  void SetColor(int value);
  int TextColor() const { return textColor_; }
  void SetTextColor(int value);
  TFont* Font() const { return font_; }
  // Copies the font only while svFont is assigned.
  void SetFont(TFont* value);

  // Written only while svFont is assigned.
  bool IsStored(const QMetaProperty& property) const override;

 private:
  KvDef::TcxStyleValues assigned_;
  int color_ = clDefault;
  int textColor_ = clDefault;
  TFont* font_;
};

class TKvStyles : public TKvCollection {
  Q_OBJECT
 public:
  explicit TKvStyles(QObject* owner = nullptr);
  TKvStyle* Items(int index) const { return static_cast<TKvStyle*>(TCollection::Items(index)); }
  TKvStyle* Add() { return static_cast<TKvStyle*>(TCollection::Add()); }
};

class TKvStyleManager : public TKvSingleton {
  Q_OBJECT
  KV_PROP_RO(TKvStyles*, Styles, "", "")
 public:
  ~TKvStyleManager() override;
  TKvStyles* Styles() const { return styles_; }
  bool IsStored(const QMetaProperty& property) const override;

 protected:
  friend class TKvSingleton;
  TKvStyleManager();

 private:
  TKvStyles* styles_;
};

// The one style manager of the process.
TKvStyleManager* StyleManager();
