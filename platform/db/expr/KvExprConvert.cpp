/*
 * Moves values between QVariant, text and the engine's KvExprValue. A row value enters through
 * kvExprFromVariant, which chooses an engine type from the variant's own type and may pass the
 * result to kvExprConvert to honour the declared type; results leave through kvExprToVariant.
 * kvExprTryConvert holds the conversion table and answers nullopt where a conversion does not
 * apply, and kvExprConvert turns that answer into an error message. Dates travel as Julian day
 * numbers, times as milliseconds since midnight, and date-times as one count, the Julian day times
 * MSecsPerDay plus the milliseconds of that day.
 */
#include "platform/db/expr/KvExprConvert.h"

#include "platform/db/expr/KvExprError.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvFormatSettings.h"
#include "platform/base/KvVariant.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTime>

#include <cmath>

namespace {

constexpr qint64 MSecsPerDay = KvExprValue::MSecsPerDay;

// Rounds towards negative infinity, where C++ division truncates towards zero. A date-time before
// Julian day 0 is negative, yet its time must still count forward from midnight: for -1 ms the
// quotient is 0, the remainder is not zero and the signs differ, so the day becomes -1 and the
// time MSecsPerDay - 1. b must not be zero.
qint64 floorDiv(qint64 a, qint64 b) {
  qint64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

QDateTime qtDateTime(qint64 msecs) {
  const qint64 day = floorDiv(msecs, MSecsPerDay);
  // Because the day is floored, the remainder lies between 0 and MSecsPerDay - 1, so it fits an
  // int and is a valid time of day.
  return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(msecs - day * MSecsPerDay)));
}

[[noreturn]] void raiseText(const QString &format, const QString &text) {
  throw EKvExprError(format.arg(text));
}

[[noreturn]] void raiseTypes(KvExprType from, KvExprType to) {
  throw EKvExprError(QStringLiteral("Nie można przeprowadzić konwersji typu (%1) na typ (%2)")
                         .arg(kvExprTypeName(from), kvExprTypeName(to)));
}

// Text as the system reads dates: the short date format of the settings or
// ISO, then the other common forms (dd.mm.yyyy).
std::optional<qint64> systemDateTime(const QString &text) {
  TDateTime value = 0;
  if (!kvTryStrToDateTime(text, &value)) return std::nullopt;
  // A text that parses may still fail to decode. That counts as "not a date" here, so callers can
  // go on to their own formats instead of meeting an exception.
  try {
    QDate d;
    QTime t;
    kvDecodeDateTime(value, &d, &t);
    return d.toJulianDay() * MSecsPerDay + t.msecsSinceStartOfDay();
  } catch (const EKvError &) {
    return std::nullopt;
  }
}

