/*
 * Rebuilds the texts of prepared pages as spreadsheet cells; lines, rectangles and pictures are
 * left out. Box edges, rounded to 0.1 mm, become column and row borders, and a box spanning
 * several intervals becomes a merged range. Boxes are placed in item order: the first to claim a
 * cell keeps it, and a later one gets the free part of its range or has its text joined to an
 * earlier cell. Values that are numbers or dates are written as such, others as text. The workbook
 * is closed inside the safe-write callback, so a failed save never replaces the target.
 */
#include "platform/report/output/KvReportXlsx.h"

#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/base/KvDecimal.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/output/KvReportFiles.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Rounding lets nearly equal edges meet: 9.98 and 10.04 mm both give 100, so no sliver column
// appears between them.
long key(double mm) { return std::lround(mm * 10); }  // 0.1 mm

// item points into the report, which must outlive the cell. yOffset, in mm, moves the box down
// when pages are stacked on one sheet.
struct Cell {
  const KvPrimitive* item;
  double yOffset;
};

// Edges of the texts, with the intervals nothing covers removed.
struct Axis {
  std::vector<long> edges;    // sorted unique
  std::vector<int> indexOf;   // interval -> output index, -1 when dropped
  std::vector<double> sizes;  // output index -> mm
  // Spans 0-100 and 150-200 give edges 0, 100, 150, 200 and depths 1, 0, 1. The middle interval is
  // dropped, indexOf is 0, -1, 1 and the sizes are 10 and 5 mm.
  void build(const std::vector<long>& all, const std::vector<std::pair<long, long>>& spans) {
    edges = all;
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const size_t n = edges.empty() ? 0 : edges.size() - 1;
    // How many spans cover each interval, by their starts and ends.
    std::vector<int> delta(n + 1, 0);
    for (const auto& [a, b] : spans) {
      ++delta[interval(a)];
      --delta[interval(b)];
    }
    indexOf.assign(n, -1);
    sizes.clear();
    int depth = 0;
    for (size_t i = 0; i < n; ++i) {
      depth += delta[i];
      if (depth > 0) {
        indexOf[i] = int(sizes.size());
        sizes.push_back((edges[i + 1] - edges[i]) / 10.0);
      }
    }
  }
  // Exact only for a value that is itself an edge, which holds because the spans and ranges use
  // the same keys as the edge list.
  int interval(long v) const { return int(std::lower_bound(edges.begin(), edges.end(), v) - edges.begin()); }
  // First and last output index of [a, b).
  std::pair<int, int> range(long a, long b) const {
    // Dropped intervals are skipped. A box of zero width or height matches no interval and gives
    // {-1, -1}.
    int first = -1, last = -1;
    for (int i = interval(a); i < int(indexOf.size()) && edges[i] < b; ++i)
      if (indexOf[i] >= 0) {
        if (first < 0) first = indexOf[i];
        last = indexOf[i];
      }
    return {first, last};
  }
};

// Goes by the stored type, so a string of digits stays text and keeps its leading zeros.
bool isNumber(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return true;
  switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short: return true;
    default: return false;
  }
}

double numberOf(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>().toDouble();
  return v.toDouble();
}

// Turns a library error code into an exception, which the safe write reports with the target's
// name.
void check(lxw_error e, const char* what) {
  if (e != LXW_NO_ERROR)
    throw EKvError(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(e))));
}

// Owns the workbook; its sheets and formats belong to it and must not be used after closing.
class Book {
 public:
  explicit Book(const QString& path) {
    lxw_workbook_options options = {};
    // The whole sheet stays in memory because cells are written out of row order and may be
    // rewritten later; constant memory mode allows neither.
    options.constant_memory = LXW_FALSE;
    const QByteArray p = path.toUtf8();
    wb_ = workbook_new_opt(p.constData(), &options);
    if (!wb_) throw EKvError(QStringLiteral("nie można utworzyć skoroszytu"));
  }
  ~Book() {
    // Reached with a workbook only when an exception skipped close(). This frees it, and the
    // result is ignored because the first error is already on its way.
    if (wb_) workbook_close(wb_);
  }
  void close() {
    lxw_workbook* wb = wb_;
    // Cleared before the check can throw, since workbook_close frees the workbook even on failure
    // and the destructor would free it again.
    wb_ = nullptr;
    check(workbook_close(wb), "zapis skoroszytu");
  }
  lxw_worksheet* sheet(const QString& name) {
    const QByteArray n = name.toUtf8();
    lxw_worksheet* s = workbook_add_worksheet(wb_, n.constData());
    if (!s) throw EKvError(QStringLiteral("nie można dodać arkusza"));
    return s;
  }
  lxw_format* format(const QString& numFormat, const KvPrimitive& item) {
    // Texts with equal number format, alignment, bold and italic share one format object; other
    // font properties are not carried over.
    const QString k = numFormat + QLatin1Char('|') + QString::number(item.hAlign) + QLatin1Char('|') +
                      QString::number(item.font.bold()) + QString::number(item.font.italic());
    auto it = formats_.find(k);
    if (it != formats_.end()) return it.value();
    lxw_format* f = workbook_add_format(wb_);
    if (!numFormat.isEmpty()) format_set_num_format(f, numFormat.toUtf8().constData());
    if (item.font.bold()) format_set_bold(f);
    if (item.font.italic()) format_set_italic(f);
    format_set_text_wrap(f);
    format_set_align(f, item.hAlign == KvReportEnums::haRight    ? LXW_ALIGN_RIGHT
                        : item.hAlign == KvReportEnums::haCenter ? LXW_ALIGN_CENTER
                                                                 : LXW_ALIGN_LEFT);
    format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    formats_.insert(k, f);
    return f;
  }

