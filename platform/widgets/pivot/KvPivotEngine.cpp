/*
 * Turns dataset rows into a pivot table. setData() stores each source field as distinct values
 * plus one index per record, and compute() sorts those values into groups, filters the records,
 * builds a row tree and a column tree, fills the cells and flattens the trees into the lines a
 * grid shows. Node 0 of a tree is its grand total, and a cell is addressed by a row node and a
 * column node. Cells exist for collapsed nodes too, so folding rebuilds the lines without summing
 * again. Fields are referred to by index, so after adding, moving or removing fields compute() has
 * to run before results are read.
 */
#include "platform/widgets/pivot/KvPivotEngine.h"

#include "platform/widgets/grid/KvGridTotal.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/base/KvVariantKey.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"

#include <QtCore/QCollator>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace {

using VarIndex = KvVariantIndex;
using VarEq = KvVariantKeyEq;

// Gives equal values the same number, counted in order of first appearance: A, B, A become 0, 1,
// 0. The index and the list must always be passed as the same pair, because the list's size is the
// next number.
int intern(VarIndex& index, std::vector<QVariant>& values, const QVariant& v) {
  auto [it, added] = index.try_emplace(v, static_cast<int>(values.size()));
  if (added) values.push_back(v);
  return it->second;
}

int compareGroupValues(const QVariant& a, const QVariant& b) { return kvVarShownOrder(a, b); }

// Returns an invalid date for null and for values that do not convert, so callers need no
// exception handling.
QDate dateOf(const QVariant& v) {
  if (kvIsNull(v) || !v.isValid()) return {};
  if (v.metaType().id() == QMetaType::QDate) return v.toDate();
  if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
  try {
    return kvDateOf(kvVarToDateTime(v));
  } catch (const std::exception&) {
    return {};
  }
}

// Tells which values can be subtracted as decimals without passing through floating point.
bool isExact(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
      return true;
    default:
      return v.metaType() == QMetaType::fromType<KvDecimal>();
  }
}

// Expects a value that isExact() accepted; others would be forced through an integer.
KvDecimal toDecimal(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>();
  return KvDecimal(v.toLongLong());
}

QVariant fromDecimal(const KvDecimal& d) { return QVariant::fromValue(d); }

// Puts the first number in the high 32 bits and the second in the low ones, so (2, 3) and (3, 2)
// differ. The inner unsigned casts stop a negative second number from overwriting the high half.
quint64 pairKey(int a, int b) { return (static_cast<quint64>(static_cast<quint32>(a)) << 32) | static_cast<quint32>(b); }

}  // namespace

// A source field's values: each record's index into the distinct values.
struct KvPivotEngine::Column {
  QString fieldName;
  // Indexed by record number; each entry is a position in values.
  std::vector<int> ids;
  std::vector<QVariant> values;
};

// A field's groups: each record's group, the group values, texts and the
// order the field sorts them in (rank[group]).
struct KvPivotEngine::Groups {
  std::vector<int> ofRecord;
  std::vector<QVariant> values;
  std::vector<QString> texts;
  // The inverse of the sorted order: comparing two ranks compares two groups without looking at
  // their values.
  std::vector<int> rank;
};

// The summary state of one data field in one cell.
struct KvPivotEngine::FieldAcc {
  // Counts the values that are not null; averages, variances and the empty check rest on it.
  int n = 0;
  KvGridTotal total;
  double sum = 0, sumSq = 0;
  QVariant min, max;
  // Ids can stand for the values because they come from a single column, where equal values share
  // one id.
  QSet<int> distinct;          // CountUnique: value ids
  std::vector<int> records;    // Custom: the cell's records
  QVariant custom;

  void add(const QVariant& v, int valueId, KvPivotSummaryType type, int record) {
    // Comes before the null check, so a custom summary also receives the records whose value is
    // null.
    if (type == KvPivotSummaryType::Custom) records.push_back(record);
    if (kvIsNull(v) || !v.isValid()) return;
    ++n;
    switch (type) {
      case KvPivotSummaryType::Sum:
      case KvPivotSummaryType::Average:
      case KvPivotSummaryType::Custom:
        total.add(v);
        break;
      case KvPivotSummaryType::StdDev:
      case KvPivotSummaryType::StdDevPopulation:
      case KvPivotSummaryType::Variance:
      case KvPivotSummaryType::VariancePopulation: {
        const double x = kvVarToFloat(v);
        sum += x;
        sumSq += x * x;
        break;
      }
      case KvPivotSummaryType::CountUnique:
        distinct.insert(valueId);
        break;
      default:
        break;
    }
    if (type == KvPivotSummaryType::Min || type == KvPivotSummaryType::Max || type == KvPivotSummaryType::Custom) {
      // An invalid minimum means no value has been seen yet, so the first one is always taken.
      if (!min.isValid() || kvVarSortCompare(v, min) < 0) min = v;
      if (!max.isValid() || kvVarSortCompare(v, max) > 0) max = v;
    }
  }
  // Adds another cell's raw state, not its result, so an average or variance of the merged cell is
  // the one over all its values. The custom result is left out, since it is calculated per cell
  // after the merging.
  void merge(const FieldAcc& o) {
    n += o.n;
    total.add(o.total);
    sum += o.sum;
    sumSq += o.sumSq;
    if (o.min.isValid() && (!min.isValid() || kvVarSortCompare(o.min, min) < 0)) min = o.min;
    if (o.max.isValid() && (!max.isValid() || kvVarSortCompare(o.max, max) > 0)) max = o.max;
    if (!o.distinct.isEmpty()) distinct.unite(o.distinct);
    records.insert(records.end(), o.records.begin(), o.records.end());
  }
  QVariant value(KvPivotSummaryType type) const {
    if (type == KvPivotSummaryType::Custom) return custom;
    // A cell without values shows null for counts as well, not zero.
    if (n == 0) return kvNull();
    switch (type) {
      case KvPivotSummaryType::Count: return n;
      case KvPivotSummaryType::CountUnique: return static_cast<int>(distinct.size());
      case KvPivotSummaryType::Sum: return total.sum();
      case KvPivotSummaryType::Average: return total.average();
      case KvPivotSummaryType::Min: return min;
      case KvPivotSummaryType::Max: return max;
      case KvPivotSummaryType::Variance:
      case KvPivotSummaryType::StdDev: {
        if (n < 2) return kvNull();
        // For 2, 4 and 6 the sum is 12 and the squares add up to 56, so 56 - 144 / 3 = 8, and 8 /
        // 2 gives a variance of 4. The lower bound catches a tiny negative result of rounding,
        // which would make the square root NaN.
        const double var = std::max(0.0, (sumSq - sum * sum / n) / (n - 1));
        return type == KvPivotSummaryType::Variance ? var : std::sqrt(var);
      }
      case KvPivotSummaryType::VariancePopulation:
      case KvPivotSummaryType::StdDevPopulation: {
        // Divides by the full count, so a single value gives zero here, where the sample variance
        // above gives null.
        const double var = std::max(0.0, (sumSq - sum * sum / n) / n);
        return type == KvPivotSummaryType::VariancePopulation ? var : std::sqrt(var);
      }
      default: return kvNull();
    }
  }
};

