#pragma once
// Shared by the global function modules: registration of one function with a
// handler that sees only its arguments, and the readings of arguments the
// functions need (text, numbers, dates, sets, objects).

#include "platform/base/KvDateTime.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

class KvScriptEngine;
class KvScriptCallArgs;
class QObject;

namespace KvLibrary {

using Body = std::function<QVariant(KvScriptCallArgs& args)>;

// Registers "syntax" on the engine with the category; the result of a body
// that returns an invalid QVariant is the integer 0.
void addFunction(KvScriptEngine& engine, const QString& syntax, const QString& category, Body body);

// Argument i as text (Null, Unassigned and a value that is no text: "").
QString text(const KvScriptCallArgs& args, int i);
qint64 integer(const KvScriptCallArgs& args, int i);
double real(const KvScriptCallArgs& args, int i);
bool boolean(const KvScriptCallArgs& args, int i);
TDateTime dateTime(const KvScriptCallArgs& args, int i);
// A set given as an array of member values or as one integer: the OR of the values.
quint64 setBits(const QVariant& value);
// The texts of an array argument (a set of characters), or the characters of one text.
QStringList textItems(const QVariant& value);
QVariant dateValue(TDateTime value);

// Dates as one straight time line: Delphi's numbers before 1899-12-30 count
// the time of day forward from a negative day, so -1.25 is 06:00 of day -1.
double linearTime(TDateTime value);
TDateTime fromLinearTime(double value);

// "Nieobsługiwana funkcja [name]" as EKvException.
[[noreturn]] void unsupported(const QString& name);

}  // namespace KvLibrary
