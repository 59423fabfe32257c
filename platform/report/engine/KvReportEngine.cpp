/*
 * Turns a report template and its data into prepared pages, each a list of positioned primitives.
 * The engine object keeps the caller's settings between runs, while prepare() shows the dialogs
 * and then makes a fresh Run that does the work. A Run first compiles text and conditions, opening
 * queries on the way, and then walks the data bands row by row. A printed band passes through its
 * script events, build, an optional move to a new page or a cut, and place. These steps share the
 * scope, which holds current values and totals, and the page cursor y with its limit footerTop.
 * Texts that need page totals or the page count are filled in later from snapshots taken when they
 * were placed.
 */
#include "platform/report/engine/KvReportEngine.h"

#include "platform/base/KvColor.h"
#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/expr/KvExprConvert.h"
#include "platform/db/update/KvTableAdapter.h"
#include "platform/report/engine/KvReportFunctions.h"
#include "platform/report/engine/KvReportScope.h"
#include "platform/report/engine/KvReportTextLayout.h"
#include "platform/report/template/TKvReportObjects.h"
#include "platform/report/template/TKvReportTemplate.h"

#include <QtCore/QHash>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <vector>

using namespace KvReportEnums;

namespace {

// One piece of a text object: a null expr means the piece is the plain text in literal, otherwise
// literal stays empty.
struct TextPart {
  QString literal;
  std::shared_ptr<KvReportExpr> expr;
};

// A text object split and compiled once, then evaluated for each printing. reads holds the scope
// slots its expressions use, which is what place needs to snapshot when part of the text must
// wait.
struct CompiledText {
  const TKvReportText* object = nullptr;
  QList<TextPart> parts;
  QSet<int> reads;
  bool deferred = false;  // reads TotalPages#
  bool readsAggregates = false;
  QFont font;
};

struct CompiledBand {
  const TKvReportBand* band = nullptr;
  QString pageName;
  QList<int> preferred;
  QHash<const TKvReportText*, CompiledText> texts;
  std::shared_ptr<KvReportExpr> condition;  // group headers
  std::shared_ptr<KvReportExpr> pictureField;
};

// A query of the template with its own data set, owned here and so closed with the run. binding is
// its index in the scope, by which runData finds it again.
struct CompiledQuery {
  const TKvTemplateQuery* def = nullptr;
  std::unique_ptr<KvQueryDataSet> dataSet;
  QList<std::pair<const TKvQueryParam*, std::shared_ptr<KvReportExpr>>> params;
  int binding = -1;
};

// A band's content before it is placed: primitives relative to the band's
// top, built at the end of a list (the page's own, so that placing moves
// nothing, or a scratch list when the band is only measured).
struct BandContent {
  double height = 0;
  QList<KvPrimitive>* items = nullptr;
  qsizetype first = 0;                             // the band's first primitive in items
  QVarLengthArray<const CompiledText*, 8> texts;  // parallel to items from first (null for all but texts)
};

// A text waiting for the page count. page and item are zero-based indexes into the output, so
// primitives already placed must keep their positions in the page's list.
struct Deferred {
  int page, item;
  const CompiledText* text;
  QHash<int, QVariant> snapshot;
};

// A page header text that shows totals of its page: filled in when the page
// ends, from the values its other reads had when the header printed.
struct PageEndText {
  int item;
  const CompiledText* text;
  QHash<int, QVariant> snapshot;  // without the totals
  int deferred;                   // its entry in the TotalPages# list, -1 when none
};

// Splits "a [expr] b [[c" into literals and expression texts.
QList<std::pair<bool, QString>> splitText(const QString& text) {
  QList<std::pair<bool, QString>> out;
  QString literal;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = text[i];
    if (c != u'[') {
      literal += c;
      ++i;
      continue;
    }
    // A doubled bracket stands for one literal bracket: "a [[b] [C]" gives the literal "a [b] "
    // and the expression "C". An expression therefore can't begin directly with a bracket of its
    // own.
    if (i + 1 < n && text[i + 1] == u'[') {
      literal += u'[';
      i += 2;
      continue;
    }
    // Looks for the matching closing bracket. Nested brackets raise the depth and brackets inside
    // single or double quotes are ignored, so [F("]")] yields F("]") whole.
    int depth = 1;
    QChar quote;
    qsizetype j = i + 1;
    for (; j < n; ++j) {
      const QChar ch = text[j];
      if (!quote.isNull()) {
        if (ch == quote) quote = QChar();
      } else if (ch == u'\'' || ch == u'"') {
        quote = ch;
      } else if (ch == u'[') {
        ++depth;
      } else if (ch == u']' && --depth == 0) {
        break;
      }
    }
    // Running off the end means the bracket was never closed. The position in the message is that
    // of the opening bracket, counted from 1.
    if (j >= n) throw EKvError(QStringLiteral("niezamknięty nawias [ na pozycji %1").arg(i + 1));
    if (!literal.isEmpty()) out.append({false, literal});
    literal.clear();
    out.append({true, text.mid(i + 1, j - i - 1)});
    i = j + 1;
  }
  if (!literal.isEmpty()) out.append({false, literal});
  return out;
}

QFont fontOf(const TFont* f) {
  QFont q(f->Name());
  // A size of zero or less falls back to 10 points.
  q.setPointSizeF(f->Size() > 0 ? f->Size() : 10);
  q.setBold(f->Style().testFlag(KvFontEnums::fsBold));
  q.setItalic(f->Style().testFlag(KvFontEnums::fsItalic));
  q.setUnderline(f->Style().testFlag(KvFontEnums::fsUnderline));
  q.setStrikeOut(f->Style().testFlag(KvFontEnums::fsStrikeOut));
  q.setKerning(false);
  return q;
}

QString formatValue(const QVariant& v, const TKvReportText* o) {
  // Null prints as an empty text whatever the mask says, so a boolean mask does not show its
  // "false" part for it.
  if (kvIsNull(v) || !v.isValid()) return QString();
  const QString mask = o->DisplayFormat();
  if (mask.isEmpty()) return kvReportValueText(v);
  switch (o->DisplayFormatKind()) {
    case fkNumeric: {
      bool ok = false;
      const double d = QVariant(v).toDouble(&ok);
      // A value that can't be read as a number ignores the mask and prints as plain text instead
      // of as zero.
      return ok ? kvFormatFloat(mask, d) : kvReportValueText(v);
    }
    case fkDateTime: return kvFormatDateTime(mask, kvReportDateTimeOf(v));
    case fkBoolean: {
      // The mask holds the two words separated by a semicolon: with "Yes;No" true prints Yes and
      // false prints No. A missing word gives an empty text, so "Yes" alone prints nothing for
      // false.
      const QStringList parts = mask.split(QLatin1Char(';'));
      const bool b = v.toBool();
      return b ? parts.value(0) : parts.value(1);
    }
    case fkText: break;
  }
  return kvReportValueText(v);
}

