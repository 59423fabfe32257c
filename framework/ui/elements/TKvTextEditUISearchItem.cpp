/*
 * A search box that turns its text into an SQL-like condition and applies it to a provider, as a
 * named filter or as a locate. Typing or Enter starts a timer, whose timeout runs Filter;
 * SetProvider runs Filter at once if the data set is active. Filter remembers the text it last
 * applied, which keeps an unchanged text from starting the timer again.
 */
#include "framework/ui/elements/TKvTextEditUISearchItem.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>

namespace {

// Words at spaces; a double-quoted run stays one word (without its quotes).
QStringList splitWords(const QString& text) {
  // red "big car" gives the words red and big car. The flag any records that a quote was seen, so
  // "" still counts as an empty word; a quote left open runs to the end of the text.
  QStringList words;
  QString current;
  bool quoted = false, any = false;
  for (QChar c : text) {
    if (c == u'"') {
      quoted = !quoted;
      any = true;
      continue;
    }
    if (c == u' ' && !quoted) {
      if (any || !current.isEmpty()) words << current;
      current.clear();
      any = false;
      continue;
    }
    current += c;
  }
  if (any || !current.isEmpty()) words << current;
  return words;
}

// Doubles inner apostrophes so that the literal does not end early: O'Neil becomes 'O''Neil'.
QString quoted(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

}  // namespace

TKvTextEditUISearchItem::TKvTextEditUISearchItem(QWidget* owner, const QString& searchFields)
    : QLineEdit(owner), searchFields_(searchFields), timer_(new QTimer(this)) {
  setPlaceholderText(QStringLiteral("<Wyszukaj...>"));
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, [this] {
    // The timer repeats by default, so it is stopped first; each restart gives one run of Filter.
    timer_->stop();
    timer_->setInterval(0);
    // A filter or locate that fails says so; the next change tries again.
    KvEventBoundary::Run([this] { Filter(); });
  });
  connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (immediateFilter_ && t != lastFilterValue_) restartTimer();
  });
}

TKvTextEditUISearchItem::~TKvTextEditUISearchItem() = default;

TKvCustomProvider* TKvTextEditUISearchItem::Provider() const { return provider_.data(); }

// Starts the wait afresh, so a burst of typing leads to one search, kDelayMs after the last
// change.
void TKvTextEditUISearchItem::restartTimer() {
  timer_->stop();
  timer_->setInterval(0);
  timer_->setInterval(kDelayMs);
  timer_->start();
}

void TKvTextEditUISearchItem::keyPressEvent(QKeyEvent* e) {
  QLineEdit::keyPressEvent(e);
  // Enter searches again even when the text is unchanged.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && filterOnEnter_) restartTimer();
}

void TKvTextEditUISearchItem::SetProvider(TKvCustomProvider* provider) {
  provider_ = provider;
  if (!provider) return;
  KvDataSet* ds = provider->DataSet();
  // Not wrapped in KvEventBoundary, so an exception from Filter reaches the caller before the
  // tooltip is set.
  if (ds && ds->active()) Filter();
  QStringList labels;
  const QString fields = searchFields_.isEmpty() && provider->SchemaDataSet() ? provider->SchemaDataSet()->SearchFields()
                                                                               : searchFields_;
  for (QString f : fields.split(u';', Qt::SkipEmptyParts)) {
    f = f.trimmed();
    KvField* field = ds ? ds->findField(f) : nullptr;
    labels << (field ? field->displayLabel() : f);
  }
  setToolTip(labels.join(QStringLiteral("; ")));
}

// Each word must match in at least one field. For stFilter, word ab and fields F;G the condition
// is F LIKE '%ab%' OR G LIKE '%ab%'; other types use 'ab%', a match at the start. Further words
// are joined with AND, and a text without words gives an empty string.
QString TKvTextEditUISearchItem::BuildExpression(const QStringList& fields, const QString& text,
                                                 KvTypes::TKvSearchType type) {
  QStringList groups;
  for (const QString& word : splitWords(text)) {
    const QString literal = quoted(type == KvTypes::stFilter ? u'%' + word + u'%' : word + u'%');
    QStringList conditions;
    for (const QString& f : fields) conditions << QStringLiteral(" ( ") + f + QStringLiteral(" LIKE ") + literal + QStringLiteral(" ) ");
    groups << QStringLiteral(" ( ") + conditions.join(QStringLiteral(" OR ")) + QStringLiteral(" ) ");
  }
  return groups.join(QStringLiteral(" AND "));
}

QString TKvTextEditUISearchItem::SearchExpression() const {
  QString fields = searchFields_;
  TKvDataSet* def = provider_ ? provider_->SchemaDataSet() : nullptr;
  // The item's own fields win over those of the schema.
  if (fields.isEmpty() && def) fields = def->SearchFields();
  if (fields.isEmpty())
    throw EKvException(
        QStringLiteral("Niezdefiniowana właściowość SearchFields dla SearchItem [%1] lub obiektu biznesowego [%2]")
            .arg(objectName(), def ? def->Name() : (provider_ ? provider_->DataSetName() : QString())));
  QStringList names;
  for (QString f : fields.split(u';')) {
    while (f.startsWith(u' ')) f.remove(0, 1);
    if (!f.isEmpty()) names << f;
  }
  return BuildExpression(names, text(), searchType_);
}

void TKvTextEditUISearchItem::Filter() {
  TKvCustomProvider* p = provider_.data();
  if (!p) return;
  const QString expression = SearchExpression();
  // Counted once the expression is built, so missing search fields do not count but a failing
  // locate does.
  ++applied_;
  if (searchType_ == KvTypes::stFilter) {
    TKvDBProviderFilters* filters = p->Filters();
    TKvDBProviderFilter* f = filters->FindByName(QString::fromLatin1(kFilterName));
    // The filter is found again by name, so a new search replaces its text instead of adding
    // another; an empty text sets an empty filter.
    if (!f) {
      f = filters->Add();
      f->SetName(QString::fromLatin1(kFilterName));
    }
    f->SetFilter(expression);
  } else if (!expression.isEmpty()) {
    // Every BeginLocate gets its EndLocate, also when LocateEx throws.
    p->BeginLocate();
    try {
      p->LocateEx(expression, TFDDataSetLocateOptions());
    } catch (...) {
      p->EndLocate();
      throw;
    }
    p->EndLocate();
  }
  // Reached only on success, so a text that failed is not taken as applied.
  lastFilterValue_ = text();
}
