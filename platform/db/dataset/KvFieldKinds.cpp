/*
 * Turns values into text and text into values, with rules for each class of field. KvField calls
 * formatValue only for values that are not Null, and parseText when text is assigned. The numeric
 * classes use DisplayFormat or EditFormat when it is set and their own plain form otherwise. The
 * parsers here read blank text as Null and throw EKvConvertError, naming the field, for text they
 * cannot convert.
 */
#include "platform/db/dataset/KvFieldKinds.h"

#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSetError.h"

namespace {
QString invalidValue(const QString& text, const KvField* f) {
  // Both arguments go into one arg call, so a "%2" typed by the user is not taken for a
  // placeholder.
  return QStringLiteral("'%1' nie jest prawidłową wartością pola '%2'").arg(text, f->displayName());
}
}  // namespace

KvIntegerField::KvIntegerField(TFieldType type, QObject* parent) : KvField(type, parent) { setAlignment(taRightJustify); }

QString KvIntegerField::formatValue(const QVariant& v, bool display) const {
  const QString& fmt = display ? displayFormat() : editFormat();
  if (!fmt.isEmpty()) return kvFormatFloat(fmt, static_cast<double>(kvVarToInt64(v)));
  // Without a format all 64 bits are printed directly, with no step through double.
  return QString::number(kvVarToInt64(v));
}

QVariant KvIntegerField::parseText(const QString& text) const {
  if (text.trimmed().isEmpty()) return kvNull();
  qint64 v = 0;
  // The text is trimmed for parsing, but the error quotes it as it was typed.
  if (!kvTryStrToInt64(text.trimmed(), &v)) throw EKvConvertError(invalidValue(text, this));
  return v;
}

KvFloatField::KvFloatField(TFieldType type, QObject* parent) : KvField(type, parent) { setAlignment(taRightJustify); }

QString KvFloatField::formatValue(const QVariant& v, bool display) const {
  const double d = kvVarToFloat(v);
  QString fmt = display ? displayFormat() : editFormat();
  if (!fmt.isEmpty()) return kvFormatFloat(fmt, d);
  // The money form is for display only; the text for editing stays a plain number.
  if (currency() && display) return kvCurrToStr(KvDecimal::currencyFromDouble(d));
  return kvFloatToStr(d);
}

QVariant KvFloatField::parseText(const QString& text) const {
  if (text.trimmed().isEmpty()) return kvNull();
  double d = 0;
  if (!kvTryStrToFloat(text, &d)) throw EKvConvertError(invalidValue(text, this));
  return d;
}

KvCurrencyField::KvCurrencyField(TFieldType type, QObject* parent) : KvField(type, parent) {
  setAlignment(taRightJustify);
  setCurrency(true);
}

QString KvCurrencyField::formatValue(const QVariant& v, bool display) const {
  const KvDecimal c = kvVarToCurrency(v);
  const QString& fmt = display ? displayFormat() : editFormat();
  if (!fmt.isEmpty()) return kvFormatFloat(fmt, c.toDouble());
  // The Currency is made plain and normalized before printing, the same steps asBCD takes.
  return c.toPlain().normalized().toString(kvFormatSettings().decimalSeparator);
}

QVariant KvCurrencyField::parseText(const QString& text) const {
  if (text.trimmed().isEmpty()) return kvNull();
  KvDecimal c;
  if (!kvTryStrToCurr(text, &c)) throw EKvConvertError(invalidValue(text, this));
  return QVariant::fromValue(c);
}

KvBCDField::KvBCDField(TFieldType type, QObject* parent) : KvField(type, parent) { setAlignment(taRightJustify); }

QString KvBCDField::formatValue(const QVariant& v, bool display) const {
  // Currency is tested before KvDecimal because it matches both tests.
  const KvDecimal b = kvVarIsCurrency(v)                                  ? v.value<KvDecimal>().toPlain().normalized()
                      : v.metaType() == QMetaType::fromType<KvDecimal>() ? v.value<KvDecimal>()
                                                                         : KvDecimal::fromDouble15(kvVarToFloat(v));
  const QString& fmt = display ? displayFormat() : editFormat();
  if (!fmt.isEmpty()) return kvFormatFloat(fmt, b.toDouble());
  // Rounds for display only: 1.239 shows as 1.24 but is edited as 1.239, so saving an untouched
  // text does not lose digits.
  if (currency() && display) return b.rounded(2).toString(kvFormatSettings().decimalSeparator);
  return b.toString(kvFormatSettings().decimalSeparator);
}

QVariant KvBCDField::parseText(const QString& text) const {
  if (text.trimmed().isEmpty()) return kvNull();
  try {
    return QVariant::fromValue(KvDecimal::parse(text.trimmed(), kvFormatSettings().decimalSeparator));
  } catch (const EKvConvertError&) {
    // Replaces the parser's own error with one that names the field and quotes the whole text.
    throw EKvConvertError(invalidValue(text, this));
  }
}

QString KvBooleanField::formatValue(const QVariant& v, bool) const {
  const QStringList parts = (m_displayValues.isEmpty() ? QStringLiteral("True;False") : m_displayValues).split(QLatin1Char(';'));
  // With "Tak;Nie" true gives "Tak" and false gives "Nie". If the second part is missing, false
  // gives an empty text.
  return kvVarToBool(v) ? parts.value(0) : parts.value(1);
}

QVariant KvBooleanField::parseText(const QString& text) const {
  if (text.trimmed().isEmpty()) return kvNull();
  const QStringList parts = (m_displayValues.isEmpty() ? QStringLiteral("True;False") : m_displayValues).split(QLatin1Char(';'));
  // The field's own words come before the general conversion and ignore case. With display values
  // "0;1", typing 0 therefore means true.
  if (text.compare(parts.value(0), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(parts.value(1), Qt::CaseInsensitive) == 0) return false;
  bool b = false;
  if (!kvTryStrToBool(text, &b)) throw EKvConvertError(invalidValue(text, this));
  return b;
}

QString KvDateTimeField::formatValue(const QVariant& v, bool display) const {
  const TDateTime dt = kvVarToDateTime(v);
  // DisplayFormat applies to display only; the text for editing always takes the standard form of
  // the field's type.
  if (display && !displayFormat().isEmpty()) return kvFormatDateTime(displayFormat(), dt);
  switch (dataType()) {
    case ftDate: return kvDateToStr(dt);
    case ftTime: return kvTimeToStr(dt);
    default: return kvDateTimeToStr(dt);
  }
}

QVariant KvDateTimeField::parseText(const QString& text) const {
  if (text.trimmed().isEmpty()) return kvNull();
  TDateTime dt = 0;
  // Date, time and combined fields share this one parser; the field type is not consulted.
  if (!kvTryStrToDateTime(text.trimmed(), &dt)) throw EKvConvertError(invalidValue(text, this));
  return kvVarFromDateTime(dt);
}

bool KvBlobField::isMemo() const {
  const TFieldType t = dataType();
  return t == ftMemo || t == ftWideMemo || t == ftFmtMemo || t == ftOraClob;
}

QString KvBlobField::formatValue(const QVariant& v, bool display) const {
  // Text is shown as text even in a field that is not a memo, as long as the value is a QString.
  if (isMemo() || v.metaType().id() == QMetaType::QString) return kvVarToStr(v);
  if (display) return QStringLiteral("(BLOB)");
  // For editing, the bytes are read as UTF-8, the encoding asBytes uses for text.
  return QString::fromUtf8(v.toByteArray());
}
