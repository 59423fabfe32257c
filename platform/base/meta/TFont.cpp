/*
 * Copies and compares fonts field by field and converts between point size and the stored height.
 */
#include "platform/base/meta/TFont.h"

#include <cmath>

TFont::TFont(QObject* owner) : TPersistent(owner) {}

TFont::~TFont() = default;

// Rounds to whole points, so several heights can share a size: -11 gives 8.25 and reads as 8, -10
// gives 7.5 and also reads as 8, while SetSize(8) stores -11.
int TFont::Size() const { return static_cast<int>(std::lround(-height_ * 72.0 / 96.0)); }

void TFont::SetSize(int value) { height_ = -static_cast<int>(std::lround(value * 96.0 / 72.0)); }

void TFont::Assign(const QObject* source) {
  auto* s = qobject_cast<const TFont*>(source);
  if (!s) return TPersistent::Assign(source);
  charset_ = s->charset_;
  color_ = s->color_;
  height_ = s->height_;
  name_ = s->name_;
  orientation_ = s->orientation_;
  pitch_ = s->pitch_;
  quality_ = s->quality_;
  style_ = s->style_;
}

bool TFont::operator==(const TFont& o) const {
  return charset_ == o.charset_ && color_ == o.color_ && height_ == o.height_ && name_ == o.name_ &&
         orientation_ == o.orientation_ && pitch_ == o.pitch_ && quality_ == o.quality_ && style_ == o.style_;
}
