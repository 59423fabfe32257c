/*
 * Script functions are registered here through a wrapper that hides the engine's wider callback,
 * so a handler sees just its arguments. The handlers then read those arguments through small
 * converters from script values to C++ types. Most readers take an index into the call, while the
 * set and text list readers take the value itself, since it may be an array or a single value. The
 * date helpers translate between script dates and a plain number line.
 */
#include "scripting/library/KvLibraryArgs.h"

#include "framework/core/KvExceptions.h"
#include "platform/base/KvVariant.h"
#include "platform/script/KvScriptEngine.h"

#include <cmath>

namespace KvLibrary {

void addFunction(KvScriptEngine& engine, const QString& syntax, const QString& category, Body body) {
  engine.addFunction(
      syntax,
      [body = std::move(body)](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& args) -> QVariant {
        QVariant r = body(args);
        // An empty text or false is a valid QVariant and passes unchanged; what becomes 0 is the
        // "return {}" of a procedure.
        return r.isValid() ? r : QVariant(0);
      },
      category);
}

QString text(const KvScriptCallArgs& args, int i) {
  const QVariant v = args.value(i);
  if (!v.isValid() || kvIsNull(v) || v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QObjectStar)
    return {};
  return kvVarToStr(v);
}

qint64 integer(const KvScriptCallArgs& args, int i) { return kvVarToInt64(args.value(i)); }
double real(const KvScriptCallArgs& args, int i) { return kvVarToFloat(args.value(i)); }
bool boolean(const KvScriptCallArgs& args, int i) { return kvVarToBool(args.value(i)); }
TDateTime dateTime(const KvScriptCallArgs& args, int i) { return kvVarToDateTime(args.value(i)); }

quint64 setBits(const QVariant& value) {
  if (value.typeId() == QMetaType::QVariantList) {
    quint64 bits = 0;
    // OR rather than a sum, so a repeated member changes nothing: [1, 4, 4] gives 5.
    for (const QVariant& item : value.toList()) bits |= quint64(kvVarToInt64(item));
    return bits;
  }
  if (!value.isValid() || kvIsNull(value)) return 0;
  return quint64(kvVarToInt64(value));
}

QStringList textItems(const QVariant& value) {
  QStringList out;
  if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant& item : value.toList()) out << kvVarToStr(item);
  } else if (value.isValid() && !kvIsNull(value)) {
    // "ab" gives "a" and "b", whereas the items of an array stay whole even when longer than one
    // character.
    for (QChar c : kvVarToStr(value)) out << QString(c);
  }
  return out;
}

QVariant dateValue(TDateTime value) { return kvVarFromDateTime(value); }

double linearTime(TDateTime value) {
  const double day = std::trunc(value);
  const double frac = std::fabs(value - day);
  // For -1.25 day is -1 and frac 0.25, which gives -0.75: a quarter of a day after -1.
  return value < 0 ? day + frac : value;
}

TDateTime fromLinearTime(double value) {
  if (value >= 0) return value;
  const double day = std::floor(value);
  // Inverse of linearTime: -0.75 has floor -1 and frac 0.25, so the result is -1.25. floor is
  // needed here because trunc would give day 0.
  const double frac = value - day;
  if (day == 0) return frac;  // not reached: value < 0 gives day <= -1
  return day - frac;
}

void unsupported(const QString& name) {
  RaiseKvError(QStringLiteral("Nieobsługiwana funkcja [%s]"), {name});
}

}  // namespace KvLibrary
