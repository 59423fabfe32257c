/*
 * Groups the rows of a data set by the active level's field and sums each series' field per group.
 * Source events and definition changes end in invalidate, which posts one recomputation for the
 * current turn of the event loop; the getters call ensure and compute earlier if they are asked
 * first. Drilling pushes the chosen value on m_drilled, and compute then keeps only rows matching
 * those values. m_drilled holds one value per level above the active one, so the two must change
 * together.
 */
#include "platform/widgets/chart/KvChartData.h"

#include "platform/widgets/grid/KvGridTotal.h"

#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/base/KvVariantKey.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"

#include <QtCore/QTimer>

#include <algorithm>

// Forwards the source's notifications to the chart data that owns it. The flag is true for events
// that may leave the rows as they were, which sourceChanged then checks against the row version,
// and false for changes of state or layout, which always invalidate.
class KvChartData::Link : public KvDataLink {
 public:
  explicit Link(KvChartData* c) : m_c(c) {}

 protected:
  void activeChanged() override { m_c->sourceChanged(false); }
  void dataSetChanged() override { m_c->sourceChanged(true); }
  void dataSetScrolled(int) override {}
  void layoutChanged() override { m_c->sourceChanged(false); }
  void recordChanged(KvField*) override { m_c->sourceChanged(true); }

 private:
  KvChartData* m_c;
};

KvChartData::KvChartData(QObject* parent) : QObject(parent), m_link(std::make_unique<Link>(this)) {
  // There is at least one level from the start, which compute relies on when it reads the active
  // level's sort order.
  m_levels.push_back(m_categories);
}

// Defined here because Link is complete only in this file, and destroying the unique_ptr needs the
// complete type.
KvChartData::~KvChartData() = default;

KvDataSource* KvChartData::dataSource() const { return m_link->dataSource(); }

void KvChartData::setDataSource(KvDataSource* source) {
  if (source == m_link->dataSource()) return;
  m_link->setDataSource(source);
  invalidate();
}

KvDataSet* KvChartData::dataSet() const { return m_link->dataSet(); }

void KvChartData::setCategories(const KvChartLevel& categories) {
  m_categories = categories;
  // Rebuilds the level list through setDataGroups, so a change of categories also returns to the
  // top level and forgets the drilled values.
  setDataGroups(m_groups);
}

void KvChartData::setDataGroups(const std::vector<KvChartLevel>& groups) {
  m_groups = groups;
  m_levels = m_groups;
  m_levels.push_back(m_categories);
  m_activeLevel = 0;
  m_drilled.clear();
  invalidate();
}

void KvChartData::setSeries(const std::vector<KvChartSeries>& series) {
  m_series = series;
  invalidate();
}

// --- drilling -----------------------------------------------------------------------

bool KvChartData::drillDown(int argument) {
  if (m_activeLevel >= levelCount() - 1 || argument < 0 || argument >= argumentCount()) return false;
  // The value must be read before the level moves on, since the index refers to the arguments of
  // the level being left. With three levels, drilling is possible from 0 and 1 only.
  m_drilled.append(argumentValue(argument));
  ++m_activeLevel;
  m_valid = false;
  emit activeLevelChanged();
  emit changed();
  return true;
}

void KvChartData::drillUp(int level) {
  // Clamping makes a level below the active one a no-op and a negative one the top. From level 2
  // with values [A, B], drillUp(1) keeps [A].
  level = std::clamp(level, 0, m_activeLevel);
  if (level == m_activeLevel) return;
  m_drilled = m_drilled.mid(0, level);
  m_activeLevel = level;
  m_valid = false;
  emit activeLevelChanged();
  emit changed();
}

// --- computing ----------------------------------------------------------------------

void KvChartData::sourceChanged(bool rowsOnly) {
  KvDataSet* ds = dataSet();
  // A scroll or an edit in progress changes no row.
  if (rowsOnly && m_valid && ds && ds->rowsVersion() == m_seenVersion) return;
  invalidate();
}

