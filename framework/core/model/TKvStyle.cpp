/*
 * Keeps each style's values together with the set saying which of them are in force, and gives
 * access to the one manager that owns the style list. Colour setters raise their own flag, whereas
 * the font depends on its flag being set beforehand.
 */
#include "framework/core/model/TKvStyle.h"

#include <QtCore/QMetaProperty>

TKvStyle::TKvStyle() : font_(new TFont(this)) {}

TKvStyle::~TKvStyle() = default;

void TKvStyle::SetColor(int value) {
  color_ = value;
  assigned_ |= KvDef::svColor;
}

void TKvStyle::SetTextColor(int value) {
  textColor_ = value;
  assigned_ |= KvDef::svTextColor;
}

// Only SetAssignedValues can raise svFont, so it has to run first; otherwise the font is silently
// ignored.
void TKvStyle::SetFont(TFont* value) {
  if (value && assigned_.testFlag(KvDef::svFont)) font_->Assign(value);
}

bool TKvStyle::IsStored(const QMetaProperty& property) const {
  if (qstrcmp(property.name(), "Font") == 0) return assigned_.testFlag(KvDef::svFont);
  return true;
}

TKvStyles::TKvStyles(QObject* owner) : TKvCollection(owner, &TKvStyle::staticMetaObject, FactoryOf<TKvStyle>()) {}

TKvStyleManager::TKvStyleManager() : TKvSingleton(nullptr), styles_(new TKvStyles(this)) {}

TKvStyleManager::~TKvStyleManager() = default;

// One answer for any property: a manager without styles stores nothing.
bool TKvStyleManager::IsStored(const QMetaProperty&) const { return styles_->Count() > 0; }

TKvStyleManager* StyleManager() { return TKvSingleton::Instance<TKvStyleManager>(); }
