#pragma once
// The functions report expressions may call besides the engine's own:
// FormatFloat(mask, value), FormatDateTime(mask, value), DateToStr(value),
// TimeToStr(value), through the Delphi-compatible formatting of KvFormat.

#include <QtCore/QVariant>

#include <memory>

class KvExprFunctionTable;

std::unique_ptr<KvExprFunctionTable> kvReportFunctions();

// Value to text as a report shows it: numbers and dates in the program's
// format settings, Null as an empty text.
QString kvReportValueText(const QVariant& value);
// A Delphi TDateTime of a date, time or date-time value.
double kvReportDateTimeOf(const QVariant& value);
