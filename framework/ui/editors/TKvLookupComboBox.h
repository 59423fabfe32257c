#pragma once
// The system's lookup combo box: its list is a private clone of a data
// source's provider, named by DatasetName, filtered by DatasetMacro (the
// provider filter "LOOKUPFILTER"), refreshed before the list drops down, and
// offering the page script the hook "<field>_OnInitPopup".

#include "framework/core/providers/IKvObserver.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "platform/widgets/editors/KvLookupEdits.h"

#include <QtCore/QPointer>

#include <functional>

class TKvCustomProvider;

class TKvLookupComboBoxProperties : public TcxLookupComboBoxProperties, public IKvObserver {
  Q_OBJECT
  Q_INTERFACES(IKvObserver)
  Q_PROPERTY(QString DatasetName READ DatasetName WRITE SetDatasetName)
  Q_CLASSINFO("kvt:DatasetName", "TDatasetName")
  Q_PROPERTY(QString DatasetMacro READ DatasetMacro WRITE SetDatasetMacro)
  Q_PROPERTY(QString DropDownFilter READ DropDownFilter WRITE SetDropDownFilter)
  Q_PROPERTY(bool RefreshBeforePopup READ RefreshBeforePopup WRITE SetRefreshBeforePopup)
  Q_CLASSINFO("kvd:RefreshBeforePopup", "True")
  Q_PROPERTY(bool SearchInAllFields READ SearchInAllFields WRITE SetSearchInAllFields)
  Q_CLASSINFO("kvd:SearchInAllFields", "False")

 public:
  Q_INVOKABLE explicit TKvLookupComboBoxProperties(QObject* owner = nullptr);
  ~TKvLookupComboBoxProperties() override;
  QString EditorClassName() const override { return QStringLiteral("TKvLookupComboBox"); }

  QString DatasetName() const { return dataset_; }
  // Binds the list to a new clone of the data source's provider; an empty
  // name unbinds. A clone that cannot be made raises EKvException naming
  // the data source and leaves the editor unbound.
  void SetDatasetName(const QString& name);
  QString DatasetMacro() const { return macro_; }
  void SetDatasetMacro(const QString& value);
  QString DropDownFilter() const { return dropDownFilter_; }
  // Stored only; the grid lookup filters its rows with it.
  virtual void SetDropDownFilter(const QString& value) { dropDownFilter_ = value; }
  bool RefreshBeforePopup() const { return refreshBeforePopup_; }
  // Whether opening the list refreshes the clone (the multi-key lookup: RefreshOnPopup).
  virtual bool RefreshesOnPopup() const { return refreshBeforePopup_; }
  void SetRefreshBeforePopup(bool value) { refreshBeforePopup_ = value; }
  bool SearchInAllFields() const { return searchInAllFields_; }
  void SetSearchInAllFields(bool value);

  TKvCustomProvider* Provider() const { return provider_; }
  void SetProvider(TKvCustomProvider* provider);
  // The key that clears the editor's value (Ctrl+Del).
  int ClearKey() const { return clearKey_; }
  void SetClearKey(int key) { clearKey_ = key; }

  // Copies the settings; the copy shares the source's clone (an in-place
  // editor lists the rows of its column's settings) instead of making its own.
  void Assign(const QObject* source) override;
  bool AssignsProperty(const char* name) const override;

  // The drop-down of an editor opens: refresh, then the field's script hook.
  void InitPopup(class TcxCustomEdit* editor);

  // IKvObserver
  void BeginLocate() override {}
  void EndLocate() override {}
  void BeginUpdate() override { TcxLookupComboBoxProperties::BeginUpdate(); }
  void EndUpdate() override { TcxLookupComboBoxProperties::EndUpdate(); }
  void Lock() override {}
  void Unlock() override {}
  void RefreshExternalData() override;
  void UpdateItems(bool) override {}
  void Link() override {}
  void Unlink() override { SetProvider(nullptr); }
  bool ValidateEditors(bool) override { return true; }
  TKvCustomProvider* GetProvider() override { return provider_; }

  // The name of the field an in-place editor edits, asked of its host by the
  // host's class name (the grid views and the vertical grid register theirs).
  using FieldNameOfHost = std::function<QString(QObject* host)>;
  static void RegisterHost(const QString& className, FieldNameOfHost fieldName);

 protected:
  void applyLookupFilter();
  // Takes the lookup filter off the provider (its rows unfiltered again).
  void removeLookupFilter();
  // Called once DatasetName has bound the clone.
  virtual void DatasetBound() {}
  // The provider the list reads, made for the factory's provider of the data
  // source: a private clone (registered with the factory); nullptr when none
  // could be made.
  virtual TKvCustomProvider* ListProviderFor(TKvCustomProvider* source);

 private:
  QString dataset_, macro_, dropDownFilter_;
  bool refreshBeforePopup_ = true, searchInAllFields_ = false;
  int clearKey_;
  QPointer<TKvCustomProvider> provider_;
};

class TKvLookupComboBox : public TcxCustomLookupComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvLookupComboBox(QObject* owner = nullptr);
  TKvLookupComboBoxProperties* ActiveProperties() const;

 protected:
  TKvLookupComboBox(QObject* owner, TKvLookupComboBoxProperties* properties);
  void InitPopup() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Bound to a lookup field (fkLookup) whose settings name no data source, the
// list is a clone of the lookup's data source, keyed and shown as the lookup
// says; a choice goes into the record's key fields.
class TKvDBLookupComboBox : public TKvLookupComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvDBLookupComboBox(QObject* owner = nullptr);

 protected:
  void ShowValue(const QVariant& value) override;

 private:
  void followLookupField();
};

// How the filter panel edits a condition on a column with these settings.
class TKvFilterLookupComboBoxHelper {
 public:
  enum Operator { fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks };
  static QString GetFilterEditClass() { return QStringLiteral("TKvDBLookupComboBox"); }
  static QList<Operator> GetSupportedFilterOperators() { return {fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks}; }
  static void InitializeProperties(TcxLookupComboBoxProperties* properties);
  // The condition's value and the text the lookup gives it.
  static void GetFilterValue(TcxCustomEdit* editor, QVariant* value, QString* text);
  static bool IsValueValid() { return true; }
};
