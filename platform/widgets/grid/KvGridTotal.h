#pragma once
// The total of a column's values for sums and averages: exact values
// (KvDecimal: numerics, Currency) add exactly, integers stay integers (and
// go on exactly past the 64-bit range), floats add doubles. Nulls are
// skipped. A mix takes the widest kind present: float over decimal over
// integer.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "platform/base/KvDecimal.h"

class KvGridTotal {
 public:
  void add(const QVariant& value);
  // Adds another total's values (totals of parts into the whole's).
  void add(const KvGridTotal& other);
  int count() const { return m_count; }
  // Null without values.
  QVariant sum() const;
  QVariant average() const;

 private:
  int m_count = 0;
  qint64 m_int = 0;
  KvDecimal m_decimal;
  double m_float = 0;
  bool m_anyDecimal = false;
  bool m_anyFloat = false;
};

// A summary's number as the grid shows it: through the FormatFloat picture
// when one is given (exact decimals rounded half away from zero, every digit
// kept), else every digit with the thousands grouped; floats without a
// picture as FloatToStr writes them.
QString kvGridSummaryNumberText(const QVariant& value, const QString& format);
