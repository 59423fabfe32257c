/*
 * Converts variants to the doubles and texts a report works with, and wraps the program's
 * formatters as functions that expressions can call. Date, time and date-time values first become
 * one double, so the callbacks need no branch per type. Each callback tests its value for Null
 * before converting it, so Null stays Null instead of being formatted as zero.
 */
#include "platform/report/engine/KvReportFunctions.h"

#include "platform/base/KvDateTime.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/base/KvFormatSettings.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/expr/KvExprFunctionTable.h"

#include <QtCore/QDateTime>

double kvReportDateTimeOf(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::QDate: return kvDateFromQt(v.toDate());
    case QMetaType::QTime: return kvTimeFromQt(v.toTime());
    case QMetaType::QDateTime: return kvDateTimeFromQt(v.toDateTime());
    default: break;
  }
  // Other types are taken as day numbers already. What does not convert gives 0.0 without an
  // error, and a TDateTime reads that as 30 December 1899.
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : 0.0;
}

namespace {

double numberOf(const QVariant& v) {
  // A decimal is narrowed to a double here, so a mask sees only about 15 to 17 significant digits.
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>().toDouble();
  return v.toDouble();
}

QString decimalText(QString text) {
  const QChar sep = kvFormatSettings().decimalSeparator;
  // Every point is replaced: with a comma as separator, 12.5 becomes 12,5.
  if (sep != QLatin1Char('.')) text.replace(QLatin1Char('.'), sep);
  return text;
}

}  // namespace

QString kvReportValueText(const QVariant& v) {
  if (kvIsNull(v) || !v.isValid()) return QString();
  const int id = v.metaType().id();
  // Currency and decimals are tested ahead of the switch, whose cases know only Qt's built-in
  // types.
  if (kvVarIsCurrency(v)) return kvVarToStr(v);
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return decimalText(v.value<KvDecimal>().toString());
  switch (id) {
    case QMetaType::Double:
    case QMetaType::Float: return kvFloatToStr(v.toDouble());
    case QMetaType::QDate: return kvDateToStr(kvDateFromQt(v.toDate()));
    case QMetaType::QTime: return kvTimeToStr(kvTimeFromQt(v.toTime()));
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      // Exactly midnight counts as "no time": 00:00 prints the date alone, 00:01 prints both.
      if (dt.time() == QTime(0, 0)) return kvDateToStr(kvDateFromQt(dt.date()));
      return kvDateTimeToStr(kvDateTimeFromQt(dt));
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
  }
}

std::unique_ptr<KvExprFunctionTable> kvReportFunctions() {
  auto t = std::make_unique<KvExprFunctionTable>();
  t->registerFunction({QStringLiteral("FormatFloat"), QStringLiteral("s*"), KvExprType::String, false,
                       [](const QVariantList& a) -> QVariant {
                         // Only the value is tested, not the mask in a[0]. The result is Null
                         // rather than an empty text, so an enclosing expression still sees Null.
                         if (kvIsNull(a[1])) return kvNull();
                         return kvFormatFloat(a[0].toString(), numberOf(a[1]));
                       }});
  t->registerFunction({QStringLiteral("FormatDateTime"), QStringLiteral("s*"), KvExprType::String, false,
                       [](const QVariantList& a) -> QVariant {
                         if (kvIsNull(a[1])) return kvNull();
                         return kvFormatDateTime(a[0].toString(), kvReportDateTimeOf(a[1]));
                       }});
  t->registerFunction({QStringLiteral("DateToStr"), QStringLiteral("*"), KvExprType::String, false,
                       [](const QVariantList& a) -> QVariant {
                         if (kvIsNull(a[0])) return kvNull();
                         return kvDateToStr(kvReportDateTimeOf(a[0]));
                       }});
  t->registerFunction({QStringLiteral("TimeToStr"), QStringLiteral("*"), KvExprType::String, false,
                       [](const QVariantList& a) -> QVariant {
                         if (kvIsNull(a[0])) return kvNull();
                         return kvTimeToStr(kvReportDateTimeOf(a[0]));
                       }});
  return t;
}
