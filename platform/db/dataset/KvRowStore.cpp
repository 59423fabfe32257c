/*
 * Stores the dataset's values by column, each kind in the plain array that suits it, with a null
 * flag per cell. Values come in either as variants, which convert turns into the column's form or
 * refuses with an exception, or as server text, which setCellFromText parses and turns into Null
 * when it does not fit. All texts of a String column lie in one UTF-16 buffer; a cell has only a
 * position and a length there, and abandoned pieces are counted as garbage until compactText
 * rebuilds the buffer. Linked columns belong to another store, so growing, clearing and copying
 * rows leave their contents alone.
 */
#include "platform/db/dataset/KvRowStore.h"

#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvResult.h"
#include "platform/base/KvDecimal.h"
#include "platform/base/KvLocalDateTime.h"
#include "platform/db/conn/KvServerText.h"


#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

// Decides which array of a column holds its cells. A type without a case of its own becomes
// String, while ftUnknown keeps the variant as it came.
KvStoreKind kvStoreKindOf(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
    case ftShortint: case ftByte:
      return KvStoreKind::Integer;
    case ftBoolean: return KvStoreKind::Boolean;
    case ftFloat: case ftSingle: case ftExtended: return KvStoreKind::Float;
    case ftCurrency: return KvStoreKind::Currency;
    case ftBCD: case ftFMTBcd: return KvStoreKind::Bcd;
    case ftDate: return KvStoreKind::Date;
    case ftTime: return KvStoreKind::Time;
    case ftDateTime: case ftTimeStamp: case ftTimeStampOffset: case ftOraTimeStamp: return KvStoreKind::DateTime;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary: case ftOraBlob:
      return KvStoreKind::Bytes;
    case ftVariant: case ftUnknown: return KvStoreKind::Variant;
    default: return KvStoreKind::String;
  }
}

