#pragma once
// The style slots of a grid view and a conditional-formatting rule.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

struct KvGridStyle {
  std::optional<QColor> color;      // background
  std::optional<QColor> textColor;
  std::optional<bool> bold;
  std::optional<QFont> font;        // a whole font (its weight yields to `bold`)
  bool isEmpty() const { return !color && !textColor && !bold && !font; }
  // This style with `over`'s values laid on top.
  KvGridStyle merged(const KvGridStyle& over) const {
    KvGridStyle s = *this;
    if (over.color) s.color = over.color;
    if (over.textColor) s.textColor = over.textColor;
    if (over.bold) s.bold = over.bold;
    if (over.font) s.font = over.font;
    return s;
  }
  // The font to paint with over `base`.
  QFont fontOver(const QFont& base) const {
    QFont f = font.value_or(base);
    if (bold) f.setBold(*bold);
    return f;
  }
};

struct KvGridStyles {
  KvGridStyle content, contentEven, contentOdd, incSearch, selection, inactive, header, indicator, group, footer,
      findHighlight, preview;
};

// One conditional-formatting rule: when the column's value matches, the cell
// (or the whole row) takes the colours and weight.
struct KvGridFormatRule {
  enum class Kind { Value, Range, Blank, NonBlank, Expression };
  QString columnName;
  Kind kind = Kind::Value;
  QVariant value, value2;  // Value: equal to value; Range: value..value2
  QString expression;      // Expression: a condition on the record
  KvGridStyle style;
  bool wholeRow = false;
  bool operator==(const KvGridFormatRule& o) const {
    return columnName == o.columnName && kind == o.kind && value == o.value && value2 == o.value2 &&
           expression == o.expression && style.color == o.style.color && style.textColor == o.style.textColor &&
           style.bold == o.style.bold && wholeRow == o.wholeRow;
  }
};