QColor colorOf(int c) { return kvColorToQColor(static_cast<TColor>(c)); }

// The template's data sets, then its queries: the order of the scope's bindings.
QList<const TKvTemplateDataSet*> sourcesOf(const TKvReportTemplate& r) {
  // The position in this list is the key of Impl::bound and is also used as the scope's binding
  // index. bindDataSet and Run both walk this list, so a change of order here must hold for both.
  QList<const TKvTemplateDataSet*> out;
  for (TCollection* c : {r.DataSets(), r.Queries()})
    for (TCollectionItem* i : c->ItemList()) out << static_cast<TKvTemplateDataSet*>(i);
  return out;
}

}  // namespace

// What the caller sets on the engine; it outlives every run.
struct KvReportEngine::Impl {
  // Held by reference, so the template must outlive the engine.
  const TKvReportTemplate& report;
  KvReportHooks hooks;
  QPointer<KvConnection> connection;
  QHash<int, KvReportDataBinding> bound;  // by source index (data sets, then queries)
  QList<std::pair<QString, QVariant>> variables;  // outside values, in the order set
};

namespace {

// Thrown inside a run when the progress hook cancels.
struct Cancelled {};

// One preparation: everything it compiles, opens and counts is made fresh
// here, after the dialogs ran, from the template and the engine's settings
// at that moment (query texts and variables a dialog changed included).
struct Run {
  const TKvReportTemplate& report;
  TKvReportVariables variables;
  KvReportScope scope;
  const KvReportHooks& hooks;
  QPointer<KvConnection> connection;
  QHash<int, KvReportDataBinding> bound;
  // Owned through pointers, so a CompiledQuery keeps its address while the vector grows.
  std::vector<std::unique_ptr<CompiledQuery>> queries;
  // Filled while compiling and not to be changed afterwards: BandContent, Deferred and PageEndText
  // keep pointers to the CompiledText entries inside it.
  QHash<const TKvReportBand*, CompiledBand> bands;
  QHash<const TKvReportBand*, const TKvDataBand*> parentOf;  // a band's data band
  // How many times a band has been placed. build stamps the current number on the primitives and
  // place raises it, so a band rebuilt on the next page keeps its number.
  QHash<const TKvReportBand*, int> instances;
  // Says, for the aggregate of the same index in the scope, which band's rows feed it and when it
  // starts again. With Never it runs on through the whole report, and resetBand has no meaning for
  // PageStart.
  struct Wiring {
    const TKvReportBand* counted = nullptr;
    enum { Never, RunStart, GroupStart, PageStart } reset = Never;
    const TKvReportBand* resetBand = nullptr;
  };
  std::vector<Wiring> wiring;

  // Page state
  std::unique_ptr<KvPreparedReport> out;
  const TKvReportPage* page = nullptr;
  // y is where the next band goes, measured from the top of the page, and footerTop is the lowest
  // point a body band may reach.
  double y = 0, bodyTop = 0, footerTop = 0;
  // pageHasBody guards against empty pages: a band moves to a new page only when something already
  // stands on this one. titleDone is cleared for each page of the template, not for each printed
  // page.
  bool pageOpen = false, pageHasBody = false, titleDone = false;
  int rowsPrinted = 0;
  QList<KvPrimitive> scratch;  // bands built only to be measured
  const KvPrimitive blank;     // copied: cheaper than making one (its font asks the application)
  QList<Deferred> deferred;
  QList<PageEndText> pageEnd;

  Run(const TKvReportTemplate& r, const KvReportHooks& h, KvConnection* c, const QHash<int, KvReportDataBinding>& b,
      const QList<std::pair<QString, QVariant>>& outside)
      : report(r), hooks(h), connection(c), bound(b) {
    // The run works on its own set of variables, so outside values don't alter those of the
    // template.
    variables.Assign(report.Variables());
    for (const auto& [name, value] : outside) {
      // An outside value replaces a variable of the same name and clears its expression, or adds a
      // new variable. The values are applied in the order they were set, so for a repeated name
      // the last one counts.
      const int i = variables.IndexOf(name);
      TKvReportVariable* v = i >= 0 ? variables.Variable(i) : static_cast<TKvReportVariable*>(variables.Add());
      v->SetName(name);
      v->SetExpression(QString());
      v->SetValue(value);
    }
    scope.setVariables(&variables);
    scope.setUnknownValueHook(hooks.unknownValue);
    for (const TKvTemplateDataSet* d : sourcesOf(report)) {
      KvReportScope::Binding b;
      b.name = d->Name();
      b.userName = d->UserName();
      b.def = d;
      const int index = scope.addBinding(b);
      // A source that was not bound gets the empty default here, and its bands are later skipped.
      // For a query the run's own data set takes this place below.
      scope.binding(index).dataSet = bound.value(index).dataSet;
      if (auto* q = qobject_cast<const TKvTemplateQuery*>(d)) {
        auto cq = std::make_unique<CompiledQuery>();
        cq->def = q;
        cq->binding = index;
        cq->dataSet = std::make_unique<KvQueryDataSet>();
        cq->dataSet->setSQL(q->SQL());
        cq->dataSet->fetchOptions().mode = fmAll;
        scope.binding(index).dataSet = cq->dataSet.get();
        queries.push_back(std::move(cq));
      }
    }
  }

  int bindingOf(const QString& dataSetName) const { return dataSetName.isEmpty() ? -1 : scope.findBinding(dataSetName); }

  KvDataSet* dataSetOf(const TKvDataBand* band) {
    const int b = bindingOf(band->DataSet());
    return b < 0 ? nullptr : scope.binding(b).dataSet.data();
  }

  CompiledQuery* queryOf(int binding) {
    for (auto& q : queries)
      if (q->binding == binding) return q.get();
    return nullptr;
  }

  // ---- compiling --------------------------------------------------------

