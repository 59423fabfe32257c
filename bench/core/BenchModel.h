/*
 * Declares a small model whose properties are visible to the metadata layer, so that the streamer
 * can be measured apart from the real definition classes. A dataset object holds a name, SQL lines
 * and a collection of field items. Each property is declared in two halves under one name: a
 * KV_PROP line for the metadata and a BENCH_FIELD line for the storage and accessors.
 * FillBenchDataSet then populates an existing dataset through those setters.
 */
#pragma once
// A dataset-like definition for the benchmark: a root with a collection of
// field-like items of 30 published properties each.

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "platform/base/meta/KvMeta.h"

#include <QtCore/QStringList>

namespace BenchEnums {
// Gives the namespace its own meta-object, which Q_ENUM_NS needs in order to register the
// enumerator names.
Q_NAMESPACE
enum TBenchAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TBenchAlignment)
}  // namespace BenchEnums

// BENCH_FIELD(int, Size, 0) yields Size(), SetSize() and a member Size_ that starts at 0. The
// expansion ends in a private section, so whatever follows the macro is private until another
// access label.
#define BENCH_FIELD(T, N, init)          \
 public:                                 \
  T N() const { return N##_; }           \
  void Set##N(const T& v) { N##_ = v; }  \
                                         \
 private:                                \
  T N##_ = init;

// The default text in a KV_PROP_D line and the initial value in the matching BENCH_FIELD line
// describe the same state, such as "True" and true for Visible. Change both together.
class TKvBenchField : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP(QString, Caption, "", "")
  KV_PROP(QString, DisplayFormat, "", "")
  KV_PROP(QString, EditMask, "", "")
  KV_PROP(QString, FieldName, "TFieldName", "")
  KV_PROP(QString, Origin, "", "")
  KV_PROP(QString, DataDictionaryEntry, "", "")
  KV_PROP(QString, LookupDataset, "TDatasetName", "")
  KV_PROP(QString, LookupKeyFields, "", "")
  KV_PROP(QString, LookupResultField, "", "")
  KV_PROP(QString, KeyFields, "", "")
  KV_PROP_D(int, Size, "0", "", "")
  KV_PROP_D(int, DisplayWidth, "0", "", "")
  KV_PROP_D(int, Precision, "0", "", "")
  KV_PROP_D(int, Tag, "0", "", "")
  KV_PROP(int, Index, "", "")
  KV_PROP_D(bool, Required, "False", "", "")
  KV_PROP_D(bool, ReadOnly, "False", "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
  KV_PROP(bool, InKey, "", "")
  KV_PROP(bool, InUpdate, "", "")
  KV_PROP(bool, InWhere, "", "")
  KV_PROP_D(bool, Calculated, "False", "", "")
  KV_PROP_D(bool, Lookup, "False", "", "")
  KV_PROP_D(BenchEnums::TBenchAlignment, Alignment, "taLeftJustify", "", "")
  KV_PROP(double, MinValue, "", "")
  KV_PROP(double, MaxValue, "", "")
  KV_PROP(QString, DefaultExpression, "", "")
  KV_PROP(QString, CustomConstraint, "", "")
  BENCH_FIELD(QString, Caption, {})
  BENCH_FIELD(QString, DisplayFormat, {})
  BENCH_FIELD(QString, EditMask, {})
  BENCH_FIELD(QString, FieldName, {})
  BENCH_FIELD(QString, Origin, {})
  BENCH_FIELD(QString, DataDictionaryEntry, {})
  BENCH_FIELD(QString, LookupDataset, {})
  BENCH_FIELD(QString, LookupKeyFields, {})
  BENCH_FIELD(QString, LookupResultField, {})
  BENCH_FIELD(QString, KeyFields, {})
  BENCH_FIELD(int, Size, 0)
  BENCH_FIELD(int, DisplayWidth, 0)
  BENCH_FIELD(int, Precision, 0)
  BENCH_FIELD(int, Tag, 0)
  BENCH_FIELD(int, Index, 0)
  BENCH_FIELD(bool, Required, false)
  BENCH_FIELD(bool, ReadOnly, false)
  BENCH_FIELD(bool, Visible, true)
  BENCH_FIELD(bool, InKey, false)
  BENCH_FIELD(bool, InUpdate, true)
  BENCH_FIELD(bool, InWhere, false)
  BENCH_FIELD(bool, Calculated, false)
  BENCH_FIELD(bool, Lookup, false)
  BENCH_FIELD(BenchEnums::TBenchAlignment, Alignment, BenchEnums::taLeftJustify)
  BENCH_FIELD(double, MinValue, 0)
  BENCH_FIELD(double, MaxValue, 0)
  BENCH_FIELD(QString, DefaultExpression, {})
  BENCH_FIELD(QString, CustomConstraint, {})
 public:
  // Q_INVOKABLE lets the constructor be called through the meta-object, without naming the class
  // at compile time.
  Q_INVOKABLE TKvBenchField() = default;
};

class TKvBenchDataSet : public TPersistent {
  Q_OBJECT
  KV_PROP(QString, Name, "", "")
  KV_PROP(QStringList, SQL, "TStrings", "")
  KV_PROP_RO(TKvCollection*, Fields, "TKvFields", "")
 public:
  // The collection is tied to its item type here, so a later Add() on it produces TKvBenchField
  // objects.
  explicit TKvBenchDataSet(QObject* owner = nullptr)
      : TPersistent(owner), fields_(TKvCollection::Create<TKvBenchField>(this)) {}
  // There is no setter: callers change the contents of the collection, while the pointer stays the
  // one made in the constructor.
  TKvCollection* Fields() const { return fields_; }
  BENCH_FIELD(QString, Name, {})
  BENCH_FIELD(QStringList, SQL, {})

 private:
  TKvCollection* fields_;
};

// Fills a dataset with n fields whose every property differs from its default.
void FillBenchDataSet(TKvBenchDataSet& ds, int n);
