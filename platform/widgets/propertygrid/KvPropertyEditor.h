#pragma once
// The inspector's property editors: one per published property of the
// inspected objects (several objects when the caller inspects a selection).
// Values are read through the property's getter and written through its
// setter for every object, so the objects' own rules decide; a refusal is an
// exception the grid shows. The standard editors follow the property's kind;
// the registry (KvPropertyEditorRegistry) picks others for name types, owner
// classes and property names.

#include "platform/base/meta/KvMetaInfo.h"
#include "platform/widgets/propertygrid/KvPropertyRow.h"

#include <QtCore/QFlags>
#include <QtCore/QList>
#include <QtCore/QPointer>

#include <functional>

class KvPropertyGridModel;

enum KvPropertyAttribute {
  paValueList = 1 << 0,     // offers a list of values
  paSubProperties = 1 << 1, // unfolds into the value's own properties
  paDialog = 1 << 2,        // has a "..." button (Edit)
  paMultiSelect = 1 << 3,   // usable with several inspected objects
  paSortList = 1 << 4,      // the list of values is sorted
  paReadOnly = 1 << 5,      // the value cannot be typed
  paRevertable = 1 << 6,    // can go back to its default
  paFreeText = 1 << 7       // text outside the list is taken as typed
};
Q_DECLARE_FLAGS(KvPropertyAttributes, KvPropertyAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(KvPropertyAttributes)

// Decides which properties of an object the grid shows (asked at every level).
using KvPropertyFilter = std::function<bool(const QObject* owner, const KvPropInfo& info)>;

class KvPropertyEditor : public KvPropertyRow {
 public:
  KvPropertyEditor();
  ~KvPropertyEditor() override;

  // Binds the editor to the property of the objects; `ownerType` is the type
  // whose property this is (the inspected class, or the parent row's type).
  void Initialize(const QList<QObject*>& objects, const KvPropInfo& info, const QString& ownerType);
  void SetFilter(KvPropertyFilter filter) { filter_ = std::move(filter); }
  const KvPropertyFilter& Filter() const { return filter_; }

  int PropCount() const { return static_cast<int>(objects_.size()); }
  // The i-th inspected object; nullptr once it has gone.
  QObject* GetComponent(int index) const;
  const KvPropInfo& PropInfo() const { return info_; }
  QString GetName() const { return QString::fromLatin1(info_.name); }
  bool AllComponentsAlive() const;

  virtual KvPropertyAttributes GetAttributes() const;
  // The value as text; empty when the objects disagree.
  virtual QString GetValue() const;
  // Converts and writes the text through the setter of every object.
  virtual void SetValue(const QString& value);
  virtual void GetValues(QStringList& values) const;
  // The "..." button. The default for a value list is to step to the next
  // value of the sorted list (the first after the last or when not listed).
  virtual void Edit(QWidget* parent);
  // Sub-properties of an object value: one editor per property of the value.
  virtual void GetProperties(std::vector<std::unique_ptr<KvPropertyRow>>& rows);
  virtual bool IsDefaultValue() const;

  // The raw value of the first object, and writing one value to all.
  QVariant GetVariant(int index = 0) const;
  void SetVariant(const QVariant& value);

  // KvPropertyRow
  QString Caption() const override { return GetName(); }
  QString DisplayText() const override;
  bool IsReadOnly() const override;
  bool IsModifiedValue() const override;
  KvRowEditorKind EditorKind() const override;
  QVariant EditValue() const override;
  void SetEditValue(const QVariant& value) override;
  QStringList Values() const override;
  bool SortedValues() const override { return GetAttributes().testFlag(paSortList); }
  bool FreeText() const override { return GetAttributes().testFlag(paFreeText); }
  QStringList BitNames() const override;
  bool HasDialog() const override { return GetAttributes().testFlag(paDialog) && AllComponentsAlive(); }
  void RunDialog(QWidget* parent) override { Edit(parent); }
  bool CanRevert() const override;
  void Revert() override;
  bool HasSubRows() const override;
  void BuildSubRows(std::vector<std::unique_ptr<KvPropertyRow>>& rows) override { GetProperties(rows); }
  bool SubRowsStale() const override;
  QString OwnerTypeName() const override { return ownerType_; }
  QString PropertyName() const override { return GetName(); }
  QString HelpText() const override { return info_.help; }
  QString HelpUrl() const override { return info_.url; }

  // The object values of the property (Class kind) of every live object.
  QList<QObject*> ObjectValues() const;

  // Makes the editors of the published properties of `objects` (common to
  // all of them, in stored order) through the registry and the filter.
  static void MakeEditors(const QList<QObject*>& objects, const QString& ownerType, const KvPropertyFilter& filter,
                          std::vector<std::unique_ptr<KvPropertyRow>>& rows);

 protected:
  // The standard text of a value of this property.
  QString TextOf(const QVariant& value) const;
  // The standard conversion of text to a value of this property (raises).
  QVariant ValueOf(const QString& text) const;

 private:
  QList<QPointer<QObject>> objects_;
  KvPropInfo info_;
  QString ownerType_;
  KvPropertyFilter filter_;
  QList<QPointer<QObject>> builtFor_;  // the object values the sub-rows were made for
};

// A value shown but never written (object lists, unknown kinds).
class KvReadOnlyPropertyEditor : public KvPropertyEditor {
 public:
  KvPropertyAttributes GetAttributes() const override { return paReadOnly; }
};

// A string list edited in a memo dialog.
class KvStringsPropertyEditor : public KvPropertyEditor {
 public:
  KvPropertyAttributes GetAttributes() const override { return paDialog | paReadOnly; }
  QString GetValue() const override;
  void Edit(QWidget* parent) override;
};

// An object value that unfolds (read-only itself).
class KvClassPropertyEditor : public KvPropertyEditor {
 public:
  KvPropertyAttributes GetAttributes() const override;
  QString GetValue() const override;
};

// TColor: identifiers, any integer, and a colour dialog.
class KvColorPropertyEditor : public KvPropertyEditor {
 public:
  KvPropertyAttributes GetAttributes() const override;
  void GetValues(QStringList& values) const override;
  void Edit(QWidget* parent) override;
};