namespace {

// One value converted to a column kind.
struct Stored {
  // Used by every kind that is kept as a whole number: integers, booleans as 0 or 1, raw currency,
  // Julian days and milliseconds.
  qint64 i = 0;
  double f = 0;
  QString s;
  QByteArray b;
  QVariant v;
};

bool isCurrency(const QVariant& v) { return kvVarIsCurrency(v); }
// Currency values share the KvDecimal type with exact decimals, so the type alone does not tell
// the two apart.
bool isBcd(const QVariant& v) { return v.metaType() == QMetaType::fromType<KvDecimal>() && !isCurrency(v); }

KvDecimal bcdOf(const QVariant& v) {
  if (isBcd(v)) return v.value<KvDecimal>();
  if (isCurrency(v)) return v.value<KvDecimal>().toPlain().normalized();
  switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Short:
    case QMetaType::Long: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::UShort:
      return KvDecimal(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float: return KvDecimal::fromDouble15(v.toDouble());
    case QMetaType::QString: {
      const QString t = v.toString();
      // The plain form is tried first; only text it refuses is read with the decimal separator of
      // the format settings.
      if (auto d = KvDecimal::fromString(t)) return *d;
      return KvDecimal::parse(t, kvFormatSettings().decimalSeparator);
    }
    default: return KvDecimal::fromDouble15(kvVarToFloat(v));
  }
}

// A variant the platform's variant rules understand (KvDecimal becomes its text
// or double where those rules need a plain value).
QVariant plain(const QVariant& v) {
  if (isBcd(v)) return v.value<KvDecimal>().toDouble();
  return v;
}

Stored convert(KvStoreKind kind, const QVariant& v) {
  Stored r;
  switch (kind) {
    // The variant helpers are not given an exact decimal here; KvDecimal does that conversion
    // itself.
    case KvStoreKind::Integer:
      r.i = isBcd(v) ? v.value<KvDecimal>().toInt64Checked() : kvVarToInt64(v);
      break;
    case KvStoreKind::Boolean: r.i = kvVarToBool(plain(v)) ? 1 : 0; break;
    case KvStoreKind::Float: r.f = isBcd(v) ? v.value<KvDecimal>().toDouble() : kvVarToFloat(v); break;
    case KvStoreKind::Currency: r.i = isBcd(v) ? v.value<KvDecimal>().toCurrency().currencyRaw() : kvVarToCurrency(v).currencyRaw(); break;
    case KvStoreKind::Bcd: r.s = bcdOf(v).toString(); break;
    case KvStoreKind::Date:
      // Qt dates are taken directly, and a date with time loses its time part. Other values go
      // through the platform's date rules.
      if (v.metaType().id() == QMetaType::QDate) r.i = v.toDate().toJulianDay();
      else if (v.metaType().id() == QMetaType::QDateTime) r.i = v.toDateTime().date().toJulianDay();
      else r.i = kvDateOf(kvVarToDateTime(plain(v))).toJulianDay();
      break;
    case KvStoreKind::Time:
      if (v.metaType().id() == QMetaType::QTime) r.i = v.toTime().msecsSinceStartOfDay();
      else if (v.metaType().id() == QMetaType::QDateTime) r.i = v.toDateTime().time().msecsSinceStartOfDay();
      else r.i = kvTimeOf(kvVarToDateTime(plain(v))).msecsSinceStartOfDay();
      break;
    case KvStoreKind::DateTime:
      // A bare date means midnight of that day, so only the day part is filled.
      if (v.metaType().id() == QMetaType::QDateTime) r.i = KvRowStore::toStoredDateTime(v.toDateTime());
      else if (v.metaType().id() == QMetaType::QDate) r.i = v.toDate().toJulianDay() * KvRowStore::msecsPerDay;
      else r.i = KvRowStore::toStoredDateTime(kvDateTimeToQt(kvVarToDateTime(plain(v))));
      break;
    case KvStoreKind::String:
      r.s = isBcd(v) ? v.value<KvDecimal>().toString(kvFormatSettings().decimalSeparator) : kvVarToStr(v);
      break;
    case KvStoreKind::Bytes:
      // Anything that is not a byte array is stored as the UTF-8 bytes of its text.
      r.b = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : kvVarToStr(v).toUtf8();
      break;
    case KvStoreKind::Variant: r.v = v; break;
  }
  return r;
}

// The index is the exponent. 10 to the 18th is the last power of ten a qint64 holds, which is why
// scaleUp works in steps of 18.
constexpr qint64 kPow10[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
                             1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
                             100000000000000LL, 1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
                             1000000000000000000LL};

__int128 scaleUp(qint64 m, int by) {
  __int128 v = m;
  // For by = 20 the value is multiplied by 10^18 here and by 10^2 below. Whatever the mantissa,
  // the product fits 128 bits while `by` is at most 19.
  while (by > 18) {
    v *= kPow10[18];
    by -= 18;
  }
  return v * kPow10[by];
}

int compareScaled(qint64 ma, int sa, qint64 mb, int sb) {
  // The side with the smaller scale is brought up to the other. Comparing 1.5 (15, scale 1) with
  // 1.50 (150, scale 2) turns 15 into 150, so the two are equal although they are stored
  // differently.
  const __int128 a = sa < sb ? scaleUp(ma, sb - sa) : __int128(ma);
  const __int128 b = sb < sa ? scaleUp(mb, sa - sb) : __int128(mb);
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

using namespace kvstoreparse;

bool KvRowStore::setBcdText(Column& c, size_t r, const char* text, int len) {
  qint64 m = 0;
  int sc = 0;
  // The usual form is a mantissa and a scale, such as 12.5 as 125 with scale 1. When false is
  // returned below, the cell has not been touched.
  if (parseScaled(text, len, &m, &sc)) {
    c.ints[r] = m;
    c.scales[r] = static_cast<std::int8_t>(sc);
    // The text of an earlier, longer value is dropped; from now on the scale says that the number
    // counts.
    if (!c.strings.empty()) c.strings[r] = QString();
    return true;
  }
  // More digits than a mantissa holds: kept as text, when it is a plain
  // decimal (NaN and the infinities are no exact value).
  if (!KvDecimal::fromString(QString::fromLatin1(text, len))) return false;
  // The text array is created with the first value that needs it, so most decimal columns can do
  // without; code elsewhere therefore checks for empty() before it indexes.
  if (c.strings.size() < c.ints.size()) c.strings.resize(c.ints.size());
  c.strings[r] = QString::fromLatin1(text, len);
  // A scale of -1 marks a cell whose value is in `strings` and whose mantissa must not be read.
  c.scales[r] = -1;
  return true;
}

bool KvRowStore::setBcdText(Column& c, size_t r, const QString& text) {
  const QByteArray latin = text.toLatin1();
  return setBcdText(c, r, latin.constData(), static_cast<int>(latin.size()));
}

int KvRowStore::addColumn(KvStoreKind kind) {
  auto c = std::make_shared<Column>();
  c->kind = kind;
  resizeColumn(*c, static_cast<size_t>(m_rows));
  // A column may be added while rows exist; they all start as Null in it.
  std::fill(c->nulls.begin(), c->nulls.end(), 1);
  m_columns.push_back(std::move(c));
  m_linked.push_back(0);
  return static_cast<int>(m_columns.size()) - 1;
}

int KvRowStore::linkColumn(const KvRowStore& base, int col) {
  // The column object itself is shared, not its values, so what the owning store writes or appends
  // is seen here without any copying. The row count is left as it is; KvRowSet::followBase raises
  // it.
  m_columns.push_back(base.m_columns[static_cast<size_t>(col)]);
  m_linked.push_back(1);
  return static_cast<int>(m_columns.size()) - 1;
}

void KvRowStore::linkedWrite() {
  throw EKvError(QStringLiteral("Nie można zmieniać wierszy współdzielonych z innym zbiorem danych"));
}

void KvRowStore::clear() {
  m_columns.clear();
  m_linked.clear();
  m_rows = 0;
}

void KvRowStore::clearRows() {
  for (size_t i = 0; i < m_columns.size(); ++i) {
    std::shared_ptr<Column>& c = m_columns[i];
    // Two cases need a new column: this store only borrowed it, or it owns the column and another
    // store still points to it.
    if (m_linked[i] || c.use_count() > 1) {
      // Another store reads this column: it keeps the rows, we start anew.
      auto fresh = std::make_shared<Column>();
      fresh->kind = c->kind;
      // The replacement is empty and belongs to this store, so it counts as linked no longer, and
      // later appends will grow it.
      c = std::move(fresh);
      m_linked[i] = 0;
      continue;
    }
    // Resizing to 0 keeps the capacity; the shrink calls that follow ask for the memory to be
    // given back.
    resizeColumn(*c, 0);
    c->ints.shrink_to_fit();
    c->floats.shrink_to_fit();
    c->strings.shrink_to_fit();
    c->text.clear();
    c->text.shrink_to_fit();
    c->textPos.shrink_to_fit();
    c->textLen.shrink_to_fit();
    c->textGarbage = 0;
    c->bytes.shrink_to_fit();
    c->variants.shrink_to_fit();
    c->scales.shrink_to_fit();
    c->nulls.shrink_to_fit();
  }
  m_rows = 0;
}

void KvRowStore::resizeColumn(Column& c, size_t n) {
  switch (c.kind) {
    case KvStoreKind::Float: c.floats.resize(n); break;
    case KvStoreKind::String:
      c.textPos.resize(n);
      // New lengths must be 0, because setText and clearCell count the previous length as garbage
      // and readers use the position only with a length above 0.
      c.textLen.resize(n, 0);
      break;
    case KvStoreKind::Bcd:
      c.ints.resize(n);
      c.scales.resize(n);
      // An absent text array stays absent while rows are added; with n = 0 an existing one is
      // emptied as well.
      if (!c.strings.empty() || n == 0) c.strings.resize(n);
      break;
    case KvStoreKind::Bytes: c.bytes.resize(n); break;
    case KvStoreKind::Variant: c.variants.resize(n); break;
    default: c.ints.resize(n); break;
  }
  // New cells are Null until a setter clears the flag.
  c.nulls.resize(n, 1);
}

// Reserves room per row only. The characters of String columns are reserved apart from this, and
// no row count changes.
void KvRowStore::reserve(int rows) {
  for (size_t i = 0; i < m_columns.size(); ++i) {
    if (m_linked[i]) continue;
    Column& c = *m_columns[i];
    const auto n = static_cast<size_t>(rows);
    switch (c.kind) {
      case KvStoreKind::Float: c.floats.reserve(n); break;
      case KvStoreKind::String:
        c.textPos.reserve(n);
        c.textLen.reserve(n);
        break;
      case KvStoreKind::Bcd:
        c.ints.reserve(n);
        c.scales.reserve(n);
        break;
      case KvStoreKind::Bytes: c.bytes.reserve(n); break;
      case KvStoreKind::Variant: c.variants.reserve(n); break;
      default: c.ints.reserve(n); break;
    }
    c.nulls.reserve(n);
  }
}

int KvRowStore::appendRow() { return appendRows(1); }

int KvRowStore::appendRows(int count) {
  const int first = m_rows;
  const auto n = static_cast<size_t>(m_rows) + static_cast<size_t>(count);
  // Linked columns are grown by the store that owns them; here just the row count below follows.
  // The others must all reach the same length, since cells are indexed without a check.
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (!m_linked[i]) resizeColumn(*m_columns[i], n);
  m_rows += count;
  return first;
}

void KvRowStore::setText(Column& c, size_t r, QStringView v) {
  const auto len = static_cast<std::uint32_t>(v.size());
  if (len <= c.textLen[r]) {
    // In place (what is left over is garbage); the source may overlap: memmove.
    if (len) std::memmove(c.text.data() + c.textPos[r], v.utf16(), len * sizeof(char16_t));
    // Writing "ab" over "hello" reuses the first two units and counts three as garbage. The
    // abandoned units stay unreachable until compaction.
    c.textGarbage += c.textLen[r] - len;
    c.textLen[r] = len;
    return;
  }
  c.textGarbage += c.textLen[r];
  // Both limits matter: the fixed one spares small buffers, the relative one keeps the cost of
  // rebuilding in proportion. With 200000 units, of which 110000 are garbage, the buffer is
  // rebuilt; with 90000 it is not.
  if (c.textGarbage > 65536 && c.textGarbage > c.text.size() / 2) {
    const QString copy = v.toString();  // the source may live in the buffer being compacted
    // The old text is given up before compacting, so it is not carried over and not counted again.
    // Garbage is then 0, so the nested call cannot come back to this branch.
    c.textLen[r] = 0;
    compactText(c);
    setText(c, r, copy);
    return;
  }
  const size_t pos = c.text.size();
  if (c.text.capacity() < pos + len) {
    const QString copy = v.toString();  // the source may live in the buffer that moves now
    // Grows by half at least, to keep repeated appends from moving the buffer each time: with
    // capacity 1000, 990 units used and 20 to add, room for 1500 is made.
    setTextRoom(c, std::max<size_t>(pos + len, c.text.capacity() * 3 / 2));
    c.text.insert(c.text.end(), copy.utf16(), copy.utf16() + len);
  } else {
    c.text.insert(c.text.end(), v.utf16(), v.utf16() + len);
  }
  c.textPos[r] = static_cast<std::uint32_t>(pos);
  c.textLen[r] = len;
}

void KvRowStore::setTextUtf8(Column& c, size_t r, const char* text, int length) {
  // In UTF-8 a byte of 0x80 or more belongs to a character outside ASCII; one such byte sends the
  // whole text through the full conversion.
  for (int i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      setText(c, r, QString::fromUtf8(text, length));
      return;
    }
  // Plain ASCII (the common case) widens straight into the buffer.
  c.textGarbage += c.textLen[r];
  const size_t pos = c.text.size();
  c.text.insert(c.text.end(), reinterpret_cast<const unsigned char*>(text),
                reinterpret_cast<const unsigned char*>(text) + length);  // one pass, no zero fill
  c.textPos[r] = static_cast<std::uint32_t>(pos);
  c.textLen[r] = static_cast<std::uint32_t>(length);
}

void KvRowStore::compactText(Column& c) {
  Cells<char16_t> next;
  size_t total = 0;
  // The live lengths give the exact size of the new buffer, so it is filled without growing.
  for (std::uint32_t l : c.textLen) total += l;
  next.reserve(total);
  for (size_t r = 0; r < c.textPos.size(); ++r) {
    const auto pos = static_cast<std::uint32_t>(next.size());
    // The position of an empty cell may never have been set, so it is replaced without being read.
    if (c.textLen[r] == 0) {
      c.textPos[r] = pos;
      continue;
    }
    next.insert(next.end(), c.text.begin() + c.textPos[r], c.text.begin() + c.textPos[r] + c.textLen[r]);
    c.textPos[r] = pos;
  }
  // The old buffer leaves with `next` at the end of the function. Texts now lie in row order
  // without gaps, and any view into the old buffer is invalid.
  c.text.swap(next);
  c.textGarbage = 0;
}

void KvRowStore::copyRow(int from, int to) {
  const auto f = static_cast<size_t>(from), t = static_cast<size_t>(to);
  for (size_t i = 0; i < m_columns.size(); ++i) {
    // Linked columns are the other store's data and are not written to.
    if (m_linked[i]) continue;
    Column& c = *m_columns[i];
    switch (c.kind) {
      case KvStoreKind::Float: c.floats[t] = c.floats[f]; break;
      case KvStoreKind::String: {
        // This view points into the very buffer setText may move or compact; setText copies the
        // text first in those cases.
        const QStringView src(c.text.data() + c.textPos[f], static_cast<qsizetype>(c.textLen[f]));
        setText(c, t, src);
        break;
      }
      case KvStoreKind::Bcd:
        c.ints[t] = c.ints[f];
        // The scale goes with the mantissa, since -1 there says that the text below is the value.
        c.scales[t] = c.scales[f];
        if (!c.strings.empty()) c.strings[t] = c.strings[f];
        break;
      case KvStoreKind::Bytes: c.bytes[t] = c.bytes[f]; break;
      case KvStoreKind::Variant: c.variants[t] = c.variants[f]; break;
      default: c.ints[t] = c.ints[f]; break;
    }
    // Copied last and for each kind, so a Null source makes the target Null whatever it held
    // before.
    c.nulls[t] = c.nulls[f];
  }
}

void KvRowStore::setNull(int row, int col) { clearCell(ownCell(col), static_cast<size_t>(row)); }

void KvRowStore::clearCell(Column& c, size_t r) {
  c.nulls[r] = 1;
  switch (c.kind) {
    case KvStoreKind::String:
      // The characters stay in the buffer until it is compacted; only the length is cut.
      c.textGarbage += c.textLen[r];
      c.textLen[r] = 0;
      break;
    case KvStoreKind::Bcd:
      if (!c.strings.empty()) c.strings[r] = QString();
      break;
    case KvStoreKind::Bytes: c.bytes[r] = QByteArray(); break;
    case KvStoreKind::Variant: c.variants[r] = QVariant(); break;
    // Plain numbers keep their old contents, so a reader must look at the null flag before the
    // value.
    default: break;
  }
}

qint64 KvRowStore::toStoredDateTime(const QDateTime& dt) {
  // Date and clock time are stored as they read, without the time zone. 1970-01-02 00:00:01
  // becomes day 2440589 times the milliseconds of a day, plus 1000.
  return dt.date().toJulianDay() * msecsPerDay + dt.time().msecsSinceStartOfDay();
}

QDateTime KvRowStore::fromStoredDateTime(qint64 v) {
  // Local time (platform/base/KvLocalDateTime.h says how it is built cheaply).
  constexpr qint64 kUnixEpochJulianDay = 2440588;
  // Shifts the count from Julian day 0 to 1970-01-01. For day 2440589 and one second, 86401000
  // milliseconds remain, which is 00:00:01 on 2 January 1970.
  return kvLocalDateTime(v - kUnixEpochJulianDay * msecsPerDay);
}

QVariant KvRowStore::value(int row, int col) const {
  const Column& c = cell(col);
  const auto r = static_cast<size_t>(row);
  if (c.nulls[r]) return kvNull();
  switch (c.kind) {
    case KvStoreKind::Integer: return QVariant(c.ints[r]);
    case KvStoreKind::Boolean: return QVariant(c.ints[r] != 0);
    case KvStoreKind::Float: return QVariant(c.floats[r]);
    case KvStoreKind::Currency: return QVariant::fromValue(KvDecimal::currency(c.ints[r]));
    case KvStoreKind::Bcd:
      if (c.scales[r] >= 0) return QVariant::fromValue(KvDecimal::fromScaled(c.ints[r], c.scales[r]));
      // The result is used without a test because setBcdText stores a text only after fromString
      // has accepted it.
      return QVariant::fromValue(*KvDecimal::fromString(c.strings[r]));
    case KvStoreKind::Date: return QVariant(QDate::fromJulianDay(c.ints[r]));
    case KvStoreKind::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(static_cast<int>(c.ints[r])));
    case KvStoreKind::DateTime: return QVariant(fromStoredDateTime(c.ints[r]));
    case KvStoreKind::String:
      return QVariant(c.textLen[r] ? QString(reinterpret_cast<const QChar*>(c.text.data() + c.textPos[r]),
                                             static_cast<qsizetype>(c.textLen[r]))
                                   : QString(QLatin1String("")));
    case KvStoreKind::Bytes: return QVariant(c.bytes[r]);
    case KvStoreKind::Variant: return c.variants[r];
  }
  return {};
}

void KvRowStore::setValue(int row, int col, const QVariant& v) {
  if (kvIsEmptyOrNull(v)) {
    setNull(row, col);
    return;
  }
  Column& c = ownCell(col);
  const auto r = static_cast<size_t>(row);
  // Converted before the cell is touched: if the value does not fit the column and this throws,
  // the old value and null flag remain.
  Stored s = convert(c.kind, v);
  switch (c.kind) {
    case KvStoreKind::Float: c.floats[r] = s.f; break;
    case KvStoreKind::Bcd:
      if (!setBcdText(c, r, s.s)) throw EKvConvertError(QStringLiteral("'%1' nie jest liczbą dziesiętną").arg(s.s));
      break;
    case KvStoreKind::String: setText(c, r, s.s); break;
    case KvStoreKind::Bytes: c.bytes[r] = std::move(s.b); break;
    case KvStoreKind::Variant: c.variants[r] = std::move(s.v); break;
    default: c.ints[r] = s.i; break;
  }
  c.nulls[r] = 0;
}

void KvRowStore::setFromText(int row, int col, const char* text, int len, unsigned serverType) {
  setCellFromText(ownCell(col), static_cast<size_t>(row), text, len, serverType);
}

// Bulk reading must not stop at one odd value, so text that does not parse clears `ok` and leaves
// a Null rather than raising an error here.
void KvRowStore::setCellFromText(Column& c, size_t r, const char* text, int len, unsigned serverType) {
  bool ok = true;
  switch (c.kind) {
    case KvStoreKind::Integer: ok = parseInt(text, len, &c.ints[r]); break;
    // The first letter decides: t or T is true, any other text, the empty one included, is false.
    case KvStoreKind::Boolean: c.ints[r] = (len > 0 && (text[0] == 't' || text[0] == 'T')) ? 1 : 0; break;
    case KvStoreKind::Float: {
      const auto res = std::from_chars(text, text + len, c.floats[r]);
      // The whole text has to be a number; for "1.5x" parsing stops at the x and the cell becomes
      // Null.
      ok = res.ec == std::errc() && res.ptr == text + len;
      break;
    }
    case KvStoreKind::Currency: {
      // money: digits with the server's group and decimal marks and a symbol
      QByteArray digits;
      bool negative = false;
      // A minus sign or an opening bracket makes the amount negative, and other marks are dropped:
      // "($1,234.50)" leaves 1234.50 with the negative flag set.
      for (int i = 0; i < len; ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9') digits.append(ch);
        else if (ch == '.') digits.append('.');
        else if (ch == '-' || ch == '(') negative = true;
      }
      const auto d = KvDecimal::fromString(QString::fromLatin1(digits));
      ok = d.has_value();
      if (ok) c.ints[r] = (negative ? -1 : 1) * d->toCurrency().currencyRaw();
      break;
    }
    case KvStoreKind::Bcd:
      // NaN and the infinities have no place in an exact decimal: kept as Null
      ok = setBcdText(c, r, text, len);
      break;
    case KvStoreKind::Date: ok = parseDate(text, len, &c.ints[r]); break;
    case KvStoreKind::Time:
      // parseTime is called only when there is room for hh:mm:ss and both colons are in place.
      ok = len >= 8 && text[2] == ':' && text[5] == ':';
      if (ok) c.ints[r] = parseTime(text, len);
      break;
    case KvStoreKind::DateTime:
      if (serverType == 1114 && len >= 19) {
        qint64 day = 0;
        ok = parseDate(text, len, &day);
        // In "2024-05-01 12:30:00" the date takes 10 characters and a blank follows, so the time
        // starts at offset 11; with 19 characters in all, 8 are left for it.
        if (ok) c.ints[r] = day * msecsPerDay + parseTime(text + 11, len - 11);
      } else {
        const QVariant v = KvResult::convert(text, len, serverType);
        // The general conversion may yield something other than a date and time; such a value
        // becomes Null.
        ok = v.metaType().id() == QMetaType::QDateTime;
        if (ok) c.ints[r] = toStoredDateTime(v.toDateTime());
      }
      break;
    case KvStoreKind::String: setTextUtf8(c, r, text, len); break;
    case KvStoreKind::Bytes: {
      const QVariant v = KvResult::convert(text, len, serverType);
      c.bytes[r] = v.toByteArray();
      break;
    }
    case KvStoreKind::Variant: c.variants[r] = KvResult::convert(text, len, serverType); break;
  }
  // A value outside what the column holds (infinity, NaN, BC dates) is kept as Null.
  c.nulls[r] = ok ? 0 : 1;
}

int KvRowStore::compare(int col, int a, int b, bool ci) const {
  const Column& c = cell(col);
  const auto ra = static_cast<size_t>(a), rb = static_cast<size_t>(b);
  const bool na = c.nulls[ra], nb = c.nulls[rb];
  // Nulls sort before all values and are equal to each other, which gives sorting a consistent
  // order.
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  switch (c.kind) {
    case KvStoreKind::Float: return c.floats[ra] < c.floats[rb] ? -1 : (c.floats[rb] < c.floats[ra] ? 1 : 0);
    case KvStoreKind::Bcd:
      // When both cells have a mantissa, they are compared as integers without building decimals.
      // A single cell kept as text sends both through KvDecimal.
      if (c.scales[ra] >= 0 && c.scales[rb] >= 0) return compareScaled(c.ints[ra], c.scales[ra], c.ints[rb], c.scales[rb]);
      return KvDecimal::compare(value(a, col).value<KvDecimal>(), value(b, col).value<KvDecimal>());
    case KvStoreKind::String: {
      const int r = stringAt(a, col).compare(stringAt(b, col), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
      // Qt promises only the sign of the difference; callers here get exactly -1, 0 or 1.
      return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case KvStoreKind::Bytes: {
      const int r = c.bytes[ra].compare(c.bytes[rb]);
      return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case KvStoreKind::Variant: return kvVarSortCompare(c.variants[ra], c.variants[rb]);
    default: return c.ints[ra] < c.ints[rb] ? -1 : (c.ints[rb] < c.ints[ra] ? 1 : 0);
  }
}

// Converts a search value once into the column's form, so that matches can test many rows without
// converting it again. The key fits only columns of the same kind.
KvRowStore::Key KvRowStore::makeKey(int col, const QVariant& v) const {
  Key k;
  if (kvIsEmptyOrNull(v)) {
    // A Null key looks for Null cells; matches checks this before everything else.
    k.null = true;
    return k;
  }
  const KvStoreKind kind = cell(col).kind;
  Stored st;
  try {
    st = convert(kind, v);
  } catch (const EKvError&) {
    k.possible = false;  // a value of another kind matches no cell
    return k;
  }
  k.i = st.i;
  k.f = st.f;
  k.b = std::move(st.b);
  k.v = std::move(st.v);
  if (kind == KvStoreKind::Bcd) {
    const QByteArray latin = st.s.toLatin1();
    qint64 m = 0;
    int sc = 0;
    // A number too long for a mantissa leaves scale and mantissa unset. The text is kept in k.s
    // either way, because matches needs it when the key or the cell has no mantissa.
    if (parseScaled(latin.constData(), static_cast<int>(latin.size()), &m, &sc)) {
      k.i = m;
      k.scale = sc;
    }
  }
  k.s = std::move(st.s);
  return k;
}

// `ci` and `partial` have an effect on String columns only; the other kinds are compared for
// equality.
bool KvRowStore::matches(int row, int col, const Key& k, bool ci, bool partial) const {
  const Column& c = cell(col);
  const auto r = static_cast<size_t>(row);
  if (k.null) return c.nulls[r] != 0;
  // A Null cell never equals a value, and a key that could not be converted matches no row.
  if (c.nulls[r] || !k.possible) return false;
  switch (c.kind) {
    case KvStoreKind::Float: return c.floats[r] == k.f;
    case KvStoreKind::Bcd:
      // Numeric equality, not equality of form: a key of 1.5 finds a cell holding 1.50.
      if (c.scales[r] >= 0 && k.scale >= 0) return compareScaled(c.ints[r], c.scales[r], k.i, k.scale) == 0;
      return KvDecimal::compare(value(row, col).value<KvDecimal>(), *KvDecimal::fromString(k.s)) == 0;
    case KvStoreKind::String: {
      const auto cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
      const QStringView text = stringAt(row, col);
      // With `partial` the cell's text must begin with the key, so the key "Kow" finds "Kowalski".
      return partial ? text.startsWith(k.s, cs) : text.compare(k.s, cs) == 0;
    }
    case KvStoreKind::Bytes: return c.bytes[r] == k.b;
    case KvStoreKind::Variant: return kvVarSortCompare(c.variants[r], k.v) == 0;
    default: return c.ints[r] == k.i;
  }
}

qint64 KvRowStore::bytesUsed() const {
  // Capacities are added up rather than sizes, so reserved but unused room counts as well.
  qint64 total = 0;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    // Linked columns are counted by the store that owns them; counting them here would add the
    // same memory twice.
    if (m_linked[i]) continue;
    const Column& c = *m_columns[i];
    total += static_cast<qint64>(c.nulls.capacity());
    total += static_cast<qint64>(c.ints.capacity() * sizeof(qint64));
    total += static_cast<qint64>(c.floats.capacity() * sizeof(double));
    total += static_cast<qint64>(c.strings.capacity() * sizeof(QString));
    total += static_cast<qint64>(c.bytes.capacity() * sizeof(QByteArray));
    total += static_cast<qint64>(c.variants.capacity() * sizeof(QVariant));
    total += static_cast<qint64>(c.scales.capacity());
    total += static_cast<qint64>(c.text.capacity() * sizeof(char16_t));
    total += static_cast<qint64>((c.textPos.capacity() + c.textLen.capacity()) * sizeof(std::uint32_t));
    // payloads: header of a Qt array (16 bytes) plus the characters and terminator
    for (const QString& s : c.strings)
      if (!s.isNull()) total += 16 + (s.capacity() + 1) * 2;
    // A byte array with room for 100 bytes adds 16 + 100 + 1 = 117, besides the QByteArray object
    // counted above.
    for (const QByteArray& b : c.bytes)
      if (!b.isNull()) total += 16 + b.capacity() + 1;
  }
  return total;
}