void KvChartData::invalidate() {
  // Cleared even when a turn is already posted, because a getter may have computed in between and
  // those results are now stale.
  m_valid = false;
  if (m_posted) return;
  m_posted = true;
  QTimer::singleShot(0, this, [this] {
    m_posted = false;
    // A getter may already have recomputed, so the work is skipped, but changed is still emitted
    // because listeners have not heard of it.
    if (!m_valid) compute();
    emit changed();
  });
}

// Computes at once and emits nothing; listeners hear only from invalidate and the drilling
// methods.
void KvChartData::recompute() { compute(); }

void KvChartData::ensure() const {
  if (!m_valid) const_cast<KvChartData*>(this)->compute();
}

void KvChartData::compute() {
  // Set before the work starts, so a callback that asks for results meanwhile does not start
  // compute again from within itself. With no active data set the results stay empty but count as
  // valid.
  m_valid = true;
  ++m_computeCount;
  m_arguments.clear();
  m_levelRows.clear();
  KvDataSet* ds = dataSet();
  if (!ds || !ds->active()) return;
  if (!ds->sourceEof()) {
    if (fetchRest) {
      fetchRest(*ds);
    } else {
      while (!ds->sourceEof())
        if (ds->fetchNext(2000) == 0) break;
    }
  }
  // Taken after fetching, so rows added by the fetch itself do not later look like a change.
  m_seenVersion = ds->rowsVersion();
  std::vector<const KvField*> levelFields;
  for (int l = 0; l <= m_activeLevel && l < levelCount(); ++l) levelFields.push_back(ds->findField(level(l).fieldName));
  std::vector<const KvField*> seriesFields;
  for (const KvChartSeries& s : m_series) seriesFields.push_back(ds->findField(s.fieldName));
  const KvField* argField = levelFields.empty() ? nullptr : levelFields.back();
  KvVariantKeyEq eq;
  KvVariantIndex index;
  // Runs parallel to m_arguments by position until the sums are copied over, which has to happen
  // before sorting. Rows A 10, B 5, A 7 give A with 17 and B with 5, in that order.
  std::vector<std::vector<KvGridTotal>> totals;
  const int inserting = ds->insertingRow();
  // A row must match every drilled value to count. A level whose field is not found reads as Null
  // for each row, both here and as an argument key, so drilling into that Null argument still
  // matches. The row being inserted is left out.
  for (int sr : ds->view()) {
    if (sr == inserting) continue;
    if (rowFilter && !rowFilter(*ds, sr)) continue;
    bool in = true;
    for (int l = 0; in && l < m_activeLevel && l < m_drilled.size(); ++l)
      in = eq(levelFields[static_cast<size_t>(l)] ? ds->rowValue(sr, levelFields[static_cast<size_t>(l)]) : kvNull(),
              m_drilled[l]);
    if (!in) continue;
    m_levelRows.push_back(sr);
    const QVariant key = argField ? ds->rowValue(sr, argField) : kvNull();
    auto [it, added] = index.try_emplace(key, static_cast<int>(m_arguments.size()));
    if (added) {
      Argument a;
      a.value = key;
      a.text = argField ? ds->rowText(sr, argField, true) : QString();
      if (OnGetLevelValueText) a.text = OnGetLevelValueText(m_activeLevel, key, a.text);
      m_arguments.push_back(std::move(a));
      totals.emplace_back(m_series.size());
    }
    Argument& a = m_arguments[static_cast<size_t>(it->second)];
    a.rows.push_back(sr);
    std::vector<KvGridTotal>& t = totals[static_cast<size_t>(it->second)];
    for (size_t s = 0; s < seriesFields.size(); ++s)
      if (seriesFields[s]) t[s].add(ds->rowValue(sr, seriesFields[s]));
  }
  for (size_t i = 0; i < m_arguments.size(); ++i)
    for (const KvGridTotal& t : totals[i]) m_arguments[i].sums.push_back(t.sum());
  // The order: a series' sums, else the level's values, else the rows'.
  int bySeries = -1;
  // The first series with a sort order decides; later ones are ignored.
  for (size_t s = 0; s < m_series.size() && bySeries < 0; ++s)
    if (m_series[s].sortOrder != KvChartSortOrder::None) bySeries = static_cast<int>(s);
  const KvChartSortOrder levelOrder = level(m_activeLevel).sortOrder;
  if (bySeries >= 0) {
    const bool desc = m_series[static_cast<size_t>(bySeries)].sortOrder == KvChartSortOrder::Descending;
    // Descending tests c > 0 instead of reversing the result, so equal sums stay in row order
    // either way.
    std::stable_sort(m_arguments.begin(), m_arguments.end(), [&](const Argument& a, const Argument& b) {
      const int c = kvVarShownOrder(a.sums[static_cast<size_t>(bySeries)], b.sums[static_cast<size_t>(bySeries)]);
      return desc ? c > 0 : c < 0;
    });
  } else if (levelOrder != KvChartSortOrder::None) {
    const bool desc = levelOrder == KvChartSortOrder::Descending;
    std::stable_sort(m_arguments.begin(), m_arguments.end(), [&](const Argument& a, const Argument& b) {
      const int c = kvVarShownOrder(a.value, b.value);
      return desc ? c > 0 : c < 0;
    });
  }
}

