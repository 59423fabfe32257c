/*
 * Converts parameter values to the text or bytes the PostgreSQL server reads, and keeps a
 * statement's parameters in order. The effective type drives the work: the server type id, the
 * binary flag and the encoding are each chosen from it, so a change to one of these switches must
 * be matched in the others. Encoding deals with Null first, then reads the value through the typed
 * accessors and prints the result. Values and types are assigned by position, while lookups go by
 * name without regard to case.
 */
#include "platform/db/conn/KvParam.h"

#include "platform/base/KvDateTime.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/base/KvDecimal.h"
#include "platform/base/KvVariant.h"

#include <QtCore/QLocale>
#include <QtCore/QUuid>

namespace {

// The shortest digits that read back as the same double, so 0.1 does not grow a tail of rounding
// digits.
QString numberText(double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); }

bool isCurrency(const QVariant& v) { return kvVarIsCurrency(v); }
// A Currency is a KvDecimal as well, so the metatype alone cannot tell the two apart.
bool isBcd(const QVariant& v) { return v.metaType() == QMetaType::fromType<KvDecimal>() && !kvVarIsCurrency(v); }

// Values read by their ISO form first (what the layer itself writes), then by the variant rules.
QDateTime toDateTime(const QVariant& v) {
  switch (v.metaType().id()) {
    // startOfDay is used because a clock change can skip midnight in some zones.
    case QMetaType::QDate: return v.toDate().startOfDay();
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QString: {
      const QString t = v.toString().trimmed();
      QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
      if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
      if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid()) dt = d.startOfDay();
      }
      if (dt.isValid()) return dt;
      break;
    }
    default: break;
  }
  // Other types and unreadable texts are left to the variant rules. If these throw an EKvError
  // during encoding, encode adds the parameter's name.
  return kvDateTimeToQt(kvVarToDateTime(v));
}

}  // namespace

void KvParam::setValue(const QVariant& v) {
  // Any assignment marks the parameter as bound, even when the value is Null or unassigned.
  m_value = v;
  m_bound = true;
}

bool KvParam::isNull() const { return kvIsEmptyOrNull(m_value); }

void KvParam::clear() {
  m_value = kvNull();
  m_bound = true;
}

QString KvParam::asString() const {
  if (isNull()) return {};
  switch (m_value.metaType().id()) {
    case QMetaType::QByteArray: return QString::fromUtf8(m_value.toByteArray());
    // This spelling is for readers of the text; a parameter of type ftBoolean is sent as t or f.
    case QMetaType::Bool: return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return kvVarToStr(m_value);
  }
}

int KvParam::asInteger() const { return isNull() ? 0 : kvVarToInt(m_value); }
qint64 KvParam::asLargeInt() const { return isNull() ? 0 : kvVarToInt64(m_value); }
double KvParam::asFloat() const {
  if (isNull()) return 0.0;
  if (m_value.metaType().id() == QMetaType::QString) {  // the wire form first, then the settings' form
    bool ok = false;
    const double d = QLocale::c().toDouble(m_value.toString().trimmed(), &ok);
    if (ok) return d;
  }
  return kvVarToFloat(m_value);
}
bool KvParam::asBoolean() const {
  if (isNull()) return false;
  if (m_value.metaType().id() == QMetaType::QString) {
    const QString s = m_value.toString().trimmed().toLower();
    // Only the short forms are settled here; longer ones such as "true" go on to the variant
    // rules.
    if (s == QLatin1String("t") || s == QLatin1String("1")) return true;
    if (s == QLatin1String("f") || s == QLatin1String("0")) return false;
  }
  return kvVarToBool(m_value);
}
QDate KvParam::asDate() const { return isNull() ? QDate() : toDateTime(m_value).date(); }
QTime KvParam::asTime() const {
  if (isNull()) return {};
  // A time alone is handled before toDateTime, which has no case for a QTime.
  if (m_value.metaType().id() == QMetaType::QTime) return m_value.toTime();
  if (m_value.metaType().id() == QMetaType::QString) {
    const QTime t = QTime::fromString(m_value.toString().trimmed(), Qt::ISODateWithMs);
    if (t.isValid()) return t;
  }
  return toDateTime(m_value).time();
}
QDateTime KvParam::asDateTime() const { return isNull() ? QDateTime() : toDateTime(m_value); }
QByteArray KvParam::asBytes() const {
  if (isNull()) return {};
  if (m_value.metaType().id() == QMetaType::QString) return m_value.toString().toUtf8();
  return m_value.toByteArray();
}

