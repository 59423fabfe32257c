#pragma once
// Text conversions of the definition model that follow the original runtime:
// Format with %s/%d, the general float form, the text of a string list and of
// a variant. Null and Unassigned variants are told apart here until the shared
// variant rules of platform/base take over (one place to swap).

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

// Format with the placeholders %s, %d, %u, %x and %% filled in order; a
// placeholder without an argument or of the wrong type raises EConvertError.
QString KvFormat(const QString& format, const QVariantList& args);

// The general form of a double with 15 significant digits ("2.5", "0.0001",
// "1E-6", "1.5E20"), always with a point.
QString KvFloatToStr(double value);
// Reads both "2.5" and "2,5" (and the exponent form); nullopt when not a number.
std::optional<double> KvStrToFloat(const QString& text);

// Null (the database's NULL) and Unassigned (no value) variants.
QVariant KvNull();
bool KvIsNull(const QVariant& v);
bool KvIsUnassigned(const QVariant& v);
// The text of a variant: "" for Null and Unassigned, "True"/"False", numbers
// in the forms above, strings as they are.
QString KvVarToStr(const QVariant& v);

// A string list's text: every line followed by CR LF. Setting the text splits
// at CR LF, LF or CR; a break at the very end adds no empty line.
QString KvStringsText(const QStringList& lines);
QStringList KvStringsFromText(const QString& text);
