/*
 * Keeps two layers of column attributes: a field's own members and, above them, those of a
 * dictionary entry found by name. TKvCustomField holds the members and the rules for reading and
 * writing them, TKvField adds the link to an entry as its listener, and TKvDDField is the entry at
 * the other end. A read of a shared attribute goes from the field to the schema, its data
 * dictionary and the entry list, and ends in the same getter on the entry found. The lists build
 * their items through a factory for one class, and TKvDDFields can also load a missing entry.
 */
#pragma once
// Field definitions: the attributes of one column of a data source, taken
// from a data-dictionary entry when the field names one, and the data
// dictionary itself.

#include "framework/core/KvIntf.h"
#include "framework/core/model/KvDefTypes.h"
#include "framework/core/model/TKvDataSetCollection.h"
#include "framework/core/model/TKvListenersCollectionItem.h"

#include <QtCore/QStringList>

#include <functional>

// Declared ahead because GetDictionaryField returns it before its definition below.
class TKvDDField;
class TKvDataSet;

// Own members keep their values under an entry and show again once the entry name is cleared. With
// displayWidth_ 12 and an entry whose width is 30, DisplayWidth() gives 30 and SetDisplayWidth(20)
// does nothing; after the name is cleared, DisplayWidth() gives 12 again.
class TKvCustomField : public TKvListenersCollectionItem {
  Q_OBJECT
  KV_PROP_D(KvDb::TAlignment, Alignment, "taLeftJustify", "", "")
  KV_PROP_D(KvDb::TAutoRefreshFlag, AutoGenerateValue, "arNone", "", "")
  KV_PROP(QString, Category, "", "")
  KV_PROP(int, Column, "", "")
  KV_PROP(QStringList, CustomAttributes, "TStrings", "")
  KV_PROP(QString, CustomConstraint, "", "")
  KV_PROP(QString, ConstraintErrorMessage, "", "")
  KV_PROP(KvDef::TFieldType, DataType, "", "")
  KV_PROP(int, DecimalPrecision, "", "")
  KV_PROP(int, DecimalScale, "", "")
  KV_PROP(QString, DefaultExpression, "", "")
  KV_PROP(QString, DisplayFormat, "", "")
  KV_PROP(QString, DisplayLabel, "", "")
  KV_PROP(int, DisplayWidth, "", "")
  KV_PROP(QString, EditFormat, "", "")
  KV_PROP(QString, EditMask, "", "")
  KV_PROP(QString, EditorPropertiesClassName, "", "")
  KV_PROP(QString, EditPropertiesXML, "", "")
  KV_PROP_D(KvDb::TFieldKind, FieldKind, "fkData", "", "")
  KV_PROP_D(bool, InFieldDefs, "True", "", "")
  KV_PROP(double, MinValue, "", "")
  KV_PROP(double, MaxValue, "", "")
  KV_PROP_D(KvDef::TFDDataOptions, Options, "[]", "", "")
  KV_PROP(QString, Origin, "", "")
  KV_PROP(KvDef::TProviderFlags, ProviderFlags, "", "")
  KV_PROP_D(bool, ReadOnly, "False", "", "")
  KV_PROP_D(bool, Required, "False", "", "")
  KV_PROP(QString, RegExpr, "", "")
  KV_PROP(int, Row, "", "")
  KV_PROP(int, Size, "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
  KV_PROP(QString, Lookup, "", "")

 public:
  // Q_INVOKABLE makes the constructor reachable through the meta-object, so an item can be created
  // from its class description alone.
  Q_INVOKABLE TKvCustomField();
  ~TKvCustomField() override;

  // The dictionary entry this field takes its attributes from: nullptr when
  // none is named or the dictionary has none of that name (looked up, and
  // loaded on a miss, each time); EKvException "nieprzypisane DataDictionary"
  // when an entry is named and the schema has no dictionary.
  TKvDDField* GetDictionaryField() const;
  // Costs a full lookup, with a possible database read, and raises as GetDictionaryField does when
  // the schema has no dictionary.
  bool HasDictionaryField() const { return GetDictionaryField() != nullptr; }

  // The stored name, whether or not an entry of that name exists.
  QString DataDictionaryEntry() const { return dataDictionaryEntry_; }
  // Virtual because TKvField must also move its listener registration; this version only stores
  // the name and marks the change.
  virtual void SetDataDictionaryEntry(const QString& value);
  bool Modified() const { return modified_; }
  // Sets the flag directly, without asking the schema and without notifying the collection, so it
  // can also clear the flag.
  void SetModified(bool value) { modified_ = value; }
  qintptr Tag() const { return tag_; }
  // Setting the tag marks nothing modified and notifies no one.
  void SetTag(qintptr value) { tag_ = value; }

  // Sets Modified under the modification rule, then notifies the collection.
  virtual void MarkModified();

  KvDb::TAlignment Alignment() const;
  void SetAlignment(KvDb::TAlignment value);
  KvDb::TAutoRefreshFlag AutoGenerateValue() const;
  void SetAutoGenerateValue(KvDb::TAutoRefreshFlag value);
  QString Category() const { return category_; }
  void SetCategory(const QString& value);
  // Column, Row, FieldKind, InFieldDefs and Lookup return the field's own value even under an
  // entry. Their setters are gated, so the value in place when the entry was named stays until the
  // name is cleared.
  int Column() const { return column_; }
  void SetColumn(int value);
  QStringList CustomAttributes() const;
  void SetCustomAttributes(const QStringList& value);
  QString CustomConstraint() const;
  void SetCustomConstraint(const QString& value);
  QString ConstraintErrorMessage() const;
  void SetConstraintErrorMessage(const QString& value);
  KvDef::TFieldType DataType() const;
  void SetDataType(KvDef::TFieldType value);
  int DecimalPrecision() const;
  void SetDecimalPrecision(int value);
  int DecimalScale() const;
  void SetDecimalScale(int value);
  QString DefaultExpression() const;
  void SetDefaultExpression(const QString& value);
  QString Description() const override;
  void SetDescription(const QString& value) override;
  QString DisplayFormat() const;
  void SetDisplayFormat(const QString& value);
  QString DisplayLabel() const;
  void SetDisplayLabel(const QString& value);
  int DisplayWidth() const;
  void SetDisplayWidth(int value);
  QString EditFormat() const;
  void SetEditFormat(const QString& value);
  QString EditMask() const;
  void SetEditMask(const QString& value);
  QString EditorPropertiesClassName() const;
  void SetEditorPropertiesClassName(const QString& value);
  QString EditPropertiesXML() const;
  void SetEditPropertiesXML(const QString& value);
  KvDb::TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(KvDb::TFieldKind value);
  bool InFieldDefs() const { return inFieldDefs_; }
  void SetInFieldDefs(bool value);
  double MinValue() const;
  void SetMinValue(double value);
  double MaxValue() const;
  void SetMaxValue(double value);
  KvDef::TFDDataOptions Options() const;
  void SetOptions(KvDef::TFDDataOptions value);
  QString Origin() const { return origin_; }
  void SetOrigin(const QString& value);
  KvDef::TProviderFlags ProviderFlags() const { return providerFlags_; }
  void SetProviderFlags(KvDef::TProviderFlags value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  // Stays with the field even under an entry, so of two fields that share one entry, one may be
  // required and the other not.
  bool Required() const { return required_; }
  void SetRequired(bool value);
  QString RegExpr() const;
  void SetRegExpr(const QString& value);
  int Row() const { return row_; }
  void SetRow(int value);
  int Size() const;
  void SetSize(int value);
  bool Visible() const;
  void SetVisible(bool value);
  QString Lookup() const { return lookup_; }
  void SetLookup(const QString& value);

  void Assign(const QObject* source) override;
  bool IsStored(const QMetaProperty& property) const override;

 protected:
  // Gated setters do nothing while an entry is named.
  template <class T>
  void setGated(T& field, const T& value) {
    // The test is on the name, not on a resolved entry, so a write is refused even when the name
    // finds nothing, and no lookup is needed. An equal value is dropped too, so it does not mark
    // the definition modified.
    if (!dataDictionaryEntry_.isEmpty() || field == value) return;
    // Stored before MarkModified, so whoever is notified already reads the new value.
    field = value;
    MarkModified();
  }
  template <class T>
  void setOwn(T& field, const T& value) {
    // Serves the attributes that stay with the field and the entry name itself; if that name were
    // gated, it could not be changed or cleared once set.
    if (field == value) return;
    field = value;
    MarkModified();
  }

 private:
  // Raised by MarkModified when the schema allows it; MarkModified never lowers it, so clearing it
  // takes SetModified(false).
  bool modified_ = false;
  // A name and not a pointer, so the entry may be loaded later or go away. While it is not empty,
  // the gated setters are closed.
  QString dataDictionaryEntry_;
  // The start values here and below are what a new field reports until it is set or an entry
  // supplies the value.
  KvDb::TAlignment alignment_ = KvDb::taLeftJustify;
  KvDb::TAutoRefreshFlag autoGenerateValue_ = KvDb::arNone;
  QString category_;
  int column_ = 0;
  QStringList customAttributes_;
  KvDef::TFieldType dataType_ = KvDef::ftUnknown;
  int decimalPrecision_ = 0;
  int decimalScale_ = 0;
  QString description_;
  QString displayFormat_;
  QString displayLabel_;
  int displayWidth_ = 0;
  QString editFormat_;
  QString editMask_;
  QString editorPropertiesClassName_;
  QString editPropertiesXML_;
  QString defaultExpression_;
  QString customConstraint_;
  QString constraintErrorMessage_;
  KvDb::TFieldKind fieldKind_ = KvDb::fkData;
  // Agrees with the "True" in the property's KV_PROP_D line; change both together.
  bool inFieldDefs_ = true;
  double minValue_ = 0;
  double maxValue_ = 0;
  bool readOnly_ = false;
  bool required_ = false;
  QString regExpr_;
  int row_ = 0;
  int size_ = 0;
  bool visible_ = true;
  KvDef::TFDDataOptions options_;
  KvDef::TProviderFlags providerFlags_;
  QString lookup_;
  QString origin_;
  qintptr tag_ = 0;
};

// A field of a dataset definition; listens to its dictionary entry.
class TKvField : public TKvCustomField, public IKvChangeListener {
  Q_OBJECT
  Q_INTERFACES(IKvChangeListener)
  KV_PROP(QString, DataDictionaryEntry, "", "")
 public:
  Q_INVOKABLE TKvField();
  ~TKvField() override;

  // The owning dataset definition (the collection's owner), or nullptr.
  TKvDataSet* DataSet() const;
  // The query field this definition is bound to (set by the data-access layer).
  QObject* Field() const { return field_; }
  // Only stores the pointer: the object is not owned, its end is not tracked here, and the
  // definition is not marked modified.
  void SetField(QObject* field) { field_ = field; }

  // Removes the old registration, stores the name, then adds the new one. The listener callbacks
  // below call the base setter instead, to change the name alone.
  void SetDataDictionaryEntry(const QString& value) override;
  QString GetDisplayName() const override;

  void Detach() override;
  void ItemDeleting(TKvCollectionItem* item) override;
  void ItemRenamed(TKvCollectionItem* item, const QString& oldName) override;
  void ItemDestroyed(TKvCollectionItem* item) override;

 private:
  QObject* field_ = nullptr;
};

// An entry of the data dictionary.
class TKvDDField : public TKvCustomField {
  Q_OBJECT
  KV_PROP_D(int, Idx, "-1", "", "")
  KV_PROP(QString, OriginTableName, "", "")
  KV_PROP(QString, OriginColumnName, "", "")
 public:
  Q_INVOKABLE TKvDDField();
  int Idx() const { return idx_; }
  // Like the two origin setters below, it stores the value outside the modification rule, so the
  // entry does not count as changed.
  void SetIdx(int value) { idx_ = value; }
  QString OriginTableName() const { return originTableName_; }
  void SetOriginTableName(const QString& value) { originTableName_ = value; }
  QString OriginColumnName() const { return originColumnName_; }
  void SetOriginColumnName(const QString& value) { originColumnName_ = value; }

 private:
  // Stays -1 until SetIdx is called, the same value the property line above gives.
  int idx_ = -1;
  QString originTableName_;
  QString originColumnName_;
};

// Shared base of the field lists. It passes true for marksOwner, so a change in a list owned by a
// dataset marks that dataset.
class TKvCustomFields : public TKvDataSetCollection {
  Q_OBJECT
 public:
  TKvCustomFields(QObject* owner, const QMetaObject* itemClass, ItemFactory factory);
  // Hides the base Items to return the item type. The cast is unchecked and relies on the factory
  // creating only TKvCustomField descendants.
  TKvCustomField* Items(int index) const { return static_cast<TKvCustomField*>(TCollection::Items(index)); }
};

// The fields of one dataset. FindByName is not overridden here, so a missing field is not asked
// from the entry loader.
class TKvFields : public TKvCustomFields {
  Q_OBJECT
 public:
  explicit TKvFields(QObject* owner = nullptr);
  TKvField* Items(int index) const { return static_cast<TKvField*>(TCollection::Items(index)); }
  TKvField* Add() { return static_cast<TKvField*>(TCollection::Add()); }
};

// Holds the entries loaded or added so far, not the whole dictionary: Count() and Items() cover
// only those, and a FindByName call can make the list grow.
class TKvDDFields : public TKvCustomFields {
  Q_OBJECT
 public:
  explicit TKvDDFields(QObject* owner = nullptr);
  TKvDDField* Items(int index) const { return static_cast<TKvDDField*>(TCollection::Items(index)); }
  TKvDDField* Add() { return static_cast<TKvDDField*>(TCollection::Add()); }

  // The loaded entry, else the one the loader reads by name (added, filled,
  // named as asked, inside the schema's loading bracket); nullptr when none.
  TKvCollectionItem* FindByName(const QString& name) override;

  // Reads a missing entry from the database and adds it; returns it or
  // nullptr. Installed by the persistence layer.
  using Loader = std::function<TKvDDField*(TKvDDFields& fields, const QString& name)>;
  // Replaces the loader for all dictionaries in the process. An empty function turns reading off,
  // and FindByName then returns only entries already in memory.
  static void SetLoader(Loader loader);
};

// The data dictionary: the schema-wide column definitions.
class TKvDataDictionary : public TPersistent, public IKvDataDictionary {
  Q_OBJECT
  Q_INTERFACES(IKvDataDictionary)
  KV_PROP_RO(TKvDDFields*, Fields, "", "")
 public:
  explicit TKvDataDictionary(QObject* owner = nullptr);
  ~TKvDataDictionary() override;
  TKvDDFields* Fields() const { return fields_; }
  bool IsStored(const QMetaProperty& property) const override;

 private:
  // Created in the constructor with the dictionary as its owner and not replaced afterwards.
  TKvDDFields* fields_;
};
