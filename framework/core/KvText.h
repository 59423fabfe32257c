#pragma once
// Text forms the definition XML uses: numbers independent of the locale
// (written with a point, read with a point or a comma) and the text of a
// string list.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

// FloatToStr with a point whatever the process settings say.
QString KvXmlFloatToStr(double value);
// Reads "2.5" and "2,5" (and the exponent form); nullopt when not a number.
std::optional<double> KvXmlStrToFloat(const QString& text);
// A variant's text: "(NULL)" is the streamer's business; numbers as above.
QString KvXmlVarToStr(const QVariant& v);

// A string list's text: every line followed by CR LF. Setting the text splits
// at CR LF, LF or CR; a break at the very end adds no empty line.
QString KvStringsText(const QStringList& lines);
QStringList KvStringsFromText(const QString& text);