  QList<int> preferredFor(const TKvReportBand* band, const TKvReportPage* p) {
    // Lists the bindings from the nearest to the farthest: the band's own data band, the data
    // bands around it, then the top-level data bands of the page. For a text in detail D of master
    // M on a page that also has N, the order is D, M, N. parentOf must already be filled for the
    // page.
    QList<int> order;
    for (const TKvReportBand* b = band; b;) {
      if (auto* d = qobject_cast<const TKvDataBand*>(b)) {
        const int i = bindingOf(d->DataSet());
        if (i >= 0 && !order.contains(i)) order << i;
      }
      b = parentOf.value(b, nullptr);
    }
    for (QObject* o : p->Bands()->Items())
      if (auto* d = qobject_cast<TKvDataBand*>(o)) {
        const int i = bindingOf(d->DataSet());
        if (i >= 0 && !order.contains(i)) order << i;
      }
    return order;
  }

  void mapBands(const TKvDataBand* data) {
    for (QObject* o : data->Bands()->Items()) {
      // Top-level data bands get no entry in parentOf, which is how wireAggregates tells a nested
      // data band from a top-level one.
      auto* b = static_cast<TKvReportBand*>(o);
      parentOf.insert(b, data);
      if (auto* d = qobject_cast<TKvDataBand*>(b)) mapBands(d);
    }
  }

  void compileBand(const TKvReportBand* band, const TKvReportPage* p) {
    // A data band of an unbound data set prints nothing: nothing to compile.
    if (auto* d = qobject_cast<const TKvDataBand*>(band); d && !dataSetOf(d)) return;
    CompiledBand cb;
    cb.band = band;
    cb.pageName = p->Name();
    cb.preferred = preferredFor(band, p);
    // A header with a blank condition keeps a null expression. runData then gives it an empty key
    // on every row, so it does not start a new group by itself.
    if (auto* g = qobject_cast<const TKvGroupHeader*>(band))
      if (!g->Condition().trimmed().isEmpty())
        cb.condition = scope.compile(g->Condition(), g->Name(), p->Name(), band, cb.preferred);
    for (QObject* o : band->Objects()->Items()) {
      auto* t = qobject_cast<TKvReportText*>(o);
      if (!t) continue;
      CompiledText ct;
      ct.object = t;
      ct.font = fontOf(t->Font());
      QList<std::pair<bool, QString>> pieces;
      // The splitter knows only the text, so the object and page names are added to its error
      // here.
      try {
        pieces = splitText(t->Text());
      } catch (const EKvError& e) {
        throw EKvError(QStringLiteral("Błąd w tekście obiektu [%1] na stronie [%2]: %3").arg(t->Name(), p->Name(), e.message()));
      }
      for (const auto& [isExpr, text] : pieces) {
        TextPart part;
        if (isExpr) {
          part.expr = scope.compile(text, t->Name(), p->Name(), band, cb.preferred);
          // One expression is enough to make the whole text wait: if any part reads the page count
          // or a total, the flag holds for all parts together.
          ct.reads.unite(part.expr->reads);
          ct.deferred = ct.deferred || part.expr->usesTotalPages;
          for (int slot : part.expr->reads)
            ct.readsAggregates = ct.readsAggregates || scope.slotKind(slot) == KvReportScope::SlotKind::Aggregate;
        } else {
          part.literal = text;
        }
        ct.parts << part;
      }
      cb.texts.insert(t, ct);
    }
    bands.insert(band, cb);
    // Runs after the band itself, so aggregates of the outer band are compiled before those of its
    // children. An unbound data band has already returned above, and its children are left out
    // with it.
    if (auto* d = qobject_cast<const TKvDataBand*>(band))
      for (QObject* o : d->Bands()->Items()) compileBand(static_cast<TKvReportBand*>(o), p);
  }

  const TKvDataBand* findDataBand(const QString& name) const {
    // Searches compiled bands alone, so a data band whose data set is unbound is not found and an
    // aggregate that names it ends in an error.
    for (auto it = bands.begin(); it != bands.end(); ++it)
      if (auto* d = qobject_cast<const TKvDataBand*>(it.key()))
        if (d->Name().compare(name, Qt::CaseInsensitive) == 0) return d;
    return nullptr;
  }

  const TKvDataBand* firstMaster(const TKvReportBand* band) const {
    // Finds the page that directly holds the band and takes that page's first data band. It is the
    // fallback for bands outside any data band, such as a page footer or a summary.
    for (const TKvReportPage* p : report.ReportPages()) {
      if (!p->Bands()->Items().contains(const_cast<TKvReportBand*>(band))) continue;
      for (QObject* o : p->Bands()->Items())
        if (auto* d = qobject_cast<TKvDataBand*>(o)) return d;
    }
    return nullptr;
  }

  void wireAggregates() {
    auto& aggs = scope.aggregates();
    // Sized from the aggregates the scope has now, so this must run after everything is compiled;
    // an aggregate added later would have no wiring.
    wiring.resize(aggs.size());
    for (size_t i = 0; i < aggs.size(); ++i) {
      KvReportScope::Aggregate& a = aggs[i];
      Wiring& w = wiring[i];
      const TKvReportBand* owner = a.owner;
      const TKvDataBand* parent = owner ? parentOf.value(owner, nullptr) : nullptr;
      // The counted band is chosen in a fixed order: the band named in the function, the owner if
      // it is a data band, the data band around the owner, then the page's first data band. An
      // aggregate without an owner and without a name counts nothing.
      if (!a.bandName.isEmpty()) {
        w.counted = findDataBand(a.bandName);
        if (!w.counted) throw EKvError(QStringLiteral("Nie znaleziono pasma danych [%1] funkcji %2").arg(a.bandName, a.function));
      } else if (auto* d = qobject_cast<const TKvDataBand*>(owner)) {
        w.counted = d;
      } else if (parent) {
        w.counted = parent;
      } else if (owner) {
        w.counted = firstMaster(owner);
      }
      if (qobject_cast<const TKvGroupFooter*>(owner) && parent) {
        // Footers and headers pair up by index, so the second footer's totals restart with the
        // second header's group. A footer with no header at its index is never reset after the
        // start.
        const int k = parent->GroupFooters().indexOf(const_cast<TKvGroupFooter*>(qobject_cast<const TKvGroupFooter*>(owner)));
        const auto headers = parent->GroupHeaders();
        if (k >= 0 && k < headers.size()) {
          w.reset = Wiring::GroupStart;
          w.resetBand = headers[k];
        }
      } else if (qobject_cast<const TKvGroupHeader*>(owner)) {
        w.reset = Wiring::GroupStart;
        w.resetBand = owner;
      } else if (qobject_cast<const TKvPageFooter*>(owner) || qobject_cast<const TKvPageHeader*>(owner)) {
        // Totals in page headers and footers cover one page; printBand saves and restores exactly
        // these when a row moves to the next page.
        w.reset = Wiring::PageStart;
      } else if (parent && (qobject_cast<const TKvDataFooter*>(owner) || qobject_cast<const TKvDataHeader*>(owner))) {
        // Data headers and footers total one run of their data band, so for a detail band they
        // start again under each master row.
        w.reset = Wiring::RunStart;
        w.resetBand = parent;
      } else if (auto* d = qobject_cast<const TKvDataBand*>(owner); d && parentOf.contains(d)) {
        // This applies to nested data bands only. A top-level data band keeps its running totals,
        // even if its data were walked again.
        w.reset = Wiring::RunStart;
        w.resetBand = d;
      }
      a.reset();
    }
  }

