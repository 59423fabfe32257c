/*
 * Turns a macro's value into the SQL text that replaces its marker, and keeps macros in a list
 * searched by name without regard to case. The type, declared or derived from the value, picks the
 * branch that converts and writes it. Numbers, dates and times are printed again from the
 * converted value, so their original text does not reach the statement, while strings and
 * identifiers go through the quoting helpers. A number, date or time that does not convert raises
 * a usage error naming the macro.
 */
#include "platform/db/conn/KvMacro.h"

#include "platform/base/KvDecimal.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvSqlQuote.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

namespace {

TFDMacroDataType typeOfValue(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Bool: return mdBoolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: return mdInteger;
    case QMetaType::Double:
    case QMetaType::Float: return mdFloat;
    case QMetaType::QDate: return mdDate;
    case QMetaType::QTime: return mdTime;
    case QMetaType::QDateTime: return mdDateTime;
    // A Currency has no metatype case above, so it is recognised here. Raw and identifier are
    // never derived; they must be declared.
    default: return kvVarIsCurrency(v) ? mdFloat : mdString;
  }
}

[[noreturn]] void badValue(const QString& name, const QVariant& v) {
  throw KvDbError(KvDbError::Kind::Usage,
                  QStringLiteral("Błędna wartość makra [%1]: %2").arg(name, v.toString()));
}

}  // namespace

QString KvMacro::sql(pg_conn* conn) const {
  // Tested before the type, so an unassigned macro vanishes whatever its type. A Null becomes the
  // word NULL further down, except for a raw macro.
  if (kvIsUnassigned(m_value)) return {};
  const TFDMacroDataType type = m_dataType == mdUnknown ? typeOfValue(m_value) : m_dataType;
  if (type == mdRaw) {
    // A Null adds no text, so it passes before the trust check.
    if (kvIsNull(m_value)) return QString();
    // Text from a variable (users and scripts change it) must not become SQL.
    if (!m_trusted)
      throw KvDbError(KvDbError::Kind::Usage,
                      QStringLiteral("Makro [%1] wstawia tekst SQL bez zmian i nie może przyjąć wartości ze zmiennej. "
                                     "Zmień typ makra albo oznacz je w definicji jako zaufany tekst.")
                          .arg(m_name));
    return m_value.toString();
  }
  if (kvIsNull(m_value)) return QStringLiteral("NULL");
  const bool isText = m_value.metaType().id() == QMetaType::QString;
  switch (type) {
    case mdIdentifier: return KvSqlQuote::qualifiedName(m_value.toString(), conn);
    case mdInteger: {
      bool ok = false;
      qint64 i = 0;
      if (isText) {
        // The whole text must be an integer: " 42 " gives 42, while "42abc" and "4.5" are refused.
        i = m_value.toString().trimmed().toLongLong(&ok);
      } else {
        try {
          i = kvVarToInt64(m_value);
          ok = true;
        } catch (const EKvError&) {
        }
      }
      if (!ok) badValue(m_name, m_value);
      return QString::number(i);
    }
    case mdFloat: {
      bool ok = false;
      double d = 0;
      if (isText) {
        d = QLocale::c().toDouble(m_value.toString().trimmed(), &ok);
      } else {
        try {
          d = kvVarToFloat(m_value);
          ok = true;
        } catch (const EKvError&) {
        }
      }
      if (!ok || !qIsFinite(d)) badValue(m_name, m_value);
      // Writes the fewest digits that read back as the same double, with a point in every locale:
      // 0.1 stays 0.1.
      return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case mdBoolean: {
      bool b = m_value.toBool();
      if (isText) {
        const QString s = m_value.toString().trimmed().toLower();
        // Any other text, such as "yes", is written as FALSE without an error.
        b = s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("1");
      }
      return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    case mdDate: {
      // A date-time keeps only its own calendar date: 2024-05-03 10:00 gives CAST('2024-05-03' AS
      // date).
      const QDate d = m_value.metaType().id() == QMetaType::QDateTime ? m_value.toDateTime().date()
                                                                     : m_value.toDate();
      if (!d.isValid()) badValue(m_name, m_value);
      return QStringLiteral("CAST('%1' AS date)").arg(d.toString(Qt::ISODate));
    }
    case mdTime: {
      const QTime t = m_value.metaType().id() == QMetaType::QDateTime ? m_value.toDateTime().time()
                                                                     : m_value.toTime();
      if (!t.isValid()) badValue(m_name, m_value);
      return QStringLiteral("CAST('%1' AS time)").arg(t.toString(QStringLiteral("HH:mm:ss.zzz")));
    }
    case mdDateTime: {
      const QDateTime dt = m_value.toDateTime();
      if (!dt.isValid()) badValue(m_name, m_value);
      // Writes the wall time to the millisecond, without an offset.
      return QStringLiteral("CAST('%1' AS timestamp)").arg(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    }
    default: return KvSqlQuote::literal(m_value.toString(), conn);
  }
}

KvMacro* KvMacros::findMacro(const QString& name) const {
  for (const auto& m : m_items)
    if (m->name().compare(name, Qt::CaseInsensitive) == 0) return m.get();
  return nullptr;
}

KvMacro& KvMacros::macroByName(const QString& name) const {
  if (KvMacro* m = findMacro(name)) return *m;
  throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Nie znaleziono makra [%1]").arg(name));
}

KvMacro& KvMacros::add(const QString& name, TFDMacroDataType type, const QVariant& value) {
  // An existing macro is updated in place, so pointers to it stay good and its trusted flag is
  // kept.
  if (KvMacro* m = findMacro(name)) {
    m->setDataType(type);
    m->setValue(value);
    return *m;
  }
  // Each macro has its own allocation, so growing the vector does not move those already handed
  // out.
  m_items.push_back(std::make_unique<KvMacro>(name, type, value));
  return *m_items.back();
}

void KvMacros::addMissing(const QStringList& names) {
  // The lookup sees macros added earlier in this loop, so "A" and "a" in the names add just one.
  for (const QString& n : names)
    if (!findMacro(n)) m_items.push_back(std::make_unique<KvMacro>(n));
}