// The system's reading wins over the fixed list. When it accepts a text with a time in it, the
// time is dropped, since only the day of the count is kept.
std::optional<QDate> parseDate(const QString &text) {
  if (auto v = systemDateTime(text)) return QDate::fromJulianDay(floorDiv(*v, MSecsPerDay));
  // QDate::fromString must match the entire text, so callers trim first. The dd.MM form wants two
  // digits each; d.M.yyyy lets 5.3.2024 through.
  static const char *const formats[] = {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy", "yyyy/MM/dd", "yyyy.MM.dd"};
  for (const char *f : formats) {
    const QDate d = QDate::fromString(text, QLatin1String(f));
    if (d.isValid()) return d;
  }
  return std::nullopt;
}

// Works from the fixed formats alone, without asking the system. Seconds that are not written
// count as zero: 7:05 gets through by H:mm and stands for 25,500,000 ms.
std::optional<QTime> parseTime(const QString &text) {
  static const char *const formats[] = {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"};
  for (const char *f : formats) {
    const QTime t = QTime::fromString(text, QLatin1String(f));
    if (t.isValid()) return t;
  }
  return std::nullopt;
}

// If the system refuses the whole text, it is cut at the first space or, when there is none, at
// the first 'T', so each half can match a format of its own. Without either the text is a date at
// midnight. Both halves must parse; a good date with a bad time gives nullopt.
std::optional<qint64> parseDateTime(const QString &text) {
  const QString t = text.trimmed();
  if (auto v = systemDateTime(t)) return v;
  qsizetype split = t.indexOf(u' ');
  if (split < 0) split = t.indexOf(u'T');
  if (split < 0) {
    if (auto d = parseDate(t)) return d->toJulianDay() * MSecsPerDay;
    return std::nullopt;
  }
  auto d = parseDate(t.left(split));
  // Trimmed again because the cut is at the first space, and more may follow it.
  auto tm = parseTime(t.mid(split + 1).trimmed());
  if (!d || !tm) return std::nullopt;
  return d->toJulianDay() * MSecsPerDay + tm->msecsSinceStartOfDay();
}

// Number text with '.' or the settings' decimal separator.
QString numberText(const QString &text) {
  QString t = text.trimmed();
  const QChar sep = kvFormatSettings().decimalSeparator;
  if (sep != u'.') t.replace(sep, u'.');
  return t;
}

// Chooses the type from the text: a decimal of scale 0 that fits 64 bits is an Integer, other
// decimals stay Decimal so that no digits are lost, and only what the decimal reader refuses is
// tried as a double.
std::optional<KvExprValue> numberFromText(const QString &text) {
  const QString t = numberText(text);
  if (auto d = kvExprDecimal(KvDecimal::fromString(t))) {
    if (d->scale() == 0) {
      if (auto i = d->toInt64()) return KvExprValue::integer(*i);
    }
    return KvExprValue::decimal(*d);
  }
  bool ok = false;
  const double f = t.toDouble(&ok);
  if (ok) return KvExprValue::floating(f);
  return std::nullopt;
}

}  // namespace

// The variant's own type decides first, and the hint is applied at the end, to text and to
// integers or doubles declared Decimal. Other mismatches keep the delivered type: a bool in a
// field declared Integer stays Boolean. Throws EKvExprError for a type with no text form and for
// text that cannot be read as the declared type.
KvExprValue kvExprFromVariant(const QVariant &value, KvExprType hint) {
  // Unassigned, Null and a typed null of a database layer are all Null here.
  const int typeId = value.typeId();
  if (typeId == QMetaType::UnknownType || typeId == QMetaType::Nullptr) return {};
  // QVariant also reports a null pointer as null; such a value is left to the switch below.
  if (value.isNull() && !(value.metaType().flags() & QMetaType::IsPointer)) return {};
  // The common cases read the stored value in place, without Qt's conversions.
  if (hint == KvExprType::Unknown || hint == KvExprType::Null || hint == KvExprType::Integer) {
    // The cast is valid only because typeId names exactly the stored type. With a Decimal hint
    // this shortcut is skipped, so that the integer reaches the conversion after the switch.
    if (typeId == QMetaType::LongLong) return KvExprValue::integer(*static_cast<const qlonglong *>(value.constData()));
    if (typeId == QMetaType::Int) return KvExprValue::integer(*static_cast<const int *>(value.constData()));
  }
  if (typeId == QMetaType::QString && (hint == KvExprType::String || hint == KvExprType::Unknown ||
                                       hint == KvExprType::Null))
    return KvExprValue::string(*static_cast<const QString *>(value.constData()));
  KvExprValue v;
  switch (typeId) {
    case QMetaType::Bool: v = KvExprValue::boolean(value.toBool()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
      v = KvExprValue::integer(value.toLongLong());
      break;
    case QMetaType::ULongLong: {
      const qulonglong u = value.toULongLong();
      // Engine integers are signed 64-bit, so the upper half of the unsigned range becomes a
      // decimal: 9223372036854775808 keeps its value instead of wrapping to a negative one.
      v = u > qulonglong(std::numeric_limits<qint64>::max())
              ? KvExprValue::decimal(KvDecimal::fromScaled(__int128(u), 0))
              : KvExprValue::integer(qint64(u));
      break;
    }
    case QMetaType::Double:
    case QMetaType::Float: v = KvExprValue::floating(value.toDouble()); break;
    case QMetaType::QString: v = KvExprValue::string(value.toString()); break;
    case QMetaType::QByteArray: v = KvExprValue::string(QString::fromUtf8(value.toByteArray())); break;
    case QMetaType::QChar: v = KvExprValue::string(QString(value.toChar())); break;
    case QMetaType::QDate: v = KvExprValue::date(value.toDate().toJulianDay()); break;
    case QMetaType::QTime: v = KvExprValue::time(value.toTime().msecsSinceStartOfDay()); break;
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      // Takes the date and clock reading as they stand. No zone is converted, and the zone itself
      // is not kept.
      v = KvExprValue::dateTime(dt.date().toJulianDay() * MSecsPerDay + dt.time().msecsSinceStartOfDay());
      break;
    }
    default:
      // The id of a custom type is assigned at run time, so it cannot be a case label. This test
      // must come before the text fallback, because a KvDecimal also converts to QString and would
      // arrive as text.
      if (value.typeId() == qMetaTypeId<KvDecimal>()) {
        v = KvExprValue::decimal(value.value<KvDecimal>().toPlain());
      } else if (value.canConvert<QString>()) {
        v = KvExprValue::string(value.toString());
      } else {
        throw EKvExprError(QStringLiteral("Nie można przeprowadzić konwersji typu (%1) na typ (%2)")
                               .arg(QString::fromLatin1(value.typeName()), kvExprTypeName(KvExprType::Unknown)));
      }
  }
  if (hint != KvExprType::Unknown && hint != KvExprType::Null && hint != v.type) {
    // A field declared numeric or temporal but delivered as text or double
    // (e.g. straight from the wire) is read as its declared type.
    if (v.type == KvExprType::String || (hint == KvExprType::Decimal && v.type == KvExprType::Float) ||
        (hint == KvExprType::Decimal && v.type == KvExprType::Integer))
      return kvExprConvert(v, hint);
  }
  return v;
}

QVariant kvExprToVariant(const KvExprValue &value) {
  switch (value.type) {
    case KvExprType::Null:
    case KvExprType::Unknown: return kvNull();
    case KvExprType::Boolean: return QVariant(value.b);
    case KvExprType::Integer: return QVariant(qlonglong(value.i));
    case KvExprType::Decimal: return QVariant::fromValue(value.d.normalized());  // the engine writes no trailing zeros
    case KvExprType::Float: return QVariant(value.f);
    case KvExprType::String: return QVariant(value.s);
    case KvExprType::Date: return QVariant(QDate::fromJulianDay(value.i));
    case KvExprType::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(int(value.i)));
    case KvExprType::DateTime: return QVariant(qtDateTime(value.i));
  }
  return kvNull();
}

