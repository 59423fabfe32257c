/*
 * Keeps categories and variables in one flat ordered list, where position alone tells which
 * category a variable belongs to. Lookups go through a linear scan that returns the first match,
 * and both ways of setting a value use it to update an existing entry instead of adding a second
 * one.
 */
#include "platform/report/template/TKvReportVariables.h"

void TKvReportVariable::Assign(const QObject* source) {
  if (auto* v = qobject_cast<const TKvReportVariable*>(source)) {
    expression_ = v->expression_;
    name_ = v->name_;
    value_ = v->value_;
    return;
  }
  TCollectionItem::Assign(source);
}

TKvReportVariables::TKvReportVariables(QObject* owner)
    : TCollection(owner, &TKvReportVariable::staticMetaObject, FactoryOf<TKvReportVariable>()) {}

int TKvReportVariables::IndexOf(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (Variable(i)->Name().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

TKvReportVariable* TKvReportVariables::AddVariable(const QString& category, const QString& name,
                                                   const QVariant& value) {
  const int existing = IndexOf(name);
  if (existing >= 0) {
    Variable(existing)->SetValue(value);
    return Variable(existing);
  }
  // The leading blank is what marks a category, so "Custom" is looked up and created as " Custom".
  const QString cat = category.startsWith(QLatin1Char(' ')) ? category : QLatin1Char(' ') + category;
  int at = IndexOf(cat);
  if (at < 0) {
    auto* c = static_cast<TKvReportVariable*>(Add());
    c->SetName(cat);
    at = Count() - 1;
  }
  // The insert position is the next category or the end of the list. With " A", x, " B", y, a
  // variable added to " A" goes in at index 2, before " B".
  int end = at + 1;
  while (end < Count() && !Variable(end)->IsCategory()) ++end;
  auto* v = static_cast<TKvReportVariable*>(Insert(end));
  v->SetName(name);
  v->SetValue(value);
  return v;
}

void TKvReportVariables::SetValue(const QString& name, const QVariant& value) {
  const int i = IndexOf(name);
  TKvReportVariable* v = i >= 0 ? Variable(i) : static_cast<TKvReportVariable*>(Add());
  if (i < 0) v->SetName(name);
  v->SetValue(value);
}

QVariant TKvReportVariables::ValueOf(const QString& name) const {
  const int i = IndexOf(name);
  return i >= 0 ? Variable(i)->Value() : QVariant();
}
