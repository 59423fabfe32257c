#pragma once
// The rows of a dataset, held by column: one vector per column of the kind its
// data type needs (64-bit integers for integers, Booleans, money, dates and
// times; doubles; texts; bytes) and one byte of null flags per cell. A row is
// an index into every column; no cell is a heap object of its own (texts and
// bytes are implicitly shared Qt values in their vector).
//
// Texts are kept in one UTF-16 buffer per column (a row holds its offset and
// length), not as a string object each: a value is copied out when read.
//
// Dates are kept as Julian day numbers, times as milliseconds of the day and
// date-times as milliseconds since the start of Julian day 0 (local time, no
// zone), so they compare as integers; a date-time is read back as a value of
// the local zone (platform/base/KvLocalDateTime.h). Numeric values are kept exactly: as a
// 64-bit mantissa with a scale when they have at most 18 digits, else as
// their decimal text.
//
// A store may link columns of another store (linkColumn): it reads them as
// its own without a copy (a clone's data columns), never writes them, and
// sizes only its own columns. A column object is shared by the stores that
// hold it: clear and clearRows leave a column that another store links to
// that reader and carry on with a new one, so a row once read stays there.

#include "platform/db/conn/KvDbTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

struct pg_result;

enum class KvStoreKind : std::uint8_t { Integer, Boolean, Float, Currency, Bcd, Date, Time, DateTime, String, Bytes, Variant };

KvStoreKind kvStoreKindOf(TFieldType type);

class KvRowStore {
 public:
  KvRowStore() = default;
  KvRowStore(const KvRowStore&) = delete;
  KvRowStore& operator=(const KvRowStore&) = delete;

  int addColumn(KvStoreKind kind);
  // A column that reads column `col` of `base` (read only here). `base`
  // keeps its rows as long as they are read: it may grow meanwhile (this
  // store reads the first rowCount() rows), and clear or clearRows there
  // leave the shared column to its readers.
  int linkColumn(const KvRowStore& base, int col);
  bool isLinked(int col) const { return m_linked[static_cast<size_t>(col)] != 0; }
  void clear();        // rows and columns
  void clearRows();    // rows only
  int columnCount() const { return static_cast<int>(m_columns.size()); }
  int rowCount() const { return m_rows; }
  KvStoreKind kind(int col) const { return m_columns[static_cast<size_t>(col)]->kind; }

  // A new row of Nulls; its index.
  int appendRow();
  // `count` new rows of Nulls; the index of the first. Linked columns are
  // not written: they must hold the rows already.
  int appendRows(int count);
  void reserve(int rows);
  // Copies the cells of the store's own columns.
  void copyRow(int from, int to);

  bool isNull(int row, int col) const { return cell(col).nulls[static_cast<size_t>(row)] != 0; }
  void setNull(int row, int col);
  // The value as the dataset hands it out: qint64/int, bool, double,
  // KvDecimal (a Currency marked as one), QDate, QTime, QDateTime, QString, QByteArray; Null as kvNull().
  QVariant value(int row, int col) const;
  // Stores a value converted to the column's kind (EKvVariantError/EKvConvertError
  // when it does not convert); Null and Unassigned store Null.
  void setValue(int row, int col, const QVariant& v);
  // Stores a value the server sent as text (libpq text format).
  void setFromText(int row, int col, const char* text, int length, unsigned serverType);
  // Stores column `srcCol` of a libpq result, its rows srcFirst.. srcFirst +
  // count - 1, into column `col` from row `first` on, in the text or binary
  // format the result's column has: one pass, no variant and no allocation
  // per value for texts, numbers, dates and times. A value the column cannot
  // hold (NaN, infinities, dates outside years 1..9999) is kept as Null, in
  // either format alike.
  void fillColumn(int col, int first, const pg_result* result, int srcCol, int srcFirst, int count);
  // Room for `units` more UTF-16 units of text in a text column (a fill
  // writes up to the room it finds before it grows the buffer).
  void reserveText(int col, qsizetype units);
  // Gives back the room of a text column's buffer beyond an eighth over what
  // its texts take (after a reserve that was judged too large).
  void fitText(int col);
  // Whether fillColumn reads values of server type `type` sent in the binary
  // format into a column of `kind` (else the text format must be asked for).
  static bool readsBinary(KvStoreKind kind, unsigned type);