// Null gives an empty text here, but kvExprTryConvert returns a null before it gets this far, so
// converting Null to String leaves it Null.
QString kvExprToString(const KvExprValue &v) {
  // As the system shows values in text (VarToStr): the settings' decimal
  // separator and date format.
  switch (v.type) {
    case KvExprType::Null:
    case KvExprType::Unknown: return {};
    case KvExprType::Boolean: return v.b ? QStringLiteral("True") : QStringLiteral("False");
    case KvExprType::Integer: return QString::number(v.i);
    case KvExprType::Decimal: {
      // Normalizing drops trailing zeros, so 12.50 is shown as 12.5, or as 12,5 with a comma
      // separator. numberText undoes that replacement when the text is read back.
      QString t = v.d.normalized().toString();
      const QChar sep = kvFormatSettings().decimalSeparator;
      if (sep != u'.') t.replace(u'.', sep);
      return t;
    }
    case KvExprType::String: return v.s;
    case KvExprType::Float:
    case KvExprType::Date:
    case KvExprType::Time:
    case KvExprType::DateTime:
      try {
        return kvVarToStr(kvExprToVariant(v));
      } catch (const EKvError &e) {
        // A date the formatter cannot show (from a row beyond year 9999).
        throw EKvExprError(e.message());
      }
  }
  return {};
}