  void resetAggregates(int kind, const TKvReportBand* band) {
    // For PageStart the band is ignored, because a new page restarts all totals of that kind at
    // once.
    auto& aggs = scope.aggregates();
    for (size_t i = 0; i < aggs.size(); ++i)
      if (wiring[i].reset == kind && (kind == Wiring::PageStart || wiring[i].resetBand == band)) aggs[i].reset();
  }

  // A page total as it was before a row that may move to the next page.
  struct SavedTotal {
    size_t index;
    int count;
    KvExprValue total, min, max;
  };

  // The arguments read for one row, by their text.
  using RowValues = std::vector<std::pair<const QString*, KvExprValue>>;

  void accumulate(const TKvReportBand* band) {
    // Totals of one argument (the footers' sums of an amount) read it once.
    RowValues values;
    for (size_t i = 0; i < wiring.size(); ++i)
      if (wiring[i].counted == band) accumulateOne(i, &values);
  }

  void accumulateOne(size_t i, RowValues* values = nullptr) {
    KvReportScope::Aggregate& a = scope.aggregates()[i];
    // An aggregate without an argument adds 1 for each row, so it simply counts rows.
    if (!a.argument) {
      a.add(KvExprValue::integer(1));
      return;
    }
    const KvExprValue* known = nullptr;
    if (values)
      for (const auto& [text, value] : *values)
        if (*text == a.argumentText) known = &value;
    // The value is copied before the list may grow, since growing would leave the pointer known
    // dangling.
    KvExprValue v = known ? *known : kvExprFromVariant(evaluateFor(a.objectName, *a.argument));
    if (values && !known) values->push_back({&a.argumentText, v});
    try {
      a.add(v);
    } catch (const EKvError& x) {
      throw EKvError(QStringLiteral("[%1] na stronie %2: %3").arg(a.objectName).arg(scope.page).arg(x.message()));
    }
  }

  void compileAll() {
    // The order matters from here to the end: variables, then queries, then bands, and the wiring
    // last.
    scope.compileVariables();
    // Queries open here, in order, so that their fields are known to the
    // expressions compiled after them (a later query may read an earlier one).
    for (auto& q : queries) {
      for (TCollectionItem* i : q->def->Params()->ItemList()) {
        auto* p = static_cast<TKvQueryParam*>(i);
        // An empty parameter expression is compiled as NULL, so the parameter is still set, to
        // null, each time the query opens. No owner band or preferred data sets exist for it.
        q->params.append({p, scope.compile(p->Expression().isEmpty() ? QStringLiteral("NULL") : p->Expression(),
                                           q->def->Name(), QString(), nullptr, {})});
      }
      openQuery(*q);
    }
    for (const TKvReportPage* p : report.ReportPages()) {
      // The whole page is mapped before any of its bands is compiled, because preferredFor follows
      // parentOf outwards.
      for (QObject* o : p->Bands()->Items())
        if (auto* d = qobject_cast<TKvDataBand*>(o)) mapBands(d);
      for (QObject* o : p->Bands()->Items()) compileBand(static_cast<TKvReportBand*>(o), p);
    }
    wireAggregates();
  }

  // ---- queries ----------------------------------------------------------

  void openQuery(CompiledQuery& q) {
    KvQueryDataSet& ds = *q.dataSet;
    try {
      // The connection is a guarded pointer, so one destroyed since it was set is reported here
      // like one never given.
      if (!connection) throw EKvError(QStringLiteral("brak połączenia z bazą danych"));
      // Closed first because a query with parameters is opened again for every run of its data
      // band, with values taken from the rows current at that moment.
      ds.close();
      ds.setConnection(connection.data());
      for (const auto& [param, expr] : q.params) {
        const QVariant v = scope.evaluate(*expr);
        KvParam& target = ds.paramByName(param->Name());
        // Null is passed on before the typed conversions, which would otherwise turn it into 0,
        // false or an empty text.
        if (kvIsNull(v)) {
          target.setValue(kvNull());
          continue;
        }
        switch (param->DataType()) {
          case ptInteger: target.setAsInteger(v.toInt()); break;
          case ptFloat: target.setAsFloat(v.toDouble()); break;
          case ptCurrency: target.setAsFloat(v.toDouble()); break;
          // A value that doesn't convert to a date directly is read as a date and time, and its
          // time part is dropped.
          case ptDate: target.setAsDate(v.toDate().isValid() ? v.toDate() : v.toDateTime().date()); break;
          case ptDateTime: target.setAsDateTime(v.toDateTime()); break;
          case ptBoolean: target.setAsBoolean(v.toBool()); break;
          case ptString: target.setAsString(kvReportValueText(v)); break;
        }
      }
      ds.open();
    } catch (const EKvError& e) {
      throw EKvError(QStringLiteral("Zapytanie [%1]: %2").arg(q.def->Name(), e.message()));
    }
  }

  // ---- bands --------------------------------------------------------------

  // An error while printing names the object and the page it printed on.
  QVariant evaluateFor(const QString& object, const KvReportExpr& e, const QHash<int, QVariant>* snapshot = nullptr) {
    try {
      return scope.evaluate(e, snapshot);
    } catch (const EKvError& x) {
      throw EKvError(QStringLiteral("[%1] na stronie %2: %3").arg(object).arg(scope.page).arg(x.message()));
    }
  }

  QString textOf(const CompiledText& ct, QVariant* raw, const QHash<int, QVariant>* snapshot) {
    // With a snapshot, the slots stored in it are read from there and not from the current row,
    // which may have moved on long ago.
    QString text;
    int exprs = 0;
    for (const TextPart& part : ct.parts) {
      if (!part.expr) {
        text += part.literal;
        continue;
      }
      ++exprs;
      const QVariant v = evaluateFor(ct.object->Name(), *part.expr, snapshot);
      if (raw) *raw = v;
      text += formatValue(v, ct.object);
    }
    // raw keeps a typed value only when the text is one expression and nothing else. "[Amount]"
    // keeps the number, while "Total: [Amount]" leaves an invalid value and has just its text.
    if (raw && (exprs != 1 || ct.parts.size() != 1)) *raw = QVariant();
    return text;
  }

