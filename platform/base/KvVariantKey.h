#pragma once
// Values as keys of hash maps (distinct values, groups): two values are one
// key when they are of one kind and compare equal for sorting (1.50 and 1.5
// are one); every Null is one key.

#include "platform/base/KvDecimal.h"
#include "platform/base/KvVariant.h"

#include <QtCore/QCollator>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QHash>

#include <unordered_map>

struct KvVariantKeyHash {
  size_t operator()(const QVariant& v) const {
    if (kvIsNull(v) || !v.isValid()) return 0;
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<KvDecimal>()) {
      const KvDecimal d = v.value<KvDecimal>().normalized();
      if (d.isBig()) return qHash(d.toString());
      const __int128 m = d.mantissa();
      return qHash(static_cast<quint64>(m)) ^ qHash(static_cast<quint64>(m >> 64)) ^ static_cast<size_t>(d.scale());
    }
    switch (t.id()) {
      case QMetaType::QString: return qHash(*static_cast<const QString*>(v.constData()));
      case QMetaType::QDate: return qHash(v.toDate().toJulianDay());
      case QMetaType::QDateTime: return qHash(v.toDateTime().toMSecsSinceEpoch());
      case QMetaType::Double: return qHash(v.toDouble());
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::Short:
      case QMetaType::UInt:
      case QMetaType::Bool: return qHash(v.toLongLong());
      default: return qHash(v.toString());
    }
  }
};

struct KvVariantKeyEq {
  bool operator()(const QVariant& a, const QVariant& b) const {
    const bool an = kvIsNull(a) || !a.isValid(), bn = kvIsNull(b) || !b.isValid();
    if (an || bn) return an == bn;
    return a.metaType() == b.metaType() && kvVarSortCompare(a, b) == 0;
  }
};

// Value -> index of its first appearance.
using KvVariantIndex = std::unordered_map<QVariant, int, KvVariantKeyHash, KvVariantKeyEq>;

// The order in which values are shown (groups, chart arguments): Nulls
// first, texts by Polish collation without regard to case, others as sorted.
inline int kvVarShownOrder(const QVariant& a, const QVariant& b) {
  const bool an = kvIsNull(a) || !a.isValid(), bn = kvIsNull(b) || !b.isValid();
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString) {
    static const QCollator collator = [] {
      QCollator c{QLocale(QLocale::Polish, QLocale::Poland)};
      c.setCaseSensitivity(Qt::CaseInsensitive);
      c.setNumericMode(true);
      return c;
    }();
    return collator.compare(*static_cast<const QString*>(a.constData()), *static_cast<const QString*>(b.constData()));
  }
  return kvVarSortCompare(a, b);
}