// --- results ------------------------------------------------------------------------

int KvChartData::argumentCount() const {
  ensure();
  return static_cast<int>(m_arguments.size());
}

// A wrong index throws std::out_of_range from at(); a negative one turns into a huge size_t and
// throws too.
QVariant KvChartData::argumentValue(int argument) const {
  ensure();
  return m_arguments.at(static_cast<size_t>(argument)).value;
}

QString KvChartData::argumentText(int argument) const {
  ensure();
  return m_arguments.at(static_cast<size_t>(argument)).text;
}

QVariant KvChartData::value(int series, int argument) const {
  ensure();
  return m_arguments.at(static_cast<size_t>(argument)).sums.at(static_cast<size_t>(series));
}

// The format is tried on the value itself, then on the value as a float, and if both throw the
// plain number text is used. A Null gives an empty text, which the hook may still replace.
QString KvChartData::valueText(int series, int argument) const {
  const QVariant v = value(series, argument);
  QString text;
  if (!kvIsNull(v)) {
    const QString& format = this->series(series).valueCaptionFormat;
    // A Format pattern takes the value as it is, or as a float ("%.2f" of an integer sum).
    auto tryText = [&](const QVariant& arg) -> bool {
      try {
        text = format.contains(QLatin1Char('%')) ? kvFormat(format, {arg}) : kvGridSummaryNumberText(arg, format);
        return true;
      } catch (const std::exception&) {
        return false;
      }
    };
    if (!tryText(v) && !tryText(QVariant(kvVarToFloat(v)))) text = kvGridSummaryNumberText(v, {});
  }
  if (OnGetSeriesValueText) text = OnGetSeriesValueText(series, v, text);
  return text;
}

std::vector<int> KvChartData::argumentRows(int argument) const {
  ensure();
  return m_arguments.at(static_cast<size_t>(argument)).rows;
}

// The reference is to the cache, so its content changes with the next computation; copy it to keep
// it.
const std::vector<int>& KvChartData::levelRows() const {
  ensure();
  return m_levelRows;
}

// Takes the field's own display text from the first row in view holding the value, and falls back
// to the plain string when no row does. The hook comes last, as in compute, so the drill path and
// the arguments read alike.
QString KvChartData::levelValueText(int level, const QVariant& value) const {
  QString text = kvVarToStr(value);
  KvDataSet* ds = dataSet();
  if (const KvField* f = ds ? ds->findField(this->level(level).fieldName) : nullptr) {
    KvVariantKeyEq eq;
    for (int sr : ds->view())
      if (eq(ds->rowValue(sr, f), value)) {
        text = ds->rowText(sr, f, true);
        break;
      }
  }
  if (OnGetLevelValueText) text = OnGetLevelValueText(level, value, text);
  return text;
}
