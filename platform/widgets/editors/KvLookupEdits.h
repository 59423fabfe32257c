#pragma once
// The lookup combo box: the value is the key of a row of a list dataset (its
// ListSource), the text is the row's list field. The settings name the key
// fields and the list columns; the list dataset is given by the program.

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/widgets/editors/KvComboEdits.h"
#include "platform/widgets/editors/KvEditItems.h"
#include "platform/widgets/editors/KvListEditProperties.h"
#include "platform/widgets/editors/KvLookupIndex.h"

#include <QtCore/QPointer>

class KvDataSource;
class KvDataSet;

class TcxLookupComboBoxColumn : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER m_Caption)
  Q_PROPERTY(QString FieldName MEMBER m_FieldName)
  Q_PROPERTY(int Width MEMBER m_Width)
  Q_CLASSINFO("kvd:Width", "0")
 public:
  Q_INVOKABLE TcxLookupComboBoxColumn() = default;
  QString m_Caption, m_FieldName;
  int m_Width = 0;
  void AssignTo(TPersistent* dest) const override;
};

class TcxLookupComboBoxProperties : public TcxCustomDropDownEditProperties {
  Q_OBJECT
  KV_EP(bool, DropDownAutoSize, "False")
  KV_EP(bool, DropDownSizeable, "False")
  KV_EP(bool, GridMode, "False")
  KV_EP(bool, IncrementalFiltering, "True")
  KV_EP(bool, IncrementalSearch, "True")
  KV_EPN(QString, KeyFieldNames)
  Q_PROPERTY(TCollection* ListColumns READ ListColumns)
  Q_CLASSINFO("kvt:ListColumns", "TcxLookupComboBoxColumns")
  KV_EP(int, ListFieldIndex, "0")
  KV_EPN(QString, ListFieldNames)

 public:
  Q_INVOKABLE explicit TcxLookupComboBoxProperties(QObject* owner = nullptr);
  QString EditorClassName() const override { return QStringLiteral("TcxLookupComboBox"); }

  TCollection* ListColumns() const { return columns_; }
  // The list's rows; not stored (the program binds it).
  KvDataSource* ListSource() const { return listSource_; }
  virtual void SetListSource(KvDataSource* source);
  KvDataSet* ListDataSet() const;
  // The field whose text stands for a row: the list column at ListFieldIndex,
  // else the first of ListFieldNames, else the first key field.
  virtual QString ListFieldName() const;
  KvLookupIndex& LookupIndex();
  // A key that names no row shows as its own text when it is a string in
  // pick mode (ShowsUnknownKeyAsText); otherwise as nothing.
  QString GetDisplayText(const QVariant& value) const override;
  // Pick mode: a typed text that names no row is itself the value. On with
  // DropDownListStyle lsEditList and one key field of the list that is also
  // its list field (the typed text is then what a row's key would be).
  virtual bool IsPickMode() const;
  virtual bool ShowsUnknownKeyAsText() const { return IsPickMode(); }
  // The list dataset's field named by a single KeyFieldNames entry; nullptr
  // for several names or a field the list lacks.
  class KvField* SingleKeyField() const;
  // Whether the editors may change their value (not read-only).
  bool CanModify() const { return !ReadOnly(); }

  // Called when a drop-down opens (sender: the editor), before it shows.
  std::function<void(QObject* sender)> OnInitPopup;

  bool m_DropDownAutoSize = false, m_DropDownSizeable = false, m_GridMode = false, m_IncrementalFiltering = true,
       m_IncrementalSearch = true;
  QString m_KeyFieldNames, m_ListFieldNames;
  int m_ListFieldIndex = 0;

 signals:
  void ListSourceChanged();

 private:
  void rebind();
  TCollection* columns_;
  QPointer<KvDataSource> listSource_;
  mutable KvLookupIndex index_;
};

class TcxCustomLookupComboBox : public TcxCustomComboBox {
  Q_OBJECT
 public:
  explicit TcxCustomLookupComboBox(QObject* owner = nullptr);
  TcxLookupComboBoxProperties* LookupProperties() const;
  // Opens the drop-down unless the settings are read-only; false when refused.
  bool DropDown();
  bool DroppedDown() const;
  void CloseUp();
  void CommitPendingInput() override;

 protected:
  QWidget* CreateControl() override;
  void FillItems() override;
  QVariant ItemValue(int index) const override;
  int IndexOfValue(const QVariant& value) const override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
  void ApplyControlProperties() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Called before the list shows; the lookup combo boxes of the system run
  // their refresh and script hook here.
  virtual void InitPopup();
  // An editor with a drop-down window of its own (a grid) shows it here and
  // answers true; the default list shows otherwise.
  virtual bool ShowDropDownWindow() { return false; }
  virtual void HideDropDownWindow() {}
  // The own drop-down window closed by itself (a click elsewhere).
  void DropDownWindowClosed();
  // The text shown for a value while the editor has no focus: the settings'
  // display text, as with the focus; a kind may show its field's own text.
  virtual QString UnfocusedText(const QVariant& value) const;

 private:
  // In pick mode the typed text becomes the value when the typing ends
  // (Enter, leaving the editor), not at every key.
  void commitTypedText();
  bool hasFocusWithin() const;
  void showText(const QVariant& value);
  class KvLookupListModel* model_ = nullptr;
  bool typedPending_ = false;
};

class TcxLookupComboBox : public TcxCustomLookupComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxLookupComboBox(QObject* owner = nullptr);
};
class TcxDBLookupComboBox : public TcxLookupComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBLookupComboBox(QObject* owner = nullptr);
};
