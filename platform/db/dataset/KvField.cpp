/*
 * Reads, writes and converts one column's value on behalf of its dataset, which holds the data.
 * The As... getters test isNull first and answer Null with the type's zero or empty value;
 * otherwise they fetch value() and convert by the type the variant holds. Writes, typed or as
 * text, meet in setValue, which passes them to the dataset. getText and setText put the OnGetText
 * and OnSetText handlers ahead of the virtual formatValue and parseText, which the field classes
 * override. The dataset's lists m_fields and m_defaultFields run in parallel, and a field joins or
 * leaves both at the same index.
 */
#include "platform/db/dataset/KvField.h"

#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvFieldKinds.h"

namespace {
// An exact decimal that is not a Currency (a Currency reads by the variant rules).
bool isPlainDecimal(const QVariant& v) { return v.metaType() == QMetaType::fromType<KvDecimal>() && !kvVarIsCurrency(v); }
}  // namespace

KvField::KvField(TFieldType type, QObject* parent) : QObject(parent), m_dataType(type) {}

// Leaves the dataset's lists so that no pointer to the deleted field stays there. With fields A,
// B, C, deleting B removes index 1 from both lists, and C's flag moves down together with C.
KvField::~KvField() {
  if (m_dataSet) {
    const qsizetype i = m_dataSet->m_fields.indexOf(this);
    if (i >= 0) {
      m_dataSet->m_fields.removeAt(i);
      if (i < static_cast<qsizetype>(m_dataSet->m_defaultFields.size()))
        m_dataSet->m_defaultFields.erase(m_dataSet->m_defaultFields.begin() + i);
    }
  }
}

// Types without a case, ftGuid and ftUnknown among them, get a string field.
KvField* KvField::create(TFieldType type, QObject* parent) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
    case ftShortint: case ftByte:
      return new KvIntegerField(type, parent);
    case ftFloat: case ftSingle: case ftExtended: return new KvFloatField(type, parent);
    case ftCurrency: return new KvCurrencyField(type, parent);
    case ftBCD: case ftFMTBcd: return new KvBCDField(type, parent);
    case ftBoolean: return new KvBooleanField(type, parent);
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftTimeStampOffset: case ftOraTimeStamp:
      return new KvDateTimeField(type, parent);
    case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftWideMemo: case ftFmtMemo: case ftGraphic:
    case ftTypedBinary: case ftOraBlob: case ftOraClob:
      return new KvBlobField(type, parent);
    default: return new KvStringField(type, parent);
  }
}

// Both the old and the new dataset must be closed, as the list of fields may not change while rows
// are open. Detaching with nullptr leaves the QObject parent as it was.
void KvField::setDataSet(KvDataSet* ds) {
  if (ds == m_dataSet) return;
  if ((m_dataSet && m_dataSet->active()) || (ds && ds->active()))
    kvDatabaseError(QStringLiteral("Nie można zmienić pól otwartego zbioru danych"));
  if (m_dataSet) {
    const qsizetype i = m_dataSet->m_fields.indexOf(this);
    if (i >= 0) {
      m_dataSet->m_fields.removeAt(i);
      if (i < static_cast<qsizetype>(m_dataSet->m_defaultFields.size()))
        m_dataSet->m_defaultFields.erase(m_dataSet->m_defaultFields.begin() + i);
    }
  }
  m_dataSet = ds;
  if (ds) {
    setParent(ds);
    ds->m_fields.append(this);
    // The new field's flag starts as false, and the resize brings the flags back to the length of
    // m_fields.
    ds->m_defaultFields.resize(ds->m_fields.size(), false);
  }
}

void KvField::setFieldName(const QString& name) {
  m_fieldName = name;
  // Only an unnamed object takes the field name: after a rename from A to B the object name is
  // still A.
  if (objectName().isEmpty()) setObjectName(name);
}

int KvField::displayWidth() const {
  // A width of zero or less counts as not set, so the type decides: a string of size 30 is 30
  // wide, one of size 0 is 20.
  if (m_displayWidth > 0) return m_displayWidth;
  switch (m_dataType) {
    case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar: return m_size > 0 ? m_size : 20;
    case ftBoolean: return 5;
    case ftSmallint: case ftShortint: case ftByte: case ftWord: return 6;
    case ftInteger: case ftAutoInc: case ftLongWord: return 11;
    case ftLargeint: return 15;
    case ftDate: return 10;
    case ftTime: return 8;
    case ftDateTime: case ftTimeStamp: case ftTimeStampOffset: return 18;
    case ftGuid: return 38;
    default: return 10;
  }
}