TFieldType KvParam::effectiveType() const {
  // A declared type wins over the value's own, but ftVariant counts as undeclared.
  if (m_dataType != ftUnknown && m_dataType != ftVariant) return m_dataType;
  // Decimals are tested before the switch, whose cases do not cover them; they would otherwise end
  // as ftUnknown.
  if (isCurrency(m_value)) return ftCurrency;
  if (isBcd(m_value)) return ftFMTBcd;
  switch (m_value.metaType().id()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return ftInteger;
    // An unsigned int reaches 4294967295, past the 2147483647 limit of a four-byte server integer,
    // so it takes the eight-byte type.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    case QMetaType::QUuid: return ftGuid;
    // Strings end here. The type id then comes from m_serverType, and the value is sent as UTF-8
    // text.
    default: return ftUnknown;
  }
}

bool KvParam::isBinary() const {
  // These types have no case of their own in oid or encodeValue; both rely on this list in their
  // default branch.
  switch (effectiveType()) {
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
    case ftStream: return true;
    default: return false;
  }
}

unsigned KvParam::oid() const {
  switch (effectiveType()) {
    case ftBoolean: return 16;
    case ftSmallint:
    case ftShortint:
    case ftByte: return 21;
    case ftInteger:
    case ftWord:
    case ftAutoInc: return 23;
    case ftLargeint:
    case ftLongWord: return 20;
    case ftFloat:
    case ftSingle:
    case ftExtended: return 701;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return 1700;
    case ftDate: return 1082;
    case ftTime: return 1083;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: return 1114;
    case ftTimeStampOffset: return 1184;
    case ftGuid: return 2950;
    // Binary types are sent as bytea (17). Strings and undeclared types use m_serverType, where 0
    // leaves the choice to the server.
    default: return isBinary() ? 17 : m_serverType;
  }
}

QByteArray KvParam::encode(bool* null) const {
  *null = isNull();
  // Null leaves before any conversion, so an empty date parameter does not reach the invalid-date
  // error below.
  if (*null) return {};
  try {
    return encodeValue();
  } catch (const KvDbError&) {
    // KvDbError derives from EKvError, so without this earlier handler the message from
    // encodeValue would be wrapped again and name the parameter twice.
    throw;
  } catch (const EKvError& e) {
    throw KvDbError(KvDbError::Kind::Usage,
                    QStringLiteral("Błędna wartość parametru [%1]: %2").arg(m_name, e.message()));
  }
}