  void layoutText(KvPrimitive& item, const CompiledText& ct, bool stretch) {
    const TKvReportText* t = ct.object;
    // The floor of 0.1 keeps the layout width positive for a box narrower than its two gaps.
    const double inner = std::max(0.1, t->Width() - 2 * KvReportTextLayout::GapX);
    const KvTextLayoutResult l = KvReportTextLayout::layout(item.text, ct.font, inner, t->WordWrap());
    item.lines = l.lines;
    item.lineHeight = l.lineHeight;
    item.ascent = l.ascent;
    const double needed = l.height() + 2 * KvReportTextLayout::GapY;
    if (stretch && needed > item.box.height()) {
      item.box.setHeight(needed);
    } else {
      // Lines that don't fit are dropped, but one is kept even in a box that is too low. The small
      // addition absorbs rounding: a quotient of 2.9999999 still counts as 3 lines.
      const int fit = std::max(1, int((item.box.height() - 2 * KvReportTextLayout::GapY) / l.lineHeight + 1e-6));
      while (item.lines.size() > fit) item.lines.removeLast();
    }
  }

  void event(const QString& procedure, QObject* sender) {
    if (!procedure.isEmpty() && hooks.scriptEvent) hooks.scriptEvent(procedure, sender);
  }

  // Script events run once per printed band, never while a band is measured.
  void beforePrint(const TKvReportBand* band) {
    // The band comes first, then its objects, and build runs afterwards. A script may thus still
    // change positions, colours or frames, while the text expressions and the font were fixed when
    // the band was compiled.
    event(band->OnBeforePrint(), const_cast<TKvReportBand*>(band));
    for (QObject* o : band->Objects()->Items()) event(static_cast<TKvReportView*>(o)->OnBeforePrint(), o);
  }

  void afterPrint(const TKvReportBand* band) {
    // The mirror of beforePrint: objects first and the band last, once the content has its place
    // on the page.
    for (QObject* o : band->Objects()->Items()) event(static_cast<TKvReportView*>(o)->OnAfterPrint(), o);
    event(band->OnAfterPrint(), const_cast<TKvReportBand*>(band));
  }

  // The current page's primitives.
  QList<KvPrimitive>& pageItems() { return out->pages.last().items; }

  BandContent build(const TKvReportBand* band, KvBandKind kind, int row, QList<KvPrimitive>& target) {
    // The band must have been compiled; a missing entry would be dereferenced here.
    const CompiledBand& cb = *bands.constFind(band);
    BandContent c;
    // The design height is the minimum. Objects reaching further down raise it only when the band
    // itself may stretch; a stretched text alone does not.
    c.height = band->Height();
    c.items = &target;
    c.first = target.size();
    const int instance = instances.value(band, 0);
    const QList<QObject*>& objects = band->Objects()->Items();
    target.reserve(target.size() + objects.size());
    for (QObject* o : objects) {
      auto* view = static_cast<TKvReportView*>(o);
      // Kinds that aren't drawn are skipped before a primitive is added, so c.texts stays parallel
      // to the primitives.
      if (!qobject_cast<TKvReportText*>(view) && !qobject_cast<TKvReportLine*>(view) &&
          !qobject_cast<TKvReportRect*>(view) && !qobject_cast<TKvReportPicture*>(view))
        continue;
      KvPrimitive& item = target.emplaceBack(blank);  // made in place: a primitive is large
      item.band = kind;
      item.bandName = band->Name();
      item.bandInstance = instance;
      item.dataRow = row;
      item.objectName = view->Name();
      item.box = QRectF(view->Left(), view->Top(), view->Width(), view->Height());
      const CompiledText* textOfItem = nullptr;
      if (auto* t = qobject_cast<TKvReportText*>(view)) {
        const CompiledText& ct = *cb.texts.constFind(t);
        item.kind = KvPrimitive::Text;
        // Evaluated against the current row and totals, so printBand must have counted the row
        // before. The typed value is stored beside the text.
        item.text = textOf(ct, &item.value, nullptr);
        item.font = ct.font;
        item.color = colorOf(t->Font()->Color());
        item.hAlign = t->HAlign();
        item.vAlign = t->VAlign();
        item.formatKind = t->DisplayFormatKind();
        item.formatMask = t->DisplayFormat();
        item.frame = t->Frame();
        item.frameColor = colorOf(t->FrameColor());
        item.frameWidth = t->FrameWidth();
        item.fill = colorOf(t->FillColor());
        // Goes after the font, text and box are set, since it measures them; it may enlarge the
        // box, which the band height below then takes into account.
        layoutText(item, ct, t->Stretch());
        textOfItem = &ct;
      } else if (auto* l = qobject_cast<TKvReportLine*>(view)) {
        item.kind = KvPrimitive::Line;
        item.lineColor = colorOf(l->Color());
        item.lineWidth = l->LineWidth();
      } else if (auto* r = qobject_cast<TKvReportRect*>(view)) {
        item.kind = KvPrimitive::Rect;
        item.lineColor = colorOf(r->Color());
        item.fill = colorOf(r->FillColor());
        item.lineWidth = r->LineWidth();
      } else if (auto* p = qobject_cast<TKvReportPicture*>(view)) {
        item.kind = KvPrimitive::Picture;
        item.picture = pictureOf(p, cb);
        item.keepAspect = p->KeepAspect();
        item.center = p->Center();
        item.stretch = p->Stretch();
      }
      if (band->Stretch()) c.height = std::max(c.height, item.box.bottom());
      c.texts.append(textOfItem);
    }
    return c;
  }

  // Takes back a band built on the page that did not fit there.
  static void drop(BandContent& c) { c.items->remove(c.first, c.items->size() - c.first); }