  // Raw access for comparisons and expressions.
  qint64 intAt(int row, int col) const { return cell(col).ints[static_cast<size_t>(row)]; }
  double floatAt(int row, int col) const { return cell(col).floats[static_cast<size_t>(row)]; }
  QStringView stringAt(int row, int col) const {
    const Column& c = cell(col);
    const auto r = static_cast<size_t>(row);
    return QStringView(c.text.data() + c.textPos[r], static_cast<qsizetype>(c.textLen[r]));
  }
  // A numeric cell as mantissa and scale; false when it is kept as text.
  bool scaledAt(int row, int col, qint64* mantissa, int* scale) const {
    const Column& c = cell(col);
    const int sc = c.scales[static_cast<size_t>(row)];
    if (sc < 0) return false;
    *mantissa = c.ints[static_cast<size_t>(row)];
    *scale = sc;
    return true;
  }

  // Orders two rows by a column: Null first; texts by code point or folded case.
  int compare(int col, int rowA, int rowB, bool caseInsensitive) const;
  // A value converted once to a column's kind, for matching many rows.
  struct Key {
    bool null = false;      // matches Null cells
    bool possible = true;   // false: the value does not convert, matches nothing
    qint64 i = 0;
    int scale = -1;         // numeric: scale of i, -1 = text in s
    double f = 0;
    QString s;
    QByteArray b;
    QVariant v;
  };
  Key makeKey(int col, const QVariant& v) const;
  // Compares a cell with a key; `partial` lets a text cell match when it
  // begins with the key's text.
  bool matches(int row, int col, const Key& key, bool caseInsensitive, bool partial) const;
  bool matches(int row, int col, const QVariant& v, bool caseInsensitive, bool partial) const {
    return matches(row, col, makeKey(col, v), caseInsensitive, partial);
  }

  // Bytes the rows take in memory (vectors and the text/byte payloads) in
  // the store's own columns.
  qint64 bytesUsed() const;

  static constexpr qint64 msecsPerDay = 86400000;
  static qint64 toStoredDateTime(const QDateTime& dt);
  static QDateTime fromStoredDateTime(qint64 v);

 private:
  // Cells of fixed width: rows appended in bulk are not zero-filled first (a
  // new row is Null, and no cell of a Null row is read), so a fetch writes
  // each cell once.
  template <typename T>
  struct NoFill : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = NoFill<U>;
    };
    NoFill() = default;
    template <typename U>
    NoFill(const NoFill<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... A>
    void construct(U* p, A&&... a) {
      ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
  };
  template <typename T>
  using Cells = std::vector<T, NoFill<T>>;
  struct Column {
    KvStoreKind kind;
    Cells<qint64> ints;
    Cells<double> floats;
    std::vector<QString> strings;
    std::vector<QByteArray> bytes;
    std::vector<QVariant> variants;
    Cells<std::int8_t> scales;  // numeric: scale of the mantissa in ints, -1 = text in strings
    std::vector<std::uint8_t> nulls;
    // Text columns: the rows' texts in one buffer.
    Cells<char16_t> text;
    Cells<std::uint32_t> textPos;
    std::vector<std::uint32_t> textLen;  // 0 for a Null or new row
    std::size_t textGarbage = 0;  // units no row uses any more
  };
  void setText(Column& c, size_t row, QStringView value);
  void fillText(Column& c, size_t first, const pg_result* result, int srcCol, int srcFirst, int count);
  void fillBinary(Column& c, size_t first, const pg_result* result, int srcCol, int srcFirst, int count);
  // Calls put(row, value, length) -> stored for every value that is not
  // Null; a Null or a value put() refuses leaves a Null cell.
  template <typename Put>
  static void eachValue(Column& c, size_t first, const pg_result* result, int srcCol, int srcFirst, int count, Put&& put);
  static void clearCell(Column& c, size_t row);
  void setCellFromText(Column& c, size_t row, const char* text, int length, unsigned serverType);
  void setTextUtf8(Column& c, size_t row, const char* text, int length);
  static void compactText(Column& c);
  // Gives a text buffer room for `capacity` units (never less than it holds),
  // its units moved in one copy (a vector of this allocator copies them one by one).
  static void setTextRoom(Column& c, size_t capacity);
  // False (the cell untouched) for what is no plain decimal number.
  bool setBcdText(Column& c, size_t row, const QString& text);
  bool setBcdText(Column& c, size_t row, const char* text, int length);
  const Column& cell(int col) const { return *m_columns[static_cast<size_t>(col)]; }
  // A column this store may write (EKvError for a linked one).
  Column& ownCell(int col) {
    if (m_linked[static_cast<size_t>(col)]) linkedWrite();
    return *m_columns[static_cast<size_t>(col)];
  }
  [[noreturn]] static void linkedWrite();
  static void resizeColumn(Column& c, size_t n);
  // Every column in order, own and linked: a linked one is shared with the
  // store it belongs to, so either may go first.
  std::vector<std::shared_ptr<Column>> m_columns;
  std::vector<std::uint8_t> m_linked;
  int m_rows = 0;
};