QByteArray KvParam::encodeValue() const {
  switch (effectiveType()) {
    case ftBoolean: return asBoolean() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
    case ftSmallint:
    case ftShortint:
    case ftByte:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    // One 64-bit read serves every integer width; a number too large for the declared type is left
    // for the server to refuse.
    case ftLongWord: return QByteArray::number(asLargeInt());
    case ftFloat:
    case ftSingle:
    case ftExtended: return numberText(asFloat()).toLatin1();
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      // a Currency goes with its four places, any other decimal with its own digits
      if (m_value.metaType() == QMetaType::fromType<KvDecimal>()) return m_value.value<KvDecimal>().toString().toLatin1();
      if (m_value.metaType().id() == QMetaType::QString) {  // keeps every digit of a decimal text
        bool ok = false;
        const QString t = m_value.toString().trimmed();
        // The double is thrown away and only proves that the text is a number. Sent through a
        // double, "12345678901234567.89" would lose its last digits.
        QLocale::c().toDouble(t, &ok);
        if (ok) return t.toLatin1();
      }
      return numberText(asFloat()).toLatin1();
    case ftDate: {
      const QDate d = asDate();
      // Each break in this switch leads to the shared error after it.
      if (!d.isValid()) break;
      return d.toString(Qt::ISODate).toLatin1();
    }
    case ftTime: {
      const QTime t = asTime();
      if (!t.isValid()) break;
      return t.toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    }
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: {
      const QDateTime dt = asDateTime();
      if (!dt.isValid()) break;
      // The value's own wall time is written and its zone dropped, matching a server type without
      // a zone.
      return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    }
    case ftTimeStampOffset: {
      // For example, 14:00 at two hours ahead of UTC is sent with the time 14:00:00.000+02:00.
      const QDateTime dt = asDateTime();
      if (!dt.isValid()) break;
      // With its offset written out: a local time alone would be read in the session's zone.
      return dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs).toLatin1();
    }
    case ftGuid:
      if (m_value.metaType().id() == QMetaType::QUuid) return m_value.toUuid().toString(QUuid::WithoutBraces).toLatin1();
      return asString().toUtf8();
    default:
      if (isBinary()) return asBytes();
      return asString().toUtf8();
  }
  // Reached only when a date, time or date-time turned out invalid.
  throw KvDbError(KvDbError::Kind::Usage,
                  QStringLiteral("Błędna wartość daty lub czasu parametru [%1]: %2").arg(m_name, m_value.toString()));
}

// The list keeps ownership; the pointer is good until the parameter is removed by clear or
// rebuild.
KvParam* KvParams::findParam(const QString& name) const {
  for (const auto& p : m_items)
    if (p->name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}

KvParam& KvParams::paramByName(const QString& name) const {
  if (KvParam* p = findParam(name)) return *p;
  throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Nie znaleziono parametru [%1]").arg(name));
}

KvParam& KvParams::add(const QString& name) {
  // Names are not checked for duplicates, unlike in KvMacros::add; findParam then returns the
  // first match.
  m_items.push_back(std::make_unique<KvParam>(name));
  return *m_items.back();
}

QStringList KvParams::names() const {
  QStringList r;
  for (const auto& p : m_items) r << p->name();
  return r;
}

void KvParams::rebuild(const QStringList& names) {
  std::vector<std::unique_ptr<KvParam>> next;
  next.reserve(static_cast<size_t>(names.size()));
  for (const QString& n : names) {
    std::unique_ptr<KvParam> kept;
    // A parameter already taken leaves a null entry, which is skipped. From A, B and the names b,
    // C, b this makes the old B, a new C and a new b, so one parameter never fills two places.
    for (auto& p : m_items)
      if (p && p->name().compare(n, Qt::CaseInsensitive) == 0) {
        kept = std::move(p);
        break;
      }
    next.push_back(kept ? std::move(kept) : std::make_unique<KvParam>(n));
  }
  // Parameters not taken over are destroyed here, so pointers to them end. Those kept were moved
  // by ownership only and stay at the same address.
  m_items = std::move(next);
}

void KvParams::assignValues(const QVariantList& values, bool requireAll) {
  // Checked before the first assignment, so a failure leaves the old values and bound flags
  // untouched.
  if (requireAll && values.size() < count())
    throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Za mało wartości parametrów: %1 zamiast %2")
                                                .arg(values.size())
                                                .arg(count()));
  // The shorter list sets the limit: two values for three parameters leave index 2 as it was, its
  // bound flag included.
  for (int i = 0; i < count() && i < values.size(); ++i) (*this)[i].setValue(values[i]);
}

void KvParams::assignTypes(const QList<int>& types) {
  // The range test keeps the cast within the declared enumeration; codes outside it, negative ones
  // included, are skipped.
  for (int i = 0; i < count() && i < types.size(); ++i)
    if (types[i] > ftUnknown && types[i] <= ftSingle) (*this)[i].setDataType(static_cast<TFieldType>(types[i]));
}
