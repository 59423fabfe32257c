#pragma once
// Delphi text formatting for the standard library: Format, FormatFloat,
// FormatDateTime and the default float and date texts.

#include "platform/script/KvScriptValue.h"

#include <QtCore/QString>

#include <vector>

QString kvScriptFloatToStr(double d);
// Format('%d %s %.2f', [...]); throws KvScriptError (EConvertError) on a bad
// specifier or an argument of the wrong kind.
QString kvScriptFormat(const QString& fmt, const std::vector<KvScriptValue>& args);
QString kvScriptFormatFloat(const QString& fmt, double value);
QString kvScriptFormatDateTime(const QString& fmt, double dateTime);
// Reads a date (and time) in the short date form or ISO form.
bool kvScriptParseDateTime(const QString& text, double& out);
