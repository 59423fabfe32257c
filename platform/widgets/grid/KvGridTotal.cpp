/*
 * Keeps an integer, a decimal and a double sum side by side and joins them only when a result is
 * asked for. The integer sum spills into the decimal one on overflow, so the exact part is read as
 * m_decimal plus m_int. Flags for the kinds seen pick the result type, and a count of zero gives
 * null.
 */
#include "platform/widgets/grid/KvGridTotal.h"

#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"

namespace {
bool isInteger(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}
}  // namespace

void KvGridTotal::add(const QVariant& v) {
  if (kvIsNull(v) || !v.isValid()) return;
  ++m_count;
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) {
    m_decimal = m_decimal + v.value<KvDecimal>();
    m_anyDecimal = true;
    return;
  }
  if (isInteger(v) || v.metaType().id() == QMetaType::ULongLong) {
    // Values above INT64_MAX do not fit m_int, so they join the decimal sum through their text.
    // m_anyDecimal stays unset, so integers alone can still give an integer result.
    if (v.metaType().id() == QMetaType::ULongLong && v.toULongLong() > static_cast<quint64>(INT64_MAX)) {
      m_decimal = m_decimal + KvDecimal::parse(v.toString());
      return;
    }
    const qint64 x = v.toLongLong();
    const qint64 before = m_int;
    // The builtin stores the wrapped result in m_int even on overflow, so the spill works from
    // before.
    if (__builtin_add_overflow(before, x, &m_int)) {
      // Past the 64-bit range the integers go on in the decimal total.
      m_decimal = m_decimal + KvDecimal(before) + KvDecimal(x);
      m_int = 0;
    }
    return;
  }
  m_float += kvVarToFloat(v);
  m_anyFloat = true;
}

void KvGridTotal::add(const KvGridTotal& o) {
  m_count += o.m_count;
  m_decimal = m_decimal + o.m_decimal;
  const qint64 before = m_int;
  if (__builtin_add_overflow(before, o.m_int, &m_int)) {
    m_decimal = m_decimal + KvDecimal(before) + KvDecimal(o.m_int);
    m_int = 0;
  }
  m_float += o.m_float;
  m_anyDecimal = m_anyDecimal || o.m_anyDecimal;
  m_anyFloat = m_anyFloat || o.m_anyFloat;
}

QVariant KvGridTotal::sum() const {
  if (m_count == 0) return kvNull();
  const KvDecimal exact = m_decimal + KvDecimal(m_int);
  if (m_anyFloat) return QVariant(m_float + exact.toDouble());
  if (m_anyDecimal) return QVariant::fromValue(exact);
  // Spilled integers can come back into range: INT64_MAX, 1 and -1 leave 2^63 in m_decimal and -1
  // in m_int, which sums to INT64_MAX as a qlonglong.
  if (auto i = exact.toInt64(); i && exact.isInteger()) return QVariant(static_cast<qlonglong>(*i));
  return QVariant::fromValue(exact);
}

QVariant KvGridTotal::average() const {
  if (m_count == 0) return kvNull();
  const KvDecimal exact = m_decimal + KvDecimal(m_int);
  if (m_anyFloat) return QVariant((m_float + exact.toDouble()) / m_count);
  // Integers average to a decimal too: 1 and 2 give 3 / 2 = 1.5.
  return QVariant::fromValue(exact / KvDecimal(m_count));
}

QString kvGridSummaryNumberText(const QVariant& v, const QString& format) {
  const bool exact = v.metaType() == QMetaType::fromType<KvDecimal>() || isInteger(v) ||
                     v.metaType().id() == QMetaType::ULongLong;
  if (!exact) return format.isEmpty() ? kvFloatToStr(kvVarToFloat(v)) : kvFormatFloat(format, kvVarToFloat(v));
  const KvDecimal d = v.metaType() == QMetaType::fromType<KvDecimal>() ? v.value<KvDecimal>().toPlain()
                                                                       : KvDecimal::parse(v.toString());
  if (!format.isEmpty()) return kvFormatDecimal(format, d);
  // Every digit, the thousands grouped.
  const int places = d.scale();
  // A scale of 2 gives the picture #,##0.00, a scale of 0 gives #,##0.
  return kvFormatDecimal(QStringLiteral("#,##0") + (places > 0 ? QStringLiteral(".") + QString(places, u'0') : QString()), d);
}