 private:
  lxw_workbook* wb_ = nullptr;
  QHash<QString, lxw_format*> formats_;
};

// Cells already written or merged over: a text never takes one of them, so
// merged ranges never overlap (a spreadsheet program would repair the file).
class UsedCells {
 public:
  // The row fills the high 32 bits and the column the low ones, so row 2, column 3 gives
  // 0x200000003.
  static quint64 key(int r, int c) { return (quint64(quint32(r)) << 32) | quint32(c); }
  bool used(int r, int c) const { return cells_.count(key(r, c)) > 0; }
  // The first cell of the range that took (r, c).
  quint64 owner(int r, int c) const { return cells_.at(key(r, c)); }
  void take(int r0, int c0, int r1, int c1) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) cells_.emplace(key(r, c), key(r0, c0));
  }
  // The largest free range from the first free cell of [r0..r1] x [c0..c1]
  // (row by row); false when every cell is taken.
  bool freeRange(int& r0, int& c0, int& r1, int& c1) const {
    // Grows right first, then down while the full width is free. In rows 0-1, columns 0-2 with
    // (0,0) and (1,2) taken, the result is row 0, columns 1-2. The arguments change only on
    // success.
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        if (used(r, c)) continue;
        int right = c;
        while (right < c1 && !used(r, right + 1)) ++right;
        int bottom = r;
        for (bool free = true; free && bottom < r1;) {
          for (int k = c; k <= right && free; ++k) free = !used(bottom + 1, k);
          if (free) ++bottom;
        }
        r0 = r;
        c0 = c;
        r1 = bottom;
        c1 = right;
        return true;
      }
    return false;
  }

 private:
  std::unordered_map<quint64, quint64> cells_;
};

