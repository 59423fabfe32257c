/*
 * Turns the untyped values of a settings key into typed ones and back. The text, integer, Boolean
 * and double readers pass through textOf and parse characters, so the type a value happens to be
 * stored under does not matter to them. The byte array and string list readers look at the
 * variant's type instead. Writers choose the stored form and hand over to writeRaw, whose result
 * they return unchanged.
 */
#include "platform/os/KvSettingsKey.h"

#include <QtCore/QVariant>

namespace {

// The text of a value as it reads back from the file: the readers parse this
// form, so a value reads the same in the run that wrote it and after a restart
// (the file keeps numbers as plain text). Byte arrays have no text.
std::optional<QString> textOf(const QVariant& v) {
  switch (v.typeId()) {
    // Present but empty: readString yields an empty text here, not nullopt, while the number and
    // Boolean readers fail to parse it and yield nullopt.
    case QMetaType::UnknownType: return QString();  // an empty list in the file
    case QMetaType::QByteArray: return std::nullopt;
    case QMetaType::QStringList: {
      const QStringList l = v.toStringList();
      // A list of "a" and "b" reads as "a, b". A list of "1" and "2" becomes "1, 2", which
      // readInteger refuses.
      return l.size() == 1 ? l.first() : l.join(QLatin1String(", "));
    }
    default: return v.toString();
  }
}

}  // namespace

std::optional<QString> KvSettingsKey::readString(const QString& name) const {
  if (!valueExists(name)) return std::nullopt;
  return textOf(value(name));
}

std::optional<int> KvSettingsKey::readInteger(const QString& name) const {
  const auto text = readString(name);
  if (!text) return std::nullopt;
  bool ok = false;
  // toInt also fails outside the int range, so a stored 2147483648 gives nullopt, not a wrapped
  // number.
  const int n = text->trimmed().toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<bool> KvSettingsKey::readBool(const QString& name) const {
  const auto text = readString(name);
  if (!text) return std::nullopt;
  const QString t = text->trimmed();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  // Parsed as 64 bits, so a number too large for readInteger still reads as true. "-1" is true and
  // "0" false; an empty text or "yes" gives nullopt.
  const qlonglong n = t.toLongLong(&ok);
  return ok ? std::optional<bool>(n != 0) : std::nullopt;
}

std::optional<double> KvSettingsKey::readDouble(const QString& name) const {
  const auto text = readString(name);
  if (!text) return std::nullopt;
  bool ok = false;
  const double x = text->trimmed().toDouble(&ok);  // C locale: '.' decimal point
  return ok ? std::optional<double>(x) : std::nullopt;
}

std::optional<QByteArray> KvSettingsKey::readBinary(const QString& name) const {
  if (!valueExists(name)) return std::nullopt;
  const QVariant v = value(name);
  // Text is not converted to bytes: a value of another type looks the same to the caller as a
  // missing one.
  if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
  return v.toByteArray();
}

std::optional<QStringList> KvSettingsKey::readStringList(const QString& name) const {
  if (!valueExists(name)) return std::nullopt;
  const QVariant v = value(name);
  switch (v.typeId()) {
    case QMetaType::UnknownType: return QStringList();
    case QMetaType::QByteArray: return std::nullopt;
    case QMetaType::QStringList: return v.toStringList();
    // A single value counts as a list of one, so a stored 42 reads as the list "42".
    default: return QStringList{v.toString()};
  }
}

bool KvSettingsKey::writeString(const QString& name, const QString& value) { return writeRaw(name, value); }
bool KvSettingsKey::writeInteger(const QString& name, int value) { return writeRaw(name, value); }
bool KvSettingsKey::writeBool(const QString& name, bool value) { return writeRaw(name, value ? 1 : 0); }
bool KvSettingsKey::writeDouble(const QString& name, double value) { return writeRaw(name, value); }
bool KvSettingsKey::writeBinary(const QString& name, const QByteArray& value) { return writeRaw(name, value); }
bool KvSettingsKey::writeStringList(const QString& name, const QStringList& value) {
  return writeRaw(name, value);
}

bool KvSettingsKey::writeValue(const QString& name, const QVariant& value) {
  // Signed and narrow kinds widen to 64 bits; ULong and ULongLong stay unsigned, as they can
  // exceed the signed maximum. An unsigned 4294967295 is thus stored whole, though readInteger
  // then gives nullopt for it.
  switch (value.typeId()) {
    case QMetaType::Bool: return writeBool(name, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong: return writeRaw(name, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: return writeRaw(name, value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: return writeDouble(name, value.toDouble());
    case QMetaType::QByteArray: return writeBinary(name, value.toByteArray());
    case QMetaType::QStringList: return writeStringList(name, value.toStringList());
    default: return writeString(name, value.toString());
  }
}