  QByteArray pictureOf(const TKvReportPicture* p, const CompiledBand& cb) {
    const QString field = p->DataField().trimmed();
    if (field.isEmpty()) return p->Picture();
    QString dsName, fieldName = field;
    const int dot = field.indexOf(QLatin1Char('.'));
    // The part before the first dot names the data set, so Staff."Photo" means field Photo of
    // Staff. Without a dot the preferred data sets are searched in turn.
    if (dot > 0) {
      dsName = field.left(dot);
      fieldName = field.mid(dot + 1);
      fieldName.remove(QLatin1Char('"'));
    }
    QList<int> order = cb.preferred;
    // A named data set is the only one searched. If the scope doesn't know it, the index is -1 and
    // the picture stays empty.
    if (!dsName.isEmpty()) order = {scope.findBinding(dsName)};
    for (int b : order) {
      if (b < 0) continue;
      KvDataSet* ds = scope.binding(b).dataSet;
      if (!ds || !ds->active() || ds->isEmpty()) continue;
      // The first active, non-empty data set that has the field decides, even when its value is
      // null; the search doesn't go on to the next one.
      if (KvField* f = ds->findField(fieldName)) return f->isNull() ? QByteArray() : f->asBytes();
    }
    return QByteArray();
  }

  // Places content built on the current page at y.
  void place(BandContent& c, const TKvReportBand* band) {
    QList<KvPrimitive>& items = *c.items;
    const double left = page->LeftMargin();
    for (qsizetype index = c.first; index < items.size(); ++index) {
      KvPrimitive& item = items[index];
      // Boxes were relative to the band's top and become page coordinates here, so cut has to run
      // before this and place may run only once per content.
      item.box.translate(left, y);
      const bool pageHeaderText = item.band == KvBandKind::PageHeader && item.kind == KvPrimitive::Text;
      const CompiledText* ct = c.texts[index - c.first];
      if (!ct) continue;
      const int d = ct->deferred ? int(deferred.size()) : -1;
      // The snapshot is taken now, while the row being printed is still current. The item index
      // stays valid because later bands are added behind this one.
      if (ct->deferred) deferred << Deferred{out->pageCount() - 1, int(index), ct, scope.snapshot(ct->reads)};
      // The totals are left out of this snapshot on purpose: finishPage reads them when the page
      // is full. d links the text to its page count entry, if it has one.
      if (pageHeaderText && ct->readsAggregates)
        pageEnd << PageEndText{int(index), ct, scope.snapshot(ct->reads, false), d};
    }
    y += c.height;
    instances[band] = instances.value(band, 0) + 1;
  }

  void cut(BandContent& c, double room) {
    c.height = room;
    QList<KvPrimitive>& items = *c.items;
    // Kept primitives are moved forward over dropped ones, and c.texts moves with them so that
    // both stay parallel.
    qsizetype kept = c.first;
    for (qsizetype k = c.first; k < items.size(); ++k) {
      KvPrimitive& item = items[k];
      // With room 50, an object from 60 to 80 is dropped and one from 40 to 70 is shortened to end
      // at 50. A shortened text also loses the lines that no longer fit, down to one.
      if (item.box.top() >= room) continue;
      if (item.box.bottom() > room) {
        item.box.setBottom(room);
        if (item.kind == KvPrimitive::Text && item.lineHeight > 0) {
          const int fit = std::max(1, int((item.box.height() - 2 * KvReportTextLayout::GapY) / item.lineHeight + 1e-6));
          while (item.lines.size() > fit) item.lines.removeLast();
        }
      }
      c.texts[kept - c.first] = c.texts[k - c.first];
      if (kept != k) items[kept] = std::move(item);
      ++kept;
    }
    items.remove(kept, items.size() - kept);
    c.texts.resize(kept - c.first);
  }

  // Prints a body band: a new page first when it asks for one or does not
  // fit; a band taller than an empty page is cut.
  // A data band's row counts in the totals of the page it prints on: when it
  // moves to the next page, the totals of the page it left are taken back.
  void printBand(const TKvReportBand* band, KvBandKind kind, int row, double keepWith = 0, bool counts = false) {
    if (!band) return;
    // Without content on the page there is nothing to break away from, so such a band doesn't
    // leave an empty page before it.
    if (band->StartNewPage() && pageHasBody) newPage();
    beforePrint(band);
    QVarLengthArray<SavedTotal, 8> pageTotals;
    if (counts) {
      auto& aggs = scope.aggregates();
      // Only totals that restart with the page are saved. The others keep the row whichever page
      // it lands on, so they must not be taken back or counted twice.
      for (size_t i = 0; i < aggs.size(); ++i)
        if (wiring[i].counted == band && wiring[i].reset == Wiring::PageStart)
          pageTotals.append({i, aggs[i].count, aggs[i].total, aggs[i].min, aggs[i].max});
      // Counted before build, so that running totals printed in the row already include it.
      accumulate(band);
    }
    BandContent c = build(band, kind, row, pageItems());
    // keepWith is room needed by the bands that must follow. At y 700 with footerTop 740, a header
    // of 20 followed by 30 goes to the next page, since 750 is too far down.
    if (y + c.height + keepWith > footerTop + 1e-6 && pageHasBody) {
      drop(c);
      // If the page total was 100 and this row added 30, it goes back to 100 for the footer of the
      // page being left. newPage then resets it, and counting the row again gives 30 on the new
      // page.
      for (SavedTotal& saved : pageTotals) {
        KvReportScope::Aggregate& a = scope.aggregates()[saved.index];
        a.count = saved.count;
        a.total = std::move(saved.total);
        a.min = std::move(saved.min);
        a.max = std::move(saved.max);
      }
      newPage();
      if (counts)
        for (const SavedTotal& saved : pageTotals) accumulateOne(saved.index);
      // Built anew, not moved: c pointed into the old page's list, and the page number and page
      // totals have changed since.
      c = build(band, kind, row, pageItems());
    }
    // Reached with too much height when the page has no body content yet, or when even the new
    // page is too small. Moving on again would not help, so the content is cut to the room left.
    if (y + c.height > footerTop + 1e-6) cut(c, std::max(0.0, footerTop - y));
    place(c, band);
    pageHasBody = true;
    afterPrint(band);
  }

  double heightOf(const TKvReportBand* band, KvBandKind kind, int row) {
    if (!band) return 0;
    // Uses the current row but places nothing and leaves y, the counters and the totals as they
    // are.
    const double h = build(band, kind, row, scratch).height;
    scratch.clear();
    return h;
  }

  // ---- pages ----------------------------------------------------------------

  void reportProgress() {
    // The exception unwinds from any depth to prepare(). On the way runData's guards put the data
    // sets back where they were.
    if (hooks.progress && !hooks.progress(out->pageCount(), rowsPrinted)) throw Cancelled{};
  }

  template <class T>
  const T* bandOf(const TKvReportPage* p) const {
    for (QObject* o : p->Bands()->Items())
      if (auto* b = qobject_cast<T*>(o)) return b;
    return nullptr;
  }