KvPivotEngine::KvPivotEngine() = default;
KvPivotEngine::~KvPivotEngine() = default;

QString KvPivotEngine::totalSuffixText() { return QStringLiteral("Suma"); }
QString KvPivotEngine::grandTotalText() { return QStringLiteral("Suma końcowa"); }

// --- fields -------------------------------------------------------------------------

KvPivotField* KvPivotEngine::addField(const QString& name, const QString& fieldName) {
  auto f = std::make_unique<KvPivotField>();
  f->name = name;
  f->fieldName = fieldName;
  m_fields.push_back(std::move(f));
  // The field object lives on the heap, so this pointer stays valid when more fields are added,
  // until the field is removed.
  return m_fields.back().get();
}

// The index must be valid. Later fields move down by one, which makes the indexes kept from the
// last compute() stale.
void KvPivotEngine::removeField(int index) { m_fields.erase(m_fields.begin() + index); }

void KvPivotEngine::clearFields() { m_fields.clear(); }

int KvPivotEngine::indexOfField(const QString& name) const {
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i]->name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

KvPivotField* KvPivotEngine::fieldByName(const QString& name) const {
  const int i = indexOfField(name);
  return i < 0 ? nullptr : field(i);
}

// Lists the visible fields of an area by areaIndex; fields with the same areaIndex keep the order
// in which they were added.
std::vector<int> KvPivotEngine::areaFields(KvPivotArea area) const {
  std::vector<int> out;
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i]->area == area && m_fields[i]->visible) out.push_back(static_cast<int>(i));
  std::stable_sort(out.begin(), out.end(),
                   [&](int a, int b) { return m_fields[static_cast<size_t>(a)]->areaIndex < m_fields[static_cast<size_t>(b)]->areaIndex; });
  return out;
}

// With A, B, C in one area, moving A to 2 first renumbers B and C to 0 and 1, then inserts A
// behind them for the order B, C, A. The target position thus counts the fields without the moved
// one. Hidden fields are not renumbered.
void KvPivotEngine::moveField(int index, KvPivotArea area, int areaIndex) {
  KvPivotField* f = field(index);
  // Close the gap in the old area, open one in the new.
  std::vector<int> old = areaFields(f->area);
  old.erase(std::remove(old.begin(), old.end(), index), old.end());
  for (size_t i = 0; i < old.size(); ++i) field(old[i])->areaIndex = static_cast<int>(i);
  std::vector<int> now = areaFields(area);
  now.erase(std::remove(now.begin(), now.end(), index), now.end());
  // Clamped after the field itself was taken out, so a position past the end appends.
  areaIndex = std::clamp(areaIndex, 0, static_cast<int>(now.size()));
  now.insert(now.begin() + areaIndex, index);
  f->area = area;
  for (size_t i = 0; i < now.size(); ++i) field(now[i])->areaIndex = static_cast<int>(i);
}

// --- data ---------------------------------------------------------------------------

