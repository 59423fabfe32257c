/*
 * Holds lookup records and the list that finds them. A lookup names its source, result field and
 * keys as plain strings, which are not checked here. TKvLookups::FindByName returns an item from
 * memory or asks the shared loader, so the list covers only the lookups loaded or added so far.
 */
#pragma once
// A lookup: where a lookup field's displayed value comes from. Schema-wide,
// loaded by name on first use.

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvListenersCollectionItem.h"

#include <functional>

class TKvLookup : public TKvListenersCollectionItem {
  Q_OBJECT
  KV_PROP_D(int, Idx, "-1", "", "")
  KV_PROP_D(bool, LookupCache, "False", "", "")
  KV_PROP(QString, LookupSource, "TDatasetName", "")
  KV_PROP(QString, LookupResultField, "TFieldName", "")
  KV_PROP(QString, LookupKeyFields, "", "")
  KV_PROP(QString, KeyFields, "", "")
 public:
  Q_INVOKABLE TKvLookup() = default;
  int Idx() const { return idx_; }
  // The setters of this class store the value and nothing else: they do not compare, notify the
  // collection or touch modified_.
  void SetIdx(int value) { idx_ = value; }
  bool LookupCache() const { return lookupCache_; }
  void SetLookupCache(bool value) { lookupCache_ = value; }
  QString LookupSource() const { return lookupSource_; }
  void SetLookupSource(const QString& value) { lookupSource_ = value; }
  QString LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const QString& value) { lookupResultField_ = value; }
  QString LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const QString& value) { lookupKeyFields_ = value; }
  QString KeyFields() const { return keyFields_; }
  void SetKeyFields(const QString& value) { keyFields_ = value; }
  bool Modified() const { return modified_; }
  // Code that edits a lookup has to set this flag itself, since the other setters leave it alone.
  void SetModified(bool value) { modified_ = value; }

 private:
  bool modified_ = false;
  QString lookupSource_;
  QString lookupResultField_;
  QString lookupKeyFields_;
  QString keyFields_;
  bool lookupCache_ = false;
  int idx_ = -1;
};

class TKvLookups : public TKvCollection {
  Q_OBJECT
 public:
  explicit TKvLookups(QObject* owner = nullptr);
  // The unchecked cast relies on the list's factory creating only TKvLookup items.
  TKvLookup* Items(int index) const { return static_cast<TKvLookup*>(TCollection::Items(index)); }
  TKvLookup* Add() { return static_cast<TKvLookup*>(TCollection::Add()); }
  // The loaded lookup, else the one the loader reads by name; nullptr when none.
  TKvCollectionItem* FindByName(const QString& name) override;

  using Loader = std::function<TKvLookup*(TKvLookups& lookups, const QString& name)>;
  static void SetLoader(Loader loader);
};