void KvField::setSize(int s) {
  if (s < 0) kvDatabaseError(QStringLiteral("Nieprawidłowy rozmiar pola '%1'").arg(m_fieldName));
  m_size = s;
}

void KvField::setFieldKind(TFieldKind k) {
  if (m_dataSet && m_dataSet->active()) kvDatabaseError(QStringLiteral("Nie można zmienić pól otwartego zbioru danych"));
  m_fieldKind = k;
}

int KvField::index() const { return m_dataSet ? static_cast<int>(m_dataSet->m_fields.indexOf(const_cast<KvField*>(this))) : -1; }

void KvField::changed() {
  // A closed dataset sends no layout event. Constructors can therefore call setters such as
  // setAlignment, since the field has no dataset yet.
  if (m_dataSet && m_dataSet->active()) m_dataSet->dataEvent(deLayoutChange);
}

QVariant KvField::value() const { return m_dataSet ? m_dataSet->fieldValue(this) : kvNull(); }

void KvField::setValue(const QVariant& v) {
  // Reading without a dataset gives Null, but writing is an error, because there is nowhere to
  // keep the value.
  if (!m_dataSet) kvDatabaseError(QStringLiteral("Pole '%1' nie należy do zbioru danych").arg(m_fieldName));
  m_dataSet->setFieldValue(this, v);
}

QVariant KvField::oldValue() const { return m_dataSet ? m_dataSet->fieldOldValue(this) : kvNull(); }
QVariant KvField::newValue() const { return m_dataSet ? m_dataSet->fieldNewValue(this) : kvNull(); }
// A field without a dataset counts as Null, so the getters return their defaults before they try
// to convert anything.
bool KvField::isNull() const { return !m_dataSet || m_dataSet->fieldIsNull(this); }

bool KvField::canModify() const {
  return !m_readOnly && m_fieldKind != fkAggregate && m_fieldKind != fkLookup && m_dataSet && m_dataSet->canModify();
}

QString KvField::asString() const {
  if (isNull()) return {};
  const QVariant v = value();
  // A plain decimal is written with the configured decimal separator; a Currency follows the
  // variant rules below. DisplayFormat and EditFormat play no part here.
  if (isPlainDecimal(v)) return v.value<KvDecimal>().toString(kvFormatSettings().decimalSeparator);
  return kvVarToStr(v);
}

// Uses the field class's own parser but does not call OnSetText, unlike setText.
void KvField::setAsString(const QString& s) { setValue(parseText(s)); }

qint32 KvField::asInteger() const {
  // Goes through 64 bits so that 2147483648 meets the range check instead of wrapping to a
  // negative number.
  const qint64 v = asLargeInt();
  if (v < INT32_MIN || v > INT32_MAX) kvDatabaseError(QStringLiteral("Wartość pola '%1' poza zakresem typu Integer").arg(displayName()));
  return static_cast<qint32>(v);
}

qint64 KvField::asLargeInt() const {
  if (isNull()) return 0;
  const QVariant v = value();
  // Rounding to no decimal places comes first, so toInt64Checked gets a number without a fraction.
  if (isPlainDecimal(v)) return v.value<KvDecimal>().rounded(0).toInt64Checked();
  return kvVarToInt64(v);
}

double KvField::asFloat() const {
  if (isNull()) return 0;
  const QVariant v = value();
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>().toDouble();
  return kvVarToFloat(v);
}

KvDecimal KvField::asCurrency() const {
  if (isNull()) return KvDecimal::currency(0);
  const QVariant v = value();
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>().toCurrency();
  return kvVarToCurrency(v);
}

KvDecimal KvField::asBCD() const {
  if (isNull()) return {};
  const QVariant v = value();
  // Currency must be tested first: it is also a KvDecimal, and the next line would return it with
  // its Currency mark.
  if (kvVarIsCurrency(v)) return v.value<KvDecimal>().toPlain().normalized();
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>();
  // Integers skip the double conversion below, which cannot hold every 64-bit value:
  // 9007199254740993 would come back as 9007199254740992.
  if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int) return KvDecimal(v.toLongLong());
  return KvDecimal::fromDouble15(kvVarToFloat(v));
}

void KvField::setAsBCD(const KvDecimal& v) { setValue(QVariant::fromValue(v)); }

bool KvField::asBoolean() const {
  if (isNull()) return false;
  const QVariant v = value();
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return !v.value<KvDecimal>().isZero();
  return kvVarToBool(v);
}