// Needs all cells at once: both axes must be complete before any box can be given its row and
// column indexes.
void writeSheet(Book& book, lxw_worksheet* ws, const QList<Cell>& cells) {
  std::vector<long> xs, ys;
  std::vector<std::pair<long, long>> xspans, yspans;
  xs.reserve(cells.size() * 2);
  ys.reserve(cells.size() * 2);
  for (const Cell& c : cells) {
    const QRectF b = c.item->box.translated(0, c.yOffset);
    xs.push_back(key(b.left()));
    xs.push_back(key(b.right()));
    ys.push_back(key(b.top()));
    ys.push_back(key(b.bottom()));
    xspans.push_back({key(b.left()), key(b.right())});
    yspans.push_back({key(b.top()), key(b.bottom())});
  }
  Axis cols, rows;
  cols.build(xs, xspans);
  rows.build(ys, yspans);
  // The library takes column widths in characters: a 19 mm column gets 10. Row heights below are
  // in points, so 25.4 mm gives 72.
  for (size_t i = 0; i < cols.sizes.size(); ++i)
    check(worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), cols.sizes[i] / 1.9, nullptr), "kolumna");
  for (size_t i = 0; i < rows.sizes.size(); ++i)
    check(worksheet_set_row(ws, lxw_row_t(i), rows.sizes[i] * 72.0 / 25.4, nullptr), "wiersz");
  UsedCells used;
  // The text of each cell written as text, for a text with no free cell left.
  QHash<quint64, std::pair<QString, lxw_format*>> written;
  for (const Cell& c : cells) {
    const KvPrimitive& item = *c.item;
    const QRectF b = item.box.translated(0, c.yOffset);
    auto [r0, r1] = rows.range(key(b.top()), key(b.bottom()));
    auto [c0, c1] = cols.range(key(b.left()), key(b.right()));
    if (r0 < 0 || c0 < 0) continue;
    const QVariant& v = item.value;
    const bool dateTime = v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime;
    QString numFormat = kvExcelNumberFormat(item.formatMask, dateTime);
    if (dateTime && numFormat.isEmpty())
      numFormat = v.metaType().id() == QMetaType::QDate || v.toDateTime().time() == QTime(0, 0)
                      ? QStringLiteral("yyyy-mm-dd")
                      : QStringLiteral("yyyy-mm-dd hh:mm:ss");
    lxw_format* f = book.format(isNumber(v) || dateTime ? numFormat : QString(), item);
    const int firstRow = r0, firstCol = c0;
    if (!used.freeRange(r0, c0, r1, c1)) {
      // Every cell it covers is taken: its text joins the text of its first cell.
      if (item.text.isEmpty()) continue;
      const quint64 owner = used.owner(firstRow, firstCol);
      auto& [text, format] = written[owner];
      // The joined cell is written again as a string, so a number there turns into text: "12"
      // followed by "kg" becomes "12 kg".
      text = text.isEmpty() ? item.text : text + QLatin1Char(' ') + item.text;
      if (!format) format = f;
      const QByteArray t = text.toUtf8();
      check(worksheet_write_string(ws, lxw_row_t(owner >> 32), lxw_col_t(owner & 0xffffffffu), t.constData(), format),
            "tekst");
      continue;
    }
    used.take(r0, c0, r1, c1);
    // The library refuses to merge a single cell. The merge comes before the value, because it
    // writes an empty string into the first cell that the value then replaces.
    if (r1 > r0 || c1 > c0) {
      check(worksheet_merge_range(ws, lxw_row_t(r0), lxw_col_t(c0), lxw_row_t(r1), lxw_col_t(c1), "", f), "scalenie");
    }
    // Kept for numbers and dates too, so text joined later follows the formatted form and not the
    // raw value.
    written.insert(UsedCells::key(r0, c0), {item.text, f});
    if (isNumber(v) && !kvIsNull(v)) {
      check(worksheet_write_number(ws, lxw_row_t(r0), lxw_col_t(c0), numberOf(v), f), "liczba");
    } else if (dateTime && !kvIsNull(v)) {
      const QDateTime dt = v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
      // Milliseconds go into the fraction: 5 s and 250 ms become 5.25.
      lxw_datetime d = {dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                        dt.time().second() + dt.time().msec() / 1000.0};
      check(worksheet_write_datetime(ws, lxw_row_t(r0), lxw_col_t(c0), &d, f), "data");
    } else if (!item.text.isEmpty()) {
      const QByteArray t = item.text.toUtf8();
      check(worksheet_write_string(ws, lxw_row_t(r0), lxw_col_t(c0), t.constData(), f), "tekst");
    }
  }
}

}  // namespace

QString kvExcelNumberFormat(const QString& mask, bool dateTime) {
  if (mask.isEmpty()) return QString();
  if (dateTime) {
    // Delphi: nn minutes, zzz milliseconds, am/pm kept; Excel: mm after h.
    QString f = mask;
    // Turns "hh:nn:ss" into "hh:mm:ss".
    f.replace(QLatin1String("nn"), QLatin1String("mm"), Qt::CaseInsensitive);
    f.replace(QLatin1String("zzz"), QLatin1String("000"), Qt::CaseInsensitive);
    if (f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('/'))) return f;
    return f;
  }
  // Number masks share the syntax for 0 # , . ; and quoted text.
  for (QChar c : mask)
    if (!QStringView(u"0#,.;-+ %E\"'()").contains(c) && !c.isLetter()) return QString();
  // "#,##0.00" comes back unchanged, while "[Red]0" gives an empty format because of its brackets.
  return mask;
}

QString kvExportXlsx(const KvPreparedReport& report, const QString& fileName, const KvXlsxOptions& options) {
  kvWriteFileSafely(fileName, [&](const QString& temp) {
    Book book(temp);
    // An empty report also comes this way, to get its one blank sheet.
    if (options.singleSheet || report.pages.isEmpty()) {
      QList<Cell> cells;
      double offset = 0;
      for (const KvPreparedPage& p : report.pages) {
        for (const KvPrimitive& i : p.items)
          if (i.kind == KvPrimitive::Text) cells << Cell{&i, offset};
        // With pages 297 mm high, a text 20 mm down the second page lands at 317 mm.
        offset += p.height;
      }
      writeSheet(book, book.sheet(QStringLiteral("Arkusz1")), cells);
    } else {
      for (int n = 0; n < report.pages.size(); ++n) {
        QList<Cell> cells;
        for (const KvPrimitive& i : report.pages[n].items)
          if (i.kind == KvPrimitive::Text) cells << Cell{&i, 0};
        writeSheet(book, book.sheet(QStringLiteral("Strona %1").arg(n + 1)), cells);
      }
    }
    // Closing writes the file, so it must happen here, where an error still stops the rename.
    book.close();
  });
  return fileName;
}
