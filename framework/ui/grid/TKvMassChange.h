#pragma once
// What the mass-change dialog gathered: one item per field row with the
// field, the row's three controls and the value the user set. The page
// script that applies the change walks the collection and reads the
// published properties. An item owns its check box, editor and clear button.

#include "platform/base/meta/TCollection.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

class QPushButton;
class TcxCheckBox;
class TcxCustomEdit;
class TKvCustomField;

class TKvMassChange : public TCollectionItem {
  Q_OBJECT
  Q_MOC_INCLUDE("framework/core/model/TKvField.h")
  Q_MOC_INCLUDE("platform/widgets/editors/KvOtherEdits.h")
  Q_MOC_INCLUDE("platform/widgets/editors/TcxCustomEdit.h")
  Q_PROPERTY(TKvCustomField* Field READ Field)
  Q_PROPERTY(TcxCustomEdit* Edit READ Edit)
  Q_PROPERTY(TcxCheckBox* CheckBox READ CheckBox)
  Q_PROPERTY(bool ReadOnly READ ReadOnly)
  Q_PROPERTY(bool Changed READ Changed)
  Q_PROPERTY(QVariant Value READ Value WRITE SetValue)

 public:
  Q_INVOKABLE TKvMassChange();
  ~TKvMassChange() override;

  TKvCustomField* Field() const;
  TcxCustomEdit* Edit() const;
  TcxCheckBox* CheckBox() const;
  QPushButton* ClearButton() const;
  bool ReadOnly() const { return readOnly_; }
  bool Changed() const { return changed_; }
  QVariant Value() const { return value_; }
  // Stores the value; Changed becomes true when it differs from the stored
  // one (Unassigned equals only Unassigned, Null only Null).
  void SetValue(const QVariant& value);

  // The dialog fills the row in.
  void SetControls(TcxCheckBox* checkBox, TcxCustomEdit* edit, QPushButton* clearButton);
  void SetField(TKvCustomField* field);
  void SetReadOnly(bool value) { readOnly_ = value; }
  void SetChanged(bool value) { changed_ = value; }

  // The item assignment: field, flags and value; each row keeps its own controls.
  void Assign(const QObject* source) override;

  // Whether two values differ for a mass change.
  static bool ValuesDiffer(const QVariant& a, const QVariant& b);

 private:
  QPointer<TKvCustomField> field_;
  QPointer<TcxCustomEdit> edit_;
  QPointer<TcxCheckBox> checkBox_;
  QPointer<QPushButton> clearButton_;
  bool readOnly_ = false;
  bool changed_ = false;
  QVariant value_;
};

class TKvMassChanges : public TCollection {
  Q_OBJECT
 public:
  explicit TKvMassChanges(QObject* owner = nullptr);
  TKvMassChange* Add() { return static_cast<TKvMassChange*>(TCollection::Add()); }
  TKvMassChange* GetItem(int AIndex) const { return static_cast<TKvMassChange*>(TCollection::Items(AIndex)); }
  // Copies the given item into the stored one.
  void SetItem(int AIndex, TKvMassChange* AValue);
};
