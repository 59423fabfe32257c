#pragma once
// A provider's named filters. The provider shows the rows that satisfy all of
// them together: each non-empty filter text in brackets, joined by " and "
// (compared without regard to case). Changing a filter's text makes the
// owning provider apply its filter again.

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvCollectionItem.h"

class TKvCustomProvider;
class TKvDBProviderFilters;

class TKvDBProviderFilter : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP(QString, Filter, "", "")

 public:
  Q_INVOKABLE TKvDBProviderFilter() = default;
  QString Filter() const { return m_filter; }
  // A different text is stored and the provider's RefreshFilter runs; the
  // collection must belong to a provider.
  void SetFilter(const QString& value);

 private:
  QString m_filter;
};

class TKvDBProviderFilters : public TKvCollection {
  Q_OBJECT

 public:
  TKvDBProviderFilters(QObject* owner, TKvCustomProvider* provider);
  TKvCustomProvider* Provider() const { return m_provider; }
  // A new unnamed filter (the caller names it).
  TKvDBProviderFilter* Add() { return static_cast<TKvDBProviderFilter*>(TCollection::Add()); }
  TKvDBProviderFilter* Items(int index) const { return static_cast<TKvDBProviderFilter*>(TCollection::Items(index)); }
  // nullptr when no filter has that name (compared without regard to case).
  TKvDBProviderFilter* FindByName(const QString& name) override {
    return static_cast<TKvDBProviderFilter*>(TKvCollection::FindByName(name));
  }
  // "(a = 1) and (b = 2)": the non-empty filters in order; empty when none.
  QString GetFilterExpression() const;

 protected:
  // Items stay unnamed until the caller names them.
  void SetItemName(TCollectionItem*) override {}

 private:
  TKvCustomProvider* m_provider;
};