KvPivotEngine::Column* KvPivotEngine::column(const QString& fieldName) const {
  for (const auto& c : m_columns)
    if (c->fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

// A field the dataset does not have still gets a column, filled with nulls, so ensureColumns()
// finds it next time and does not try again.
void KvPivotEngine::readColumn(KvDataSet& ds, const QString& fieldName) {
  auto c = std::make_unique<Column>();
  c->fieldName = fieldName;
  c->ids.resize(m_storeRows.size());
  const KvField* f = ds.findField(fieldName);
  VarIndex index;
  for (size_t r = 0; r < m_storeRows.size(); ++r)
    c->ids[r] = intern(index, c->values, f ? ds.rowValue(m_storeRows[r], f) : kvNull());
  c->values.shrink_to_fit();
  m_columns.push_back(std::move(c));
}

void KvPivotEngine::setData(KvDataSet& ds) {
  // The old data goes first, so an inactive dataset or an aborted fetch leaves the engine without
  // records.
  clearData();
  if (!ds.active()) return;
  if (!ds.sourceEof()) {
    if (fetchRest) {
      if (!fetchRest(ds)) throw EKvAbort();
    } else {
      // Reads in blocks until the source ends; a block that brings no rows also stops the loop,
      // which could otherwise run forever.
      while (!ds.sourceEof())
        if (ds.fetchNext(2000) == 0) break;
    }
  }
  // Kept so that fields added later can still be read; the dataset must stay alive until
  // clearData() or the next setData().
  m_dataSet = &ds;
  m_storeRows = ds.view();
  // A record being inserted is not a record yet.
  if (ds.insertingRow() >= 0)
    m_storeRows.erase(std::remove(m_storeRows.begin(), m_storeRows.end(), ds.insertingRow()), m_storeRows.end());
  m_recordCount = static_cast<int>(m_storeRows.size());
  ensureColumns();
}

// The trees and groups of the last compute() stay, which lets the next one still spell out the
// paths of collapsed nodes.
void KvPivotEngine::clearData() {
  m_columns.clear();
  m_storeRows.clear();
  m_recordCount = 0;
  m_dataSet = nullptr;
}

// Reads only source fields that have no column yet. Existing columns are not refreshed; changed
// data needs setData().
void KvPivotEngine::ensureColumns() {
  if (!m_dataSet) return;
  for (const auto& f : m_fields)
    if (!column(f->fieldName)) readColumn(*m_dataSet, f->fieldName);
}

QVariant KvPivotEngine::recordValue(int record, const QString& fieldName) const {
  const Column* c = column(fieldName);
  if (!c || record < 0 || record >= m_recordCount) return kvNull();
  return c->values[static_cast<size_t>(c->ids[static_cast<size_t>(record)])];
}

// An estimate from container capacities. Group texts, sets of distinct ids and record lists of
// custom summaries are not counted.
qint64 KvPivotEngine::bytesUsed() const {
  qint64 n = static_cast<qint64>(m_storeRows.capacity() * sizeof(int));
  for (const auto& c : m_columns) {
    n += static_cast<qint64>(c->ids.capacity() * sizeof(int) + c->values.capacity() * sizeof(QVariant));
    for (const QVariant& v : c->values)
      if (v.metaType() == QMetaType::fromType<KvDecimal>()) n += static_cast<qint64>(sizeof(KvDecimal));
      else if (v.metaType().id() == QMetaType::QString) n += static_cast<qint64>(v.toString().capacity() * 2);
  }
  for (const auto& g : m_groups)
    if (g) n += static_cast<qint64>(g->ofRecord.capacity() * sizeof(int) + g->values.capacity() * sizeof(QVariant));
  for (const AxisData& a : m_axis)
    n += static_cast<qint64>(a.leafOfRecord.capacity() * sizeof(int) + a.nodes.capacity() * sizeof(Node) +
                             a.items.capacity() * sizeof(Item));
  n += static_cast<qint64>(m_cells.capacity() * sizeof(FieldAcc) + m_cellIndex.size() * 24);
  return n;
}

// --- groups -------------------------------------------------------------------------

QVariant KvPivotEngine::intervalValue(const KvPivotField& f, const QVariant& v) const {
  using GI = KvPivotGroupInterval;
  // Null stays null under every interval, so missing values form one group of their own.
  if (f.groupInterval == GI::Default || kvIsNull(v) || !v.isValid()) return v;
  if (f.groupInterval == GI::Alphabetical) {
    const QString s = kvVarToStr(v).trimmed();
    // Surrounding blanks and case do not split groups: " anna" and "Adam" both fall under A.
    return s.isEmpty() ? QVariant(QString()) : QVariant(s.left(1).toUpper());
  }
  if (f.groupInterval == GI::Numeric) {
    // A range below 1 is raised to 1, which also rules out a division by zero.
    const qint64 range = std::max(1, f.groupIntervalRange);
    double x = 0;
    try {
      x = kvVarToFloat(v);
    } catch (const std::exception&) {
      return kvNull();
    }
    // Rounds down to the start of the range: with a range of 10, 27 gives 20 and -3 gives -10.
    // Cutting off the fraction would put -3 and 3 into the same group.
    return static_cast<qlonglong>(std::floor(x / static_cast<double>(range))) * range;
  }
  const QDate d = dateOf(v);
  if (!d.isValid()) return kvNull();
  // The caller can supply the current date; the age intervals count from it.
  const QDate now = today ? today() : QDate::currentDate();
  switch (f.groupInterval) {
    case GI::Date: return d;
    case GI::DateDay: return d.day();
    case GI::DayOfWeek: return d.dayOfWeek();
    case GI::DayOfYear: return d.dayOfYear();
    // Weeks start on Monday. If the 1st is a Wednesday, day 5 gives (4 + 2) / 7 + 1 = 1 and day 6,
    // a Monday, gives (5 + 2) / 7 + 1 = 2.
    case GI::WeekOfMonth: return (d.day() - 1 + QDate(d.year(), d.month(), 1).dayOfWeek() - 1) / 7 + 1;
    // An ISO week number without its year, so the last days of December can land in week 1.
    case GI::WeekOfYear: return d.weekNumber();
    case GI::Month: return d.month();
    case GI::Quarter: return (d.month() - 1) / 3 + 1;
    case GI::Year: return d.year();
    case GI::DayAge: return static_cast<qlonglong>(d.daysTo(now));
    case GI::WeekAge: {
      const qint64 days = d.daysTo(now);
      // Future dates round away from zero: 1 to 7 days ahead are week -1 and 8 days are -2. Plain
      // division would put the next six days into week 0 with the past six.
      return static_cast<qlonglong>(days >= 0 ? days / 7 : -((-days + 6) / 7));
    }
    case GI::MonthAge: {
      int m = (now.year() * 12 + now.month()) - (d.year() * 12 + d.month());
      // A month counts once its day is reached: from 15 January to 10 March the difference is 2,
      // less 1 makes 1.
      if (now.day() < d.day()) --m;
      return m;
    }
    case GI::YearAge: {
      int y = now.year() - d.year();
      // The same for years: before the anniversary the current year does not count yet.
      if (now.month() < d.month() || (now.month() == d.month() && now.day() < d.day())) --y;
      return y;
    }
    default: return v;
  }
}

QString KvPivotEngine::groupText(const KvPivotField& f, const QVariant& g) const {
  using GI = KvPivotGroupInterval;
  QString text;
  if (kvIsNull(g) || !g.isValid()) {
    text = QString();
  } else {
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    switch (f.groupInterval) {
      case GI::DayOfWeek: text = pl.standaloneDayName(g.toInt()); break;
      case GI::Month: text = pl.standaloneMonthName(g.toInt()); break;
      case GI::Quarter: text = QStringLiteral("Kwartał %1").arg(g.toInt()); break;
      case GI::Numeric:
        // The second number is where the next group starts: with a range of 10 the group 20 reads
        // "20 - 30", yet 30 belongs to the next one.
        text = QStringLiteral("%1 - %2").arg(g.toLongLong()).arg(g.toLongLong() + std::max(1, f.groupIntervalRange));
        break;
      case GI::Default:
      case GI::Custom:
        if (!f.displayFormat.isEmpty() && kvVarIsNumeric(g)) {
          text = kvGridSummaryNumberText(g, f.displayFormat);
        } else if (!f.displayFormat.isEmpty() &&
                   (g.metaType().id() == QMetaType::QDate || g.metaType().id() == QMetaType::QDateTime)) {
          text = kvFormatDateTime(f.displayFormat, kvVarToDateTime(g));
        } else {
          text = kvVarToStr(g);
        }
        break;
      default: text = kvVarToStr(g); break;
    }
  }
  // The handler has the last word and is also asked for the null group, whose text is empty so
  // far.
  if (f.onGetGroupValueDisplayText) text = f.onGetGroupValueDisplayText(g, text);
  return text;
}

std::unique_ptr<KvPivotEngine::Groups> KvPivotEngine::buildGroups(int fieldIndex) const {
  const KvPivotField& f = *field(fieldIndex);
  auto g = std::make_unique<Groups>();
  const Column* c = column(f.fieldName);
  g->ofRecord.resize(static_cast<size_t>(m_recordCount));
  VarIndex index;
  // A handler may look at the whole record, so it is called per record and not per distinct value.
  if (f.groupInterval == KvPivotGroupInterval::Custom && f.onGetGroupValue) {
    for (int r = 0; r < m_recordCount; ++r) {
      const QVariant raw = c ? c->values[static_cast<size_t>(c->ids[static_cast<size_t>(r)])] : kvNull();
      g->ofRecord[static_cast<size_t>(r)] = intern(index, g->values, f.onGetGroupValue(r, raw));
    }
  } else if (c) {
    // Intervals depend on the value only: once per distinct value.
    std::vector<int> ofValue(c->values.size());
    for (size_t i = 0; i < c->values.size(); ++i) ofValue[i] = intern(index, g->values, intervalValue(f, c->values[i]));
    for (int r = 0; r < m_recordCount; ++r)
      g->ofRecord[static_cast<size_t>(r)] = ofValue[static_cast<size_t>(c->ids[static_cast<size_t>(r)])];
  } else {
    // Without a column all records share one null group, so an axis on this field still works.
    const int nullGroup = intern(index, g->values, kvNull());
    std::fill(g->ofRecord.begin(), g->ofRecord.end(), nullGroup);
  }
  g->texts.reserve(g->values.size());
  for (const QVariant& v : g->values) g->texts.push_back(groupText(f, v));
  std::vector<int> order(g->values.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  const bool desc = f.sortOrder == KvPivotSortOrder::Descending;
  // Works on group numbers and leaves the values in place, since the records already refer to them
  // by number. Groups that compare equal keep their order of first appearance.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int c2 = compareGroupValues(g->values[static_cast<size_t>(a)], g->values[static_cast<size_t>(b)]);
    return desc ? c2 > 0 : c2 < 0;
  });
  g->rank.resize(order.size());
  // Turns the order around: if groups come as 2, 0, 1, their ranks are rank[2] = 0, rank[0] = 1
  // and rank[1] = 2.
  for (size_t i = 0; i < order.size(); ++i) g->rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
  return g;
}

// Finds one record's group by the same rules as buildGroups() but straight from the columns, so it
// does not depend on compute().
QVariant KvPivotEngine::groupValue(int fieldIndex, int record) const {
  const KvPivotField& f = *field(fieldIndex);
  const QVariant raw = recordValue(record, f.fieldName);
  if (f.groupInterval == KvPivotGroupInterval::Custom && f.onGetGroupValue) return f.onGetGroupValue(record, raw);
  return intervalValue(f, raw);
}

// Builds the groups from all records, ignoring filters, so values that are currently excluded are
// listed as well.
QList<QPair<QVariant, QString>> KvPivotEngine::filterValues(int fieldIndex) const {
  const auto g = buildGroups(fieldIndex);
  std::vector<int> order(g->values.size());
  // Turns the ranks back into a list of groups in sorted order.
  for (size_t i = 0; i < order.size(); ++i) order[static_cast<size_t>(g->rank[i])] = static_cast<int>(i);
  QList<QPair<QVariant, QString>> out;
  for (int i : order) out.append({g->values[static_cast<size_t>(i)], g->texts[static_cast<size_t>(i)]});
  return out;
}

// --- computing ----------------------------------------------------------------------

void KvPivotEngine::compute() {
  ensureColumns();
  // Which nodes were collapsed, by their paths, to keep them so.
  for (int a = 0; a < 2; ++a) {
    AxisData& ax = m_axis[a];
    // A path can be read only while the groups of the last run match the field list; otherwise
    // this axis forgets its collapsed nodes.
    bool known = m_groups.size() == m_fields.size();
    for (int fi : ax.fields) known = known && fi < fieldCount() && m_groups[static_cast<size_t>(fi)];
    if (!known) continue;
    for (size_t n = 1; n < ax.nodes.size(); ++n)
      if (!ax.nodes[n].expanded) ax.collapsed.push_back({nodePath(a, static_cast<int>(n)), true});
  }
  // Cleared only now, because nodePath() above still read the old groups.
  m_groups.clear();
  m_groups.resize(m_fields.size());
  // Header filters, of fields in any area.
  std::vector<char> keep(static_cast<size_t>(m_recordCount), 1);
  for (int fi = 0; fi < fieldCount(); ++fi) {
    const KvPivotField& f = *field(fi);
    if (f.filterExcluded.isEmpty()) continue;
    // Groups built for a filter are reused by the axes, so a field is grouped once per run.
    if (!m_groups[static_cast<size_t>(fi)]) m_groups[static_cast<size_t>(fi)] = buildGroups(fi);
    const Groups& g = *m_groups[static_cast<size_t>(fi)];
    std::vector<char> out(g.values.size(), 0);
    VarEq eq;
    // Exclusion is decided per group and then looked up per record. A record stays only if no
    // field's filter excludes it.
    for (size_t i = 0; i < g.values.size(); ++i)
      for (const QVariant& x : f.filterExcluded)
        if (eq(g.values[i], x)) out[i] = 1;
    for (int r = 0; r < m_recordCount; ++r)
      if (out[static_cast<size_t>(g.ofRecord[static_cast<size_t>(r)])]) keep[static_cast<size_t>(r)] = 0;
  }
  for (int a = 0; a < 2; ++a) {
    std::vector<int> now = areaFields(a == 0 ? KvPivotArea::Row : KvPivotArea::Column);
    // Collapsed groups stay so while their axis keeps its fields.
    if (now != m_axis[a].fields) m_axis[a].collapsed.clear();
    m_axis[a].fields = std::move(now);
  }
  m_dataFields = areaFields(KvPivotArea::Data);
  buildAxis(m_axis[0], keep);
  buildAxis(m_axis[1], keep);
  for (int a = 0; a < 2; ++a) {
    for (const auto& [path, collapsed] : m_axis[a].collapsed) {
      // Paths hold values, so they are found again although node numbers have changed. A path
      // whose group has vanished gives -1 and is dropped.
      const int n = findNode(a == 0 ? Axis::Rows : Axis::Columns, path);
      if (n > 0) m_axis[a].nodes[static_cast<size_t>(n)].expanded = !collapsed;
    }
    m_axis[a].collapsed.clear();
  }
  // The cells need both trees, and the lines need the expanded flags restored above.
  computeCells(keep);
  buildItems(0);
  buildItems(1);
}

// Walks each kept record down the tree, one level per field, adding the nodes it lacks. Groups
// without a kept record therefore get no node, and a parent always has a smaller number than its
// children.
void KvPivotEngine::buildAxis(AxisData& axis, const std::vector<char>& keep) {
  axis.nodes.assign(1, Node{});
  // Records that a filter removed keep -1.
  axis.leafOfRecord.assign(static_cast<size_t>(m_recordCount), -1);
  for (int fi : axis.fields)
    if (!m_groups[static_cast<size_t>(fi)]) m_groups[static_cast<size_t>(fi)] = buildGroups(fi);
  std::unordered_map<quint64, int> child;
  for (int r = 0; r < m_recordCount; ++r) {
    if (!keep[static_cast<size_t>(r)]) continue;
    int node = 0;
    for (size_t l = 0; l < axis.fields.size(); ++l) {
      const int g = m_groups[static_cast<size_t>(axis.fields[l])]->ofRecord[static_cast<size_t>(r)];
      // The same group under two parents makes two nodes, since the key includes the parent.
      auto [it, added] = child.try_emplace(pairKey(node, g), static_cast<int>(axis.nodes.size()));
      if (added) {
        Node n;
        n.parent = node;
        n.level = static_cast<int>(l) + 1;
        n.group = g;
        axis.nodes[static_cast<size_t>(node)].children.push_back(it->second);
        axis.nodes.push_back(std::move(n));
      }
      node = it->second;
    }
    // The node of the last field; with no fields on the axis it is the root, 0.
    axis.leafOfRecord[static_cast<size_t>(r)] = node;
  }
  for (Node& n : axis.nodes) {
    if (n.children.empty()) continue;
    // A node's level counts from 1 below the root, so it is also the index of the field that its
    // children are grouped by.
    const Groups& g = *m_groups[static_cast<size_t>(axis.fields[static_cast<size_t>(n.level)])];
    std::sort(n.children.begin(), n.children.end(), [&](int a, int b) {
      return g.rank[static_cast<size_t>(axis.nodes[static_cast<size_t>(a)].group)] <
             g.rank[static_cast<size_t>(axis.nodes[static_cast<size_t>(b)].group)];
    });
  }
}

// Adds records to the cells of leaf pairs only, then merges those cells upwards, so a value is
// read once however deep the trees are.
void KvPivotEngine::computeCells(const std::vector<char>& keep) {
  m_cells.clear();
  m_cellIndex.clear();
  const size_t nd = m_dataFields.size();
  if (nd == 0) return;
  std::vector<const Column*> cols;
  std::vector<KvPivotSummaryType> types;
  for (int d : m_dataFields) {
    cols.push_back(column(field(d)->fieldName));
    types.push_back(field(d)->summaryType);
  }
  // Returns where a cell starts in m_cells; the cell takes one slot per data field, so with 2 data
  // fields the third cell starts at 4. A new cell can move the storage, so take references only
  // after the call.
  auto cellOf = [&](int rn, int cn) {
    auto [it, added] = m_cellIndex.try_emplace(pairKey(rn, cn), static_cast<int>(m_cells.size()));
    if (added) m_cells.resize(m_cells.size() + nd);
    return it->second;
  };
  // Records into their leaf cells ...
  for (int r = 0; r < m_recordCount; ++r) {
    if (!keep[static_cast<size_t>(r)]) continue;
    const int base = cellOf(m_axis[0].leafOfRecord[static_cast<size_t>(r)], m_axis[1].leafOfRecord[static_cast<size_t>(r)]);
    for (size_t d = 0; d < nd; ++d) {
      const Column* c = cols[d];
      // Without a column the id is -1, but the value is null then and the id is never used.
      const int id = c ? c->ids[static_cast<size_t>(r)] : -1;
      m_cells[static_cast<size_t>(base) + d].add(c ? c->values[static_cast<size_t>(id)] : kvNull(), id, types[d], r);
    }
  }
  // ... and the leaf cells into every pair of their ancestors.
  std::vector<std::pair<quint64, int>> leaves(m_cellIndex.begin(), m_cellIndex.end());
  // Sorting fixes the order of the additions, so floating-point sums do not depend on the order of
  // the map.
  std::sort(leaves.begin(), leaves.end());
  for (const auto& [key, base] : leaves) {
    const int rLeaf = static_cast<int>(key >> 32), cLeaf = static_cast<int>(key & 0xffffffffu);
    // A row leaf at level 2 and a column leaf at level 1 have 3 x 2 pairs, so the leaf cell is
    // merged into the 5 others. Leaves of an axis all lie at the same level, so no leaf cell
    // receives another and nothing is counted twice.
    for (int rn = rLeaf; rn >= 0; rn = m_axis[0].nodes[static_cast<size_t>(rn)].parent)
      for (int cn = cLeaf; cn >= 0; cn = m_axis[1].nodes[static_cast<size_t>(cn)].parent) {
        if (rn == rLeaf && cn == cLeaf) continue;
        const int to = cellOf(rn, cn);
        for (size_t d = 0; d < nd; ++d)
          m_cells[static_cast<size_t>(to) + d].merge(m_cells[static_cast<size_t>(base) + d]);
      }
  }
  // Custom summaries over each cell's records.
  for (size_t d = 0; d < nd; ++d) {
    if (types[d] != KvPivotSummaryType::Custom) continue;
    const KvPivotField& f = *field(m_dataFields[d]);
    for (const auto& [key, base] : m_cellIndex) {
      FieldAcc& acc = m_cells[static_cast<size_t>(base) + d];
      // Merging appended the lists cell by cell; sorting brings the records back into dataset
      // order.
      std::sort(acc.records.begin(), acc.records.end());
      // Without a handler the result stays invalid and summary() reports null.
      if (!f.onCalculateCustomSummary) continue;
      KvPivotCustomSummary s;
      s.engine = this;
      s.field = m_dataFields[d];
      s.records = acc.records;
      s.count = acc.n;
      s.sum = acc.total.sum();
      s.average = acc.total.average();
      s.min = acc.n ? acc.min : kvNull();
      s.max = acc.n ? acc.max : kvNull();
      s.custom = kvNull();
      // The handler must not recompute the engine: this loop still holds a reference into the
      // cells and an iterator into their index.
      f.onCalculateCustomSummary(s);
      acc.custom = s.custom;
    }
  }
}

void KvPivotEngine::buildItems(int a) {
  AxisData& ax = m_axis[a];
  ax.items.clear();
  emitNode(a, 0, ax.items);
  const size_t nd = m_dataFields.size();
  // With several data fields each column line is repeated per field: columns X and Y with 2 fields
  // become X/0, X/1, Y/0, Y/1. With one field the lines keep -1, and cellDataField() fills it in.
  if (a == 1 && nd > 1) {
    std::vector<Item> out;
    out.reserve(ax.items.size() * nd);
    for (const Item& it : ax.items)
      for (size_t d = 0; d < nd; ++d) out.push_back({it.node, it.kind, static_cast<int>(d)});
    ax.items = std::move(out);
  }
}

// Appends the lines of a node and its descendants in display order. For an expanded group A with
// A1 and A2, Near gives A total, A1, A2; Far gives A1, A2, A total; Tree gives A, A1, A2.
void KvPivotEngine::emitNode(int a, int node, std::vector<Item>& out) const {
  const AxisData& ax = m_axis[a];
  const Node& n = ax.nodes[static_cast<size_t>(node)];
  const bool totals = a == 0 ? rowTotals : columnTotals;
  KvPivotTotalsLocation loc = a == 0 ? rowTotalsLocation : columnTotalsLocation;
  // Columns have no tree layout, so it is treated as Far.
  if (a == 1 && loc == KvPivotTotalsLocation::Tree) loc = KvPivotTotalsLocation::Far;
  if (node == 0) {
    // An axis without fields still needs one line to hold the values, even with totals turned off.
    if (ax.fields.empty()) {
      out.push_back({0, ItemKind::GrandTotal, -1});
      return;
    }
    if (totals && loc == KvPivotTotalsLocation::Near) out.push_back({0, ItemKind::GrandTotal, -1});
    for (int c : n.children) emitNode(a, c, out);
    if (totals && loc != KvPivotTotalsLocation::Near) out.push_back({0, ItemKind::GrandTotal, -1});
    return;
  }
  // A collapsed node takes one line, and its cells already hold the sum of everything below it.
  if (n.children.empty() || !n.expanded) {
    out.push_back({node, ItemKind::Group, -1});
    return;
  }
  if (loc == KvPivotTotalsLocation::Tree) {
    // The group's own line carries its total, so no Total line follows and the field's totals
    // setting is not consulted.
    out.push_back({node, ItemKind::Group, -1});
    for (int c : n.children) emitNode(a, c, out);
    return;
  }
  // The field this node is a group of, hence level - 1.
  const KvPivotField& f = *field(ax.fields[static_cast<size_t>(n.level - 1)]);
  const bool fieldTotals = totals && f.totalsVisibility != KvPivotTotalsVisibility::None;
  if (fieldTotals && loc == KvPivotTotalsLocation::Near) out.push_back({node, ItemKind::Total, -1});
  for (int c : n.children) emitNode(a, c, out);
  if (fieldTotals && loc == KvPivotTotalsLocation::Far) out.push_back({node, ItemKind::Total, -1});
}

// --- nodes --------------------------------------------------------------------------

int KvPivotEngine::nodeLevel(Axis axis, int node) const { return m_axis[axisIndex(axis)].nodes.at(static_cast<size_t>(node)).level; }
int KvPivotEngine::nodeParent(Axis axis, int node) const { return m_axis[axisIndex(axis)].nodes.at(static_cast<size_t>(node)).parent; }
const std::vector<int>& KvPivotEngine::nodeChildren(Axis axis, int node) const {
  return m_axis[axisIndex(axis)].nodes.at(static_cast<size_t>(node)).children;
}

QVariant KvPivotEngine::nodeValue(Axis axis, int node) const {
  const AxisData& ax = m_axis[axisIndex(axis)];
  const Node& n = ax.nodes.at(static_cast<size_t>(node));
  // The root gives an invalid value, whereas a group of missing values gives a null one.
  if (node == 0) return {};
  return m_groups[static_cast<size_t>(ax.fields[static_cast<size_t>(n.level - 1)])]->values[static_cast<size_t>(n.group)];
}

QString KvPivotEngine::nodeText(Axis axis, int node) const {
  const AxisData& ax = m_axis[axisIndex(axis)];
  const Node& n = ax.nodes.at(static_cast<size_t>(node));
  if (node == 0) return grandTotalText();
  return m_groups[static_cast<size_t>(ax.fields[static_cast<size_t>(n.level - 1)])]->texts[static_cast<size_t>(n.group)];
}

// Lists the values from the top level down to the node; the root's path is empty. Together with
// findNode() it carries nodes over a recompute.
QVariantList KvPivotEngine::nodePath(int a, int node) const {
  QVariantList path;
  for (int n = node; n > 0; n = m_axis[a].nodes[static_cast<size_t>(n)].parent)
    path.prepend(nodeValue(a == 0 ? Axis::Rows : Axis::Columns, n));
  return path;
}

// Descends one level per value and returns -1 as soon as one is missing or when nothing has been
// computed. An empty path gives the root.
int KvPivotEngine::findNode(Axis axis, const QVariantList& path) const {
  const AxisData& ax = m_axis[axisIndex(axis)];
  if (ax.nodes.empty()) return -1;
  int node = 0;
  VarEq eq;
  for (const QVariant& v : path) {
    int next = -1;
    for (int c : ax.nodes[static_cast<size_t>(node)].children)
      if (eq(nodeValue(axis, c), v)) next = c;
    if (next < 0) return -1;
    node = next;
  }
  return node;
}

bool KvPivotEngine::isExpanded(Axis axis, int node) const { return m_axis[axisIndex(axis)].nodes.at(static_cast<size_t>(node)).expanded; }

void KvPivotEngine::setExpanded(Axis axis, int node, bool expanded) {
  const int a = axisIndex(axis);
  Node& n = m_axis[a].nodes.at(static_cast<size_t>(node));
  // The root cannot be folded.
  if (n.expanded == expanded || node == 0) return;
  n.expanded = expanded;
  // Line numbers of this axis change here; nodes and cells do not.
  buildItems(a);
}

void KvPivotEngine::setAllExpanded(Axis axis, bool expanded) {
  const int a = axisIndex(axis);
  for (size_t i = 1; i < m_axis[a].nodes.size(); ++i) m_axis[a].nodes[i].expanded = expanded;
  buildItems(a);
}

QString KvPivotEngine::itemText(Axis axis, const Item& item) const {
  switch (item.kind) {
    case ItemKind::GrandTotal: return grandTotalText();
    case ItemKind::Total: return nodeText(axis, item.node) + QLatin1Char(' ') + totalSuffixText();
    default: return nodeText(axis, item.node);
  }
}

// --- cells --------------------------------------------------------------------------

const KvPivotEngine::FieldAcc* KvPivotEngine::cell(int rowNode, int columnNode) const {
  // Pairs without a common record have no cell, so null here means an empty crossing.
  auto it = m_cellIndex.find(pairKey(rowNode, columnNode));
  return it == m_cellIndex.end() ? nullptr : &m_cells[static_cast<size_t>(it->second)];
}

// dataField is a position among the data fields, not a field index.
QVariant KvPivotEngine::summary(int rowNode, int columnNode, int dataField) const {
  if (dataField < 0 || dataField >= static_cast<int>(m_dataFields.size())) return kvNull();
  const FieldAcc* c = cell(rowNode, columnNode);
  if (!c) return kvNull();
  // The cell pointer addresses the first of the cell's consecutive slots, one per data field.
  const QVariant v = c[dataField].value(field(m_dataFields[static_cast<size_t>(dataField)])->summaryType);
  return v.isValid() ? v : kvNull();
}

QVariant KvPivotEngine::variationValue(int rowNode, int columnNode, int d) const {
  const KvPivotField& f = *field(m_dataFields[static_cast<size_t>(d)]);
  const QVariant v = summary(rowNode, columnNode, d);
  auto percent = [](const QVariant& part, const QVariant& whole) -> QVariant {
    if (kvIsNull(part) || kvIsNull(whole)) return kvNull();
    const double w = kvVarToFloat(whole);
    // Null instead of a division by zero; otherwise 25 of 200 gives 12.5.
    if (w == 0) return kvNull();
    return kvVarToFloat(part) / w * 100.0;
  };
  switch (f.variation) {
    case KvPivotVariation::None: return v;
    // Row 0 is the grand total row, so this is the share of the column's total; the next case does
    // the same along the row.
    case KvPivotVariation::PercentOfColumn: return percent(v, summary(0, columnNode, d));
    case KvPivotVariation::PercentOfRow: return percent(v, summary(rowNode, 0, d));
    case KvPivotVariation::Absolute:
    case KvPivotVariation::Percent: {
      if (columnNode == 0) return kvNull();
      // The comparison stays within one parent: with quarters under years, the first quarter of a
      // year has no predecessor and gives null.
      const std::vector<int>& sib = m_axis[1].nodes[static_cast<size_t>(m_axis[1].nodes[static_cast<size_t>(columnNode)].parent)].children;
      auto it = std::find(sib.begin(), sib.end(), columnNode);
      if (it == sib.begin() || it == sib.end()) return kvNull();
      const QVariant prev = summary(rowNode, *(it - 1), d);
      if (kvIsNull(v) || kvIsNull(prev)) return kvNull();
      if (f.variation == KvPivotVariation::Absolute) {
        // Exact values are subtracted as decimals, so no floating-point error appears in the
        // difference.
        if (isExact(v) && isExact(prev)) return fromDecimal(toDecimal(v) - toDecimal(prev));
        return kvVarToFloat(v) - kvVarToFloat(prev);
      }
      const double p = kvVarToFloat(prev);
      if (p == 0) return kvNull();
      // Dividing by the absolute value keeps the sign a sign of growth: from -50 to -25 gives 25 /
      // 50, or +50 percent.
      return (kvVarToFloat(v) - p) / std::fabs(p) * 100.0;
    }
  }
  return v;
}

// The column line's own data field wins; the argument matters only when the lines carry none, and
// a negative one then means the first field.
int KvPivotEngine::cellDataField(int columnItem, int dataField) const {
  if (m_dataFields.empty()) return -1;
  const Item& c = m_axis[1].items.at(static_cast<size_t>(columnItem));
  if (c.dataField >= 0) return c.dataField;
  return dataField >= 0 ? dataField : 0;
}

QVariant KvPivotEngine::cellValue(int rowItem, int columnItem, int dataField) const {
  const int d = cellDataField(columnItem, dataField);
  if (d < 0) return kvNull();
  return variationValue(m_axis[0].items.at(static_cast<size_t>(rowItem)).node,
                        m_axis[1].items.at(static_cast<size_t>(columnItem)).node, d);
}

QString KvPivotEngine::cellText(int rowItem, int columnItem, int dataField) const {
  const int d = cellDataField(columnItem, dataField);
  if (d < 0) return {};
  const QVariant v = cellValue(rowItem, columnItem, d);
  if (kvIsNull(v) || !v.isValid()) return {};
  const KvPivotField& f = *field(m_dataFields[static_cast<size_t>(d)]);
  // Percentages have a fixed format, whatever the field's displayFormat says.
  if (f.variation == KvPivotVariation::Percent || f.variation == KvPivotVariation::PercentOfColumn ||
      f.variation == KvPivotVariation::PercentOfRow)
    return kvFormatFloat(QStringLiteral("0.00"), kvVarToFloat(v)) + QStringLiteral(" %");
  if (f.summaryType == KvPivotSummaryType::Count || f.summaryType == KvPivotSummaryType::CountUnique)
    return QString::number(v.toLongLong());
  if (kvVarIsNumeric(v)) return kvGridSummaryNumberText(v, f.displayFormat);
  if (!f.displayFormat.isEmpty() && (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime))
    return kvFormatDateTime(f.displayFormat, kvVarToDateTime(v));
  return kvVarToStr(v);
}

std::vector<int> KvPivotEngine::nodeRecords(int rowNode, int columnNode) const {
  auto under = [&](int a, int leaf, int node) {
    // Every kept record lies under the root; the test leaves out those that a filter removed.
    if (node == 0) return leaf >= 0;
    // Climbs from the record's leaf, so any node on its path matches. A filtered record starts at
    // -1 and fails at once.
    for (int n = leaf; n > 0; n = m_axis[a].nodes[static_cast<size_t>(n)].parent)
      if (n == node) return true;
    return false;
  };
  std::vector<int> out;
  for (int r = 0; r < m_recordCount; ++r)
    if (under(0, m_axis[0].leafOfRecord[static_cast<size_t>(r)], rowNode) &&
        under(1, m_axis[1].leafOfRecord[static_cast<size_t>(r)], columnNode))
      out.push_back(r);
  return out;
}

// Line numbers are those of the current folding; a total line gives the records of its whole
// group.
std::vector<int> KvPivotEngine::cellRecords(int rowItem, int columnItem) const {
  return nodeRecords(m_axis[0].items.at(static_cast<size_t>(rowItem)).node,
                     m_axis[1].items.at(static_cast<size_t>(columnItem)).node);
}