TDateTime KvField::asDateTime() const {
  if (isNull()) return 0;
  return kvVarToDateTime(value());
}

// The field type decides what is stored: the date part, the time part, or both as a QDateTime.
void KvField::setAsDateTime(TDateTime v) {
  switch (m_dataType) {
    case ftDate: setValue(kvDateOf(v)); break;
    case ftTime: setValue(kvTimeOf(v)); break;
    default: setValue(kvDateTimeToQt(v)); break;
  }
}

QDateTime KvField::asQDateTime() const {
  if (isNull()) return {};
  const QVariant v = value();
  // A stored QDateTime is returned as it is, without a detour through TDateTime.
  if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
  if (v.metaType().id() == QMetaType::QDate) return v.toDate().startOfDay();
  return kvDateTimeToQt(kvVarToDateTime(v));
}

QByteArray KvField::asBytes() const {
  if (isNull()) return {};
  const QVariant v = value();
  if (v.metaType().id() == QMetaType::QByteArray) return v.toByteArray();
  return asString().toUtf8();
}

int KvField::blobSize() const {
  if (isNull()) return 0;
  const QVariant v = value();
  if (v.metaType().id() == QMetaType::QByteArray) return static_cast<int>(v.toByteArray().size());
  // Counts UTF-8 bytes, not characters: "Żółw" has 4 characters but gives 7.
  return static_cast<int>(v.toString().toUtf8().size());
}

QString KvField::getText(bool displayText) const {
  QString text;
  if (OnGetText) {
    // Runs before the Null test, so a handler can supply text for a Null field too. It starts with
    // an empty text, and what it leaves there is the result.
    OnGetText(const_cast<KvField*>(this), text, displayText);
    return text;
  }
  if (isNull()) return {};
  return formatValue(value(), displayText);
}

void KvField::setText(const QString& text) {
  // With a handler assigned nothing is stored here; the handler has to set the value itself.
  if (OnSetText) OnSetText(this, text);
  else setValue(parseText(text));
}

QString KvField::formatValue(const QVariant& v, bool) const {
  if (isPlainDecimal(v)) return v.value<KvDecimal>().toString(kvFormatSettings().decimalSeparator);
  return kvVarToStr(v);
}

QVariant KvField::parseText(const QString& text) const {
  // Only the four string types keep an empty text as a value; for the others it means Null. Blanks
  // are not trimmed, so a single space is kept as text.
  if (text.isEmpty() && m_dataType != ftString && m_dataType != ftWideString && m_dataType != ftFixedChar &&
      m_dataType != ftFixedWideChar)
    return kvNull();
  return text;
}

void KvField::focusControl() {
  if (m_dataSet && m_dataSet->active()) m_dataSet->dataEvent(deFocusControl, this);
}

void KvField::dataChanged() {
  if (m_dataSet && m_dataSet->active()) m_dataSet->dataEvent(deFieldChange, this);
}

// Returns Null when the lookup is not set up, its dataset is closed or the key is empty. With the
// cache on, any result of the lookup is remembered, so later changes in the lookup dataset stay
// unseen until the list is cleared.
QVariant KvField::lookupValue(const QVariant& keys) {
  if (!m_lookupDataSet || !m_lookupDataSet->active() || m_lookupResultField.isEmpty()) return kvNull();
  if (kvIsEmptyOrNull(keys)) return kvNull();
  QString cacheKey;
  if (m_lookupCache) {
    cacheKey = keys.metaType().id() == QMetaType::QVariantList ? kvVarToStr(keys.toList().value(0)) : kvVarToStr(keys);
    // The separator keeps composite keys apart: without it the keys (1, 23) and (12, 3) would both
    // become "123" and share one entry.
    if (keys.metaType().id() == QMetaType::QVariantList)
      for (const QVariant& k : keys.toList().mid(1)) cacheKey += QChar(0x1f) + kvVarToStr(k);
    const auto it = m_lookupList.constFind(cacheKey);
    if (it != m_lookupList.constEnd()) return *it;
  }
  const QVariant v = m_lookupDataSet->lookup(m_lookupKeyFields, keys, m_lookupResultField);
  if (m_lookupCache) m_lookupList.insert(cacheKey, v);
  return v;
}

KvDataSet* KvField::lookupDataSet() const { return m_lookupDataSet.data(); }

void KvField::setLookupDataSet(KvDataSet* ds) {
  m_lookupDataSet = ds;
  // The remembered results came from the previous dataset and must not answer for the new one.
  m_lookupList.clear();
}
