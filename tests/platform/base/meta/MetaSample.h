/*
 * Declares a base class and two descendants with properties of many kinds, from plain integers and
 * sets to a read-only child object. A KV_PROP line describes a property by name, and the class
 * supplies the matching accessors, such as Name() and SetName() for Name. Several fields start at
 * their declared default, so tests can see a value equal to it and then changed away from it.
 */
#pragma once
// Small classes declared with the metadata layer, shared by the tests here.

#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace MetaSampleEnums {
Q_NAMESPACE
enum TSampleAlign { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TSampleAlign)
enum TSampleValue { svColor = 1 << 0, svFont = 1 << 1, svTextColor = 1 << 2 };
// The values are single bits, so a union fits in one ordinal: svColor with svTextColor is 1 + 4 =
// 5.
Q_DECLARE_FLAGS(TSampleValues, TSampleValue)
Q_FLAG_NS(TSampleValues)
}  // namespace MetaSampleEnums
Q_DECLARE_OPERATORS_FOR_FLAGS(MetaSampleEnums::TSampleValues)

class TMetaSampleBase : public TPersistent {
  Q_OBJECT
  KV_PROP(QString, Name, "", "Nazwa obiektu")
  KV_PROP_D(int, Tag, "0", "", "")
 public:
  using TPersistent::TPersistent;
  QString Name() const { return name_; }
  void SetName(const QString& v) { name_ = v; }
  int Tag() const { return tag_; }
  void SetTag(int v) { tag_ = v; }

 private:
  QString name_;
  int tag_ = 0;
};

// Declares an inherited property again with another default.
class TMetaSampleRedeclared : public TMetaSampleBase {
  Q_OBJECT
  KV_PROP_D(int, Tag, "5", "", "Znacznik")
 public:
  using TMetaSampleBase::TMetaSampleBase;
};

class TMetaSample : public TMetaSampleBase {
  Q_OBJECT
  KV_PROP(bool, Active, "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
  KV_PROP_D(int, Width, "-1", "", "")
  KV_PROP(int, Count, "", "")
  KV_PROP_D(MetaSampleEnums::TSampleAlign, Alignment, "taLeftJustify", "", "Wyrównanie")
  KV_PROP_URL(Alignment, "https://example.invalid/align")
  KV_PROP_D(MetaSampleEnums::TSampleValues, AssignedValues, "[]", "", "")
  KV_PROP(QString, Dataset, "TDatasetName", "Źródło danych")
  KV_PROP(double, Ratio, "", "")
  KV_PROP(QVariant, Value, "", "")
  KV_PROP(QStringList, Lines, "", "")
  KV_PROP_D(int, Color, "clWindow", "TColor", "")
  KV_PROP(qint64, Big, "", "")
  KV_PROP_RO(TMetaSampleBase*, Child, "", "")
  KV_PROP(int, _Hidden, "", "")
  KV_PROP(int, A1, "", "")
 public:
  // The child gets this object as its parent, so Qt deletes it along with the sample.
  explicit TMetaSample(QObject* owner = nullptr) : TMetaSampleBase(owner), child_(new TMetaSampleBase(this)) {}
// SAMPLE_FIELD(int, Width, -1) expands to Width(), SetWidth() and a private Width_ starting at -1.
// Each use ends in a private section, so later public members need their own access label.
#define SAMPLE_FIELD(T, N, init) \
 public:                         \
  T N() const { return N##_; }   \
  void Set##N(const T& v) { N##_ = v; } \
 private:                        \
  T N##_ = init;
  SAMPLE_FIELD(bool, Active, false)
  SAMPLE_FIELD(bool, Visible, true)
  SAMPLE_FIELD(int, Width, -1)
  SAMPLE_FIELD(int, Count, 0)
  SAMPLE_FIELD(MetaSampleEnums::TSampleAlign, Alignment, MetaSampleEnums::taLeftJustify)
  SAMPLE_FIELD(MetaSampleEnums::TSampleValues, AssignedValues, {})
  SAMPLE_FIELD(QString, Dataset, {})
  SAMPLE_FIELD(double, Ratio, 0)
  SAMPLE_FIELD(QVariant, Value, {})
  SAMPLE_FIELD(QStringList, Lines, {})
  SAMPLE_FIELD(int, Color, 0)
  SAMPLE_FIELD(qint64, Big, 0)
  SAMPLE_FIELD(int, _Hidden, 0)
  SAMPLE_FIELD(int, A1, 0)
#undef SAMPLE_FIELD
 public:
  TMetaSampleBase* Child() const { return child_; }
  bool IsStored(const QMetaProperty& p) const override;
  // Read by IsStored for Width; public so that a test can switch it.
  bool storeWidth = true;

 private:
  TMetaSampleBase* child_;
};