  void finishPage() {
    // Makes a second call harmless, which newPage relies on when the last template page has
    // already been finished.
    if (!pageOpen) return;
    // Runs before the footer and before the totals are reset, so the header shows the totals of
    // the rows on this page.
    for (const PageEndText& p : pageEnd) {
      KvPrimitive& item = out->pages.last().items[p.item];
      item.text = textOf(*p.text, &item.value, &p.snapshot);
      const double h = item.box.height();
      // Stretching is off because the bands below the header are already placed; lines that don't
      // fit are dropped.
      layoutText(item, *p.text, false);
      item.box.setHeight(h);
      if (p.deferred >= 0) {
        // Filled in again at the end: the header's values with the page's totals.
        QHash<int, QVariant> values = p.snapshot;
        // The totals are stored now, because the next page start resets them long before the page
        // count is known.
        for (int slot : p.text->reads)
          if (scope.slotKind(slot) == KvReportScope::SlotKind::Aggregate) values.insert(slot, scope.slotValue(slot));
        deferred[p.deferred].snapshot = values;
      }
    }
    pageEnd.clear();
    if (const auto* footer = bandOf<TKvPageFooter>(page)) {
      // The footer goes at the reserved position even when the body ended higher up.
      y = footerTop;
      beforePrint(footer);
      BandContent c = build(footer, KvBandKind::PageFooter, -1, pageItems());
      place(c, footer);
      afterPrint(footer);
    }
    pageOpen = false;
  }

  void newPage() {
    // The old page must be finished first: its footer goes into the last page of the output and
    // needs totals that are reset further down.
    finishPage();
    KvPreparedPage pg;
    pg.width = page->PageWidth();
    pg.height = page->PageHeight();
    // About as many primitives as the page before: the list grows once.
    if (!out->pages.isEmpty()) pg.items.reserve(out->pages.last().items.size() + 16);
    out->pages << pg;
    reportProgress();
    pageOpen = true;
    pageHasBody = false;
    // Page numbers count from 1 and run on through all pages of the template.
    scope.page = out->pageCount();
    resetAggregates(Wiring::PageStart, nullptr);
    y = page->TopMargin();
    const auto* footer = bandOf<TKvPageFooter>(page);
    // A page 297 high with a bottom margin of 10 and a footer of 12 leaves the body room down to
    // 275.
    footerTop = pg.height - page->BottomMargin() - (footer ? footer->Height() : 0);
    if (!titleDone) {
      // The title goes above the page header, and only on the first page printed for a template
      // page.
      titleDone = true;
      if (const auto* title = bandOf<TKvReportTitle>(page)) {
        beforePrint(title);
        BandContent c = build(title, KvBandKind::ReportTitle, -1, pageItems());
        if (y + c.height > footerTop) cut(c, std::max(0.0, footerTop - y));
        place(c, title);
        // A title with some height counts as content, so a band that doesn't fit below it moves to
        // the next page. The page header does not count, so a band too tall below a lone header is
        // cut.
        pageHasBody = c.height > 0;
        afterPrint(title);
      }
    }
    if (const auto* header = bandOf<TKvPageHeader>(page)) {
      beforePrint(header);
      BandContent c = build(header, KvBandKind::PageHeader, -1, pageItems());
      if (y + c.height > footerTop) cut(c, std::max(0.0, footerTop - y));
      place(c, header);
      afterPrint(header);
    }
    bodyTop = y;
  }

  // ---- data -----------------------------------------------------------------

  static QString groupKey(const QVariant& v) {
    // Values are compared as text. Null has a key of its own, so it doesn't fall into one group
    // with empty strings.
    return kvIsNull(v) || !v.isValid() ? QStringLiteral("\x01null") : kvReportValueText(v);
  }

  void runData(const TKvDataBand* band, bool nested) {
    const int b = bindingOf(band->DataSet());
    KvDataSet* ds = b < 0 ? nullptr : scope.binding(b).dataSet.data();
    if (!ds) return;  // an unbound data set prints nothing
    const KvReportDataBinding binding = bound.value(b);
    // A query with parameters is opened again for every run, since they may depend on the current
    // master row. One without parameters stays open and is reused.
    if (CompiledQuery* q = queryOf(b); q && (!q->params.isEmpty() || !ds->active())) openQuery(*q);
    if (binding.adapter && binding.adapter->master()) binding.adapter->refreshDetail();
    if (!ds->active() || ds->isEmpty()) return;

    TKvRangeBegin rb = band->RangeBegin();
    TKvRangeEnd re = band->RangeEnd();
    int count = band->RangeEndCount();
    // A range given with the binding replaces the band's own, but only if it differs from the full
    // range of first to last.
    if (binding.rangeBegin != rbFirst || binding.rangeEnd != reLast) {
      rb = binding.rangeBegin;
      re = binding.rangeEnd;
      count = binding.rangeEndCount;
    }
    ds->disableControls();
    // The walk moves the caller's data set, so the guard below returns to this row and enables the
    // controls again however the function ends. It swallows errors because a destructor must not
    // throw during unwinding.
    const KvBookmark mark = ds->getBookmark();
    struct Restore {
      KvDataSet* ds;
      KvBookmark mark;
      ~Restore() {
        try {
          if (ds->active() && ds->bookmarkValid(mark)) ds->gotoBookmark(mark);
        } catch (...) {
        }
        ds->enableControls();
      }
    } restore{ds, mark};

    // Any other starting range begins at the row that is current now.
    if (rb == rbFirst) ds->first();
    if (ds->eof()) return;
    resetAggregates(Wiring::RunStart, band);
    const KvBandKind kind = nested ? KvBandKind::DetailData : KvBandKind::MasterData;
    const QList<TKvGroupHeader*> headers = band->GroupHeaders();
    const QList<TKvGroupFooter*> footers = band->GroupFooters();
    QStringList keys;
    int printed = 0;
    const int savedLine = scope.line;
    // Printed with the first row current, so its texts can read that row.
    if (band->Header()) printBand(band->Header(), KvBandKind::DataHeader, ds->recNo());
    while (!ds->eof()) {
      if (re == reCount && printed >= count) break;
      if (re == reCurrent && printed >= 1) break;
      QStringList now;
      for (TKvGroupHeader* g : headers) {
        const CompiledBand& cb = bands[g];
        now << (cb.condition ? groupKey(evaluateFor(g->Name(), *cb.condition)) : QString());
      }
      // level is the outermost group that starts anew, and headers.size() means none does. With
      // groups by region and city, a new city gives 1 and a new region gives 0, which restarts the
      // city too, even if its name is the same.
      int level = headers.size();
      if (printed == 0) {
        level = 0;
      } else {
        for (int k = 0; k < headers.size(); ++k)
          if (now[k] != keys[k]) {
            level = k;
            break;
          }
      }
      scope.line = printed + 1;
      // The ended groups are closed before the new keys are taken and before their totals restart,
      // so their footers still show the full sums.
      if (printed > 0 && level < headers.size()) closeGroups(ds, footers, level, true);
      keys = now;
      if (level < headers.size()) {
        // A group header never ends a page without its first row.
        double keep = heightOf(band, kind, ds->recNo());
        // Adds up the headers that follow the outermost new one. With a row of 10, a region header
        // of 12 and a city header of 8, the region header prints with keep 18 and the city header
        // with keep 10.
        for (int k = headers.size() - 1; k >= level; --k) {
          resetAggregates(Wiring::GroupStart, headers[k]);
          if (k > level) keep += heightOf(headers[k], KvBandKind::GroupHeader, ds->recNo());
        }
        for (int k = level; k < headers.size(); ++k) {
          printBand(headers[k], KvBandKind::GroupHeader, ds->recNo(), keep);
          if (k + 1 < headers.size()) keep -= heightOf(headers[k + 1], KvBandKind::GroupHeader, ds->recNo());
        }
      }
      // The one call that counts: the row enters the totals here, after the new groups' totals
      // were reset.
      printBand(band, kind, ds->recNo(), 0, true);
      ++rowsPrinted;
      reportProgress();
      // The detail runs completely inside its master row, before the master moves on, so its query
      // parameters can read that row.
      if (const TKvDataBand* detail = band->Detail()) {
        runData(detail, true);
        scope.line = printed + 1;
      }
      ++printed;
      ds->next();
    }
    // Close every group in nesting order (innermost first), then the footer,
    // with the last row current.
    if (printed > 0) {
      // At the end of the data the last row is made current again. When a row limit stopped the
      // loop, the cursor already stands one row too far and goes back by one.
      if (ds->eof()) ds->last();
      else ds->prior();
      closeGroups(ds, footers, 0, false);
      if (band->Footer()) printBand(band->Footer(), KvBandKind::DataFooter, ds->recNo());
    }
    scope.line = savedLine;
  }

