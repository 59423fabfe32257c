/*
 * Gives scripts one wrapper per style, which forwards reads and writes to the style and stores no
 * values itself.
 */
#include "scripting/TcxStyle.h"

#include "framework/core/model/TKvStyle.h"

TcxStyle::TcxStyle(TKvStyle* style) : QObject(style), style_(style) {
  setObjectName(QStringLiteral("Style"));
}

TcxStyle* TcxStyle::of(TKvStyle* style) {
  if (!style) return nullptr;
  // An existing wrapper is reused, so repeated calls for one style return the same object.
  if (auto* s = style->findChild<TcxStyle*>(QString(), Qt::FindDirectChildrenOnly)) return s;
  return new TcxStyle(style);
}

int TcxStyle::Color() const { return style_ ? style_->Color() : 0; }
void TcxStyle::SetColor(int value) {
  if (style_) style_->SetColor(value);
}
int TcxStyle::TextColor() const { return style_ ? style_->TextColor() : 0; }
void TcxStyle::SetTextColor(int value) {
  if (style_) style_->SetTextColor(value);
}
QObject* TcxStyle::Font() const { return style_ ? style_->Font() : nullptr; }
TKvStyle* TcxStyle::style() const { return style_; }
