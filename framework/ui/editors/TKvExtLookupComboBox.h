#pragma once
// The grid lookup combo box and the multi-key grid lookup: lookup combo boxes
// over a private clone of a data source, with the settings their stored
// definitions carry. The multi-key lookup stores the chosen row's text in its
// field and the row's key values in the record's key fields.

#include "framework/ui/editors/TKvLookupComboBox.h"

class TKvCustomPageLink;
class TKvExtLookupGrid;

class TKvExtLookupComboBoxProperties : public TKvLookupComboBoxProperties {
  Q_OBJECT
  KV_EP(bool, AutoHeight, "True")
  KV_EP(bool, AutoSearchOnPopup, "True")
  KV_EP(bool, FocusPopup, "False")
  KV_EPN(QString, ListFieldName)
  KV_EPN(QString, SearchFields)
  KV_EP(bool, ShowClearButton, "True")

 public:
  Q_INVOKABLE explicit TKvExtLookupComboBoxProperties(QObject* owner = nullptr);
  QString EditorClassName() const override { return QStringLiteral("TKvExtLookupComboBox"); }
  QString ListFieldName() const override;
  // Whether the drop-down's view edits its rows (not stored; off as the view
  // is built). With FocusPopup the grid then takes Enter for its cells and
  // Ctrl+Enter accepts the row, posting a running edit first.
  bool ViewEditing() const { return viewEditing_; }
  void SetViewEditing(bool value) { viewEditing_ = value; }
  void Assign(const QObject* source) override;
  // The lookup filter ("LOOKUPFILTER") of the clone; kept until it is bound.
  void SetDropDownFilter(const QString& value) override;

  bool m_AutoHeight = true, m_AutoSearchOnPopup = true, m_FocusPopup = false, m_ShowClearButton = true;
  QString m_ListFieldName, m_SearchFields;

 signals:
  // The open drop-downs of these settings close (their rows are re-read).
  void CloseDropDowns();

 private:
  bool viewEditing_ = false;

 protected:
  // Search fields read before the data source make the drop-down take the focus.
  void DatasetBound() override;
};

class TKvExtRLookupComboBoxProperties : public TKvExtLookupComboBoxProperties {
  Q_OBJECT
  Q_CLASSINFO("kvd:DropDownListStyle", "lsEditFixedList")
  Q_CLASSINFO("kvd:FocusPopup", "True")
  KV_EPN(QString, Filter)
  KV_EPN(QString, LinkClassName)
  KV_EP(bool, RefreshOnPopup, "True")
  KV_EP(bool, ShowPageLinkButtonWhenInactive, "False")

 public:
  Q_INVOKABLE explicit TKvExtRLookupComboBoxProperties(QObject* owner = nullptr);
  QString EditorClassName() const override { return QStringLiteral("TKvExtRLookupComboBox"); }
  QStringList KeyFields() const;
  bool RefreshesOnPopup() const override { return m_RefreshOnPopup; }
  // The key stands for its own text: KeyFieldNames names one field of the
  // list, and the list style is lsEditList or that field holds text.
  bool KeyIsText() const;
  // Typed text that names no row is the value with lsEditList and a key that is text.
  bool IsPickMode() const override;
  // A key that is text in a list style other than lsEditList: without the
  // focus an editor shows its value's text unchanged, and so does a cell.
  bool ShowsValueAsText() const;
  bool ShowsFieldText(const KvField* field) const override;
  // A string key no row has shows as itself.
  bool ShowsUnknownKeyAsText() const override { return true; }
  // The row's text for a key; a key whose values do not match the key
  // fields (one name with a list, several with a single value or another
  // count) raises EKvException.
  QString GetDisplayText(const QVariant& key) const override;
  void CheckKeyCount(const QVariant& key) const;
  // The provider's rows changed shape: an open drop-down closes, the texts are re-read.
  void UpdateItems(bool updateFields) override;
  // The page link of LinkClassName (a registered page-link class), else nullptr;
  // the page-link button opens it.
  TKvCustomPageLink* PageLink() const { return pageLink_; }
  // Makes the page link follow LinkClassName (done on every change of the settings).
  void SyncPageLink();
  // Also copies the page link's own settings.
  void Assign(const QObject* source) override;
  // A field of the record that is none of the key fields holds the chosen
  // row's text: its value is the key in the record's key fields, and an
  // edited key goes there (KvWriteLookupKeys) with its text into the field.
  bool ReadRecordValue(const KvField* field, QVariant& value) const override;
  bool WriteRecordValue(KvField* field, const QVariant& value) const override;
  // Writes a key into `field`'s record: the key fields, then the row's text
  // into `field` (cleared for an empty key).
  void WriteChoice(KvField* field, const QVariant& key) const;

  QString m_Filter, m_LinkClassName;
  bool m_RefreshOnPopup = true, m_ShowPageLinkButtonWhenInactive = false;

 protected:
  // A cacheable source's rows through a private clone; any other source's
  // provider (made for this editor by the factory) is read directly.
  TKvCustomProvider* ListProviderFor(TKvCustomProvider* source) override;

 private:
  TKvCustomPageLink* pageLink_ = nullptr;
};

// Drops down a grid of the lookup provider's rows (TKvExtLookupGrid), with
// a search panel when the settings name search fields.
class TKvExtLookupComboBox : public TKvLookupComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvExtLookupComboBox(QObject* owner = nullptr);
  // The drop-down, made on the first opening.
  TKvExtLookupGrid* DropDownGrid() const { return grid_; }
  // The editor's buttons after the drop-down button: 1, the ellipsis (the
  // settings' OnButtonClick gets it; the multi-key lookup's page-link
  // button, shown only with a link); 2, the clear button (ShowClearButton).
  QAction* EllipsisButton() const { return ellipsis_; }
  QAction* ClearButton() const { return clear_; }

 protected:
  TKvExtLookupComboBox(QObject* owner, TKvLookupComboBoxProperties* properties);
  bool ShowDropDownWindow() override;
  void HideDropDownWindow() override;
  void ApplyControlProperties() override;

 private:
  void addButtons();
  TKvExtLookupGrid* grid_ = nullptr;
  QAction* ellipsis_ = nullptr;
  QAction* clear_ = nullptr;
  QPointer<TKvCustomProvider> gridProvider_;
};
class TKvDBExtLookupComboBox : public TKvExtLookupComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvDBExtLookupComboBox(QObject* owner = nullptr);
};

class TKvExtRLookupComboBox : public TKvExtLookupComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvExtRLookupComboBox(QObject* owner = nullptr);

 protected:
  // Without the focus a key that is text (ShowsValueAsText) shows as it is.
  QString UnfocusedText(const QVariant& value) const override;
};

// Bound to the text field of the record; a choice writes the row's text
// there and its key values into the record's key fields (KeyFieldNames).
class TKvDBExtRLookupComboBox : public TKvExtRLookupComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvDBExtRLookupComboBox(QObject* owner = nullptr);

 protected:
  // Without the focus, a key that stands for its own text (ShowsValueAsText)
  // shows the bound text field as it is.
  QString UnfocusedText(const QVariant& value) const override;
};

// Writes a chosen key into the record's key fields, putting the record into
// edit state: one key field takes the key (or a list's first element);
// several take a list's elements by position (a field the record lacks is
// skipped), and a single value or a shorter list writes nothing and raises
// EKvException. An empty key writes Null into every key field. A read-only
// key field is written all the same.
void KvWriteLookupKeys(class KvDataSet* record, const QStringList& keyFields, const QVariant& key);