// The outer switch selects the target, the inner one the source. A null passes through unchanged
// whatever the target, so callers must still expect Null in the result. Not every failure is a
// nullopt: a date that cannot be shown as text raises EKvExprError from kvExprToString.
std::optional<KvExprValue> kvExprTryConvert(const KvExprValue &v, KvExprType to) {
  if (v.type == to || v.isNull() || to == KvExprType::Unknown) return v;
  switch (to) {
    case KvExprType::String: return KvExprValue::string(kvExprToString(v));
    case KvExprType::Boolean:
      switch (v.type) {
        case KvExprType::Integer: return KvExprValue::boolean(v.i != 0);
        case KvExprType::Decimal: return KvExprValue::boolean(!v.d.isZero());
        case KvExprType::Float: return KvExprValue::boolean(v.f != 0);
        case KvExprType::String: {
          bool b = false;
          if (kvTryStrToBool(v.s.trimmed(), &b)) return KvExprValue::boolean(b);
          return std::nullopt;
        }
        default: return std::nullopt;
      }
    case KvExprType::Integer:
      switch (v.type) {
        case KvExprType::Boolean: return KvExprValue::integer(v.b ? 1 : 0);
        case KvExprType::Decimal:
          if (auto i = v.d.toInt64()) return KvExprValue::integer(*i);
          return std::nullopt;
        case KvExprType::Float:
          // Casting a double outside the range of qint64 is undefined, so the limit sits just
          // below 2^63, about 9.223e18, and NaN and infinity are refused. The cast truncates: 12.9
          // gives 12 and -12.9 gives -12.
          if (std::isfinite(v.f) && std::fabs(v.f) < 9.2e18) return KvExprValue::integer(qint64(v.f));
          return std::nullopt;
        case KvExprType::String: {
          auto n = numberFromText(v.s);
          // Text is held to a stricter rule than a Float: '12.5' fails here, while the Float 12.5
          // is cut to 12.
          if (!n || n->type != KvExprType::Integer) return std::nullopt;
          return n;
        }
        default: return std::nullopt;
      }
    case KvExprType::Decimal:
      switch (v.type) {
        case KvExprType::Boolean: return KvExprValue::decimal(v.b ? 1 : 0);
        case KvExprType::Integer: return KvExprValue::decimal(v.i);
        case KvExprType::Float:
          if (auto d = kvExprDecimal(KvDecimal::fromDouble(v.f))) return KvExprValue::decimal(*d);
          return std::nullopt;
        case KvExprType::String:
          // Unlike text to Float, there is no second try as a double.
          if (auto d = kvExprDecimal(KvDecimal::fromString(numberText(v.s)))) return KvExprValue::decimal(*d);
          return std::nullopt;
        default: return std::nullopt;
      }
    case KvExprType::Float:
      switch (v.type) {
        case KvExprType::Boolean: return KvExprValue::floating(v.b ? 1 : 0);
        case KvExprType::Integer: return KvExprValue::floating(double(v.i));
        case KvExprType::Decimal: return KvExprValue::floating(v.d.toDouble());
        case KvExprType::String: {
          auto n = numberFromText(v.s);
          if (!n) return std::nullopt;
          // numberFromText yields Integer, Decimal or Float, not String, so the recursion ends
          // after one step.
          return kvExprTryConvert(*n, KvExprType::Float);
        }
        default: return std::nullopt;
      }
    case KvExprType::Date:
      switch (v.type) {
        case KvExprType::DateTime: return KvExprValue::date(floorDiv(v.i, MSecsPerDay));
        case KvExprType::String:
          if (auto d = parseDate(v.s.trimmed())) return KvExprValue::date(d->toJulianDay());
          // Adds the forms that need the text cut in two, such as a date and time joined by 'T';
          // the time is then dropped.
          if (auto dt = parseDateTime(v.s)) return KvExprValue::date(floorDiv(*dt, MSecsPerDay));
          return std::nullopt;
        default: return std::nullopt;
      }
    case KvExprType::Time:
      switch (v.type) {
        case KvExprType::DateTime: {
          const qint64 day = floorDiv(v.i, MSecsPerDay);
          return KvExprValue::time(v.i - day * MSecsPerDay);
        }
        case KvExprType::String:
          // Only clock formats are known here, so text that also holds a date fails. Such text
          // must become a DateTime first.
          if (auto t = parseTime(v.s.trimmed())) return KvExprValue::time(t->msecsSinceStartOfDay());
          return std::nullopt;
        default: return std::nullopt;
      }
    case KvExprType::DateTime:
      switch (v.type) {
        case KvExprType::Date: {
          qint64 ms = 0;
          // The day is a full 64-bit number, and its milliseconds may not fit; signed overflow
          // would be undefined.
          if (__builtin_mul_overflow(v.i, MSecsPerDay, &ms)) return std::nullopt;
          return KvExprValue::dateTime(ms);
        }
        case KvExprType::String:
          if (auto dt = parseDateTime(v.s)) return KvExprValue::dateTime(*dt);
          return std::nullopt;
        default: return std::nullopt;
      }
    case KvExprType::Null:
    case KvExprType::Unknown: break;
  }
  return std::nullopt;
}

// Text that cannot be read gets a message quoting it, worded for the target; other failures name
// the two types. The raise helpers are [[noreturn]], which is why the cases need no break and the
// end no return.
KvExprValue kvExprConvert(const KvExprValue &v, KvExprType to) {
  if (auto r = kvExprTryConvert(v, to)) return *r;
  if (v.type == KvExprType::String) {
    switch (to) {
      case KvExprType::Date: raiseText(QStringLiteral("'%1' nie jest prawidłową wartością daty."), v.s);
      case KvExprType::Time: raiseText(QStringLiteral("'%1' nie jest prawidłowym wartością czasu."), v.s);
      case KvExprType::DateTime: raiseText(QStringLiteral("'%1' nie jest prawidłową wartością daty i czasu"), v.s);
      case KvExprType::Integer: raiseText(QStringLiteral("'%1' nie jest prawidłową wartością całkowitą"), v.s);
      case KvExprType::Decimal:
      case KvExprType::Float: raiseText(QStringLiteral("'%1' nie jest prawidłową wartością numeryczną"), v.s);
      case KvExprType::Boolean: raiseText(QStringLiteral("'%1' nie jest prawidłową wartością typu logicznego"), v.s);
      default: break;
    }
  }
  raiseTypes(v.type, to);
}