  // Group footers, innermost first, with the group's last row current.
  void closeGroups(KvDataSet* ds, const QList<TKvGroupFooter*>& footers, int level, bool stepBack) {
    // When called on a group change, the cursor is on the first row of the new group. It steps
    // back for the footers and forward again afterwards, so the caller's row is unchanged.
    if (stepBack) ds->prior();
    for (int k = int(footers.size()) - 1; k >= level; --k) printBand(footers[k], KvBandKind::GroupFooter, ds->recNo());
    if (stepBack) ds->next();
  }

  std::unique_ptr<KvPreparedReport> run() {
    compileAll();
    out = std::make_unique<KvPreparedReport>();
    out->title = report.Title();
    for (const TKvReportPage* p : report.ReportPages()) {
      page = p;
      titleDone = false;
      // Each template page begins on a fresh page and prints its header and footer even when its
      // bands have no rows.
      newPage();
      for (QObject* o : p->Bands()->Items())
        if (auto* d = qobject_cast<TKvDataBand*>(o)) runData(d, false);
      if (const auto* summary = bandOf<TKvReportSummary>(p)) printBand(summary, KvBandKind::Summary, -1);
      finishPage();
    }
    // Values that need the page count, from the values they had when printed.
    scope.totalPages = out->pageCount();
    for (const Deferred& d : deferred) {
      KvPrimitive& item = out->pages[d.page].items[d.item];
      const int savedPage = scope.page;
      scope.page = d.page + 1;
      item.text = textOf(*d.text, &item.value, &d.snapshot);
      scope.page = savedPage;
      const double h = item.box.height();
      layoutText(item, *d.text, false);
      item.box.setHeight(h);
    }
    // out is a member, so it has to be moved explicitly; the run gives up the report and can't be
    // used again.
    return std::move(out);
  }
};

}  // namespace

KvReportEngine::KvReportEngine(const TKvReportTemplate& report) : d(std::make_unique<Impl>(Impl{report, {}, {}, {}, {}})) {}
KvReportEngine::~KvReportEngine() = default;

void KvReportEngine::bindDataSet(const QString& name, KvDataSet* dataSet) {
  KvReportDataBinding b;
  // The rest of the binding keeps its defaults, so the band's own range applies and no adapter is
  // involved.
  b.dataSet = dataSet;
  bindDataSet(name, b);
}

void KvReportEngine::bindDataSet(const QString& name, const KvReportDataBinding& binding) {
  const QList<const TKvTemplateDataSet*> sources = sourcesOf(d->report);
  for (int i = 0; i < sources.size(); ++i) {
    const TKvTemplateDataSet* s = sources[i];
    // Either name matches, without regard to case, and the first match wins.
    if (s->Name().compare(name, Qt::CaseInsensitive) != 0 && s->UserName().compare(name, Qt::CaseInsensitive) != 0)
      continue;
    if (qobject_cast<const TKvTemplateQuery*>(s))
      throw EKvError(QStringLiteral("Źródło danych [%1] jest zapytaniem raportu").arg(name));
    // Binding the same source again replaces the earlier binding.
    d->bound.insert(i, binding);
    return;
  }
  throw EKvError(QStringLiteral("Szablon raportu nie zna źródła danych [%1]").arg(name));
}

// The connection is not owned; the guarded pointer becomes null if it is destroyed before the run.
void KvReportEngine::setConnection(KvConnection* connection) { d->connection = connection; }

void KvReportEngine::setVariable(const QString& name, const QVariant& value) {
  d->variables.append({name, value});
}

KvReportHooks& KvReportEngine::hooks() { return d->hooks; }

std::unique_ptr<KvPreparedReport> KvReportEngine::prepare() {
  // The dialogs come first because Run copies the settings and query texts when it is made. A
  // refused dialog gives a null result, and without the hook the dialogs are skipped.
  for (TKvDialogPage* page : d->report.DialogPages())
    if (d->hooks.runDialog && !d->hooks.runDialog(*page)) return nullptr;
  std::unique_ptr<KvPreparedReport> out;
  try {
    // The run ends with this block, so its queries are closed before endDocument is called.
    // Cancelling gives null, while other errors go on to the caller.
    Run run(d->report, d->hooks, d->connection, d->bound, d->variables);
    out = run.run();
  } catch (const Cancelled&) {
    return nullptr;
  }
  if (d->hooks.endDocument) d->hooks.endDocument(*out);
  return out;
}
