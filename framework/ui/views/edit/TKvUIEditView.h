#pragma once
// The edit view: the current record of one data source shown as a form, a
// captioned group on the page holding one labelled editor per visible view
// field (TKvEditViewItem). It follows its provider: a record or data change
// refreshes the editors, entering or leaving editing switches them between
// editable and read-only and asks the page form to move the focus into the
// view (WM_KV_EDITING_CHANGED), and ValidateEditors checks them before the
// page posts.
//
// Stored as a page element of class TKvUIEditView: Dataset names the data
// source, Fields holds one TKvEditViewField per editor (FieldName, caption
// text in LayoutOptions.CaptionOptions.Text, Visible, ReadOnly, Width,
// Height, Buttons ...); Caption, ShowCaption, ShowBorder, LayoutDirection,
// AutoEdit, CanValidate, FocusOnEdit, ReadOnly and GUID are its switches.

#include "framework/ui/views/KvViewPublish.h"
#include "framework/ui/views/TKvEditViewField.h"
#include "framework/ui/views/TKvUICustomView.h"

class TKvEditViewItem;
class KvLayoutGroup;

class TKvUIEditView : public TKvUICustomView {
  Q_OBJECT
  KV_VIEW_ACTIVE("True")
  KV_VIEW_ALIGN_HORZ("ahParentManaged")
  KV_PROP_D(bool, AutoEdit, "False", "", "Edytory edytowalne także podczas przeglądania")
  KV_VIEW_CAN_VALIDATE("False")
  KV_VIEW_CAPTION
  KV_VIEW_DATASET
  KV_VIEW_FIELDS("TKvEditViewFields")
  KV_VIEW_FOCUS_ON_EDIT("False")
  KV_VIEW_GUID
  KV_PROP_D(KvUi::TdxLayoutDirection, LayoutDirection, "ldVertical", "", "Kierunek układu edytorów")
  KV_VIEW_READ_ONLY("False")
  KV_PROP_D(bool, ShowBorder, "True", "", "Ramka wokół widoku")
  KV_PROP_D(bool, ShowCaption, "False", "", "Pokaż tytuł widoku")

 public:
  Q_INVOKABLE explicit TKvUIEditView(QObject* owner = nullptr);
  ~TKvUIEditView() override;

  bool AutoEdit() const { return autoEdit_; }
  // Never True on a read-only view.
  void SetAutoEdit(bool value);
  KvUi::TdxLayoutDirection LayoutDirection() const { return layoutDirection_; }
  void SetLayoutDirection(KvUi::TdxLayoutDirection value);
  bool ShowBorder() const { return showBorder_; }
  void SetShowBorder(bool value);
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool value);

  QString GetClassDescription() const override { return QStringLiteral("EditView"); }
  TKvViewFieldsClass GetViewFieldsClass() const override { return KvViewFieldsClassOf<TKvEditViewFields>(); }
  void Assign(const QObject* source) override;

  // Builds the group and one item per visible view field. Raises
  // "Niezdefiniowana właściwość Dataset [%s]", "Brak widocznych kolumn dla
  // źródła danych [%s]" and "brak pola [%s] w schemacie".
  QObject* Compose(QObject* owner) override;

  // --- the observer side
  // Asks the page form for the provider of the data source (active).
  void Link() override;
  void Unlink() override {}
  void UpdateItems(bool) override {}
  void BeginUpdate() override { ++updateLockCount_; }
  // The last EndUpdate refreshes with force.
  void EndUpdate() override;
  // Unbinds every editor and disables the group, and back.
  void Lock() override;
  void Unlock() override;
  // With CanValidate: every visible item in order; the first failure ends the
  // loop unless all are asked for.
  bool ValidateEditors(bool validateAllEditors) override;

  void DataSetChanged(QObject* sender) override;
  void EditingChanged(QObject* sender) override;
  void RecordChanged(QObject* sender, KvField* field) override;

  // Focuses the first editable editor (depth first, in item order).
  void SetFocus() override;
  // Acts when forced, or when not update-locked, the data set's controls are
  // enabled and the view is not read-only. An item that fails to refresh is
  // skipped and the others still are.
  void Refresh(bool forceRefresh) override;

  bool IsUpdateLocked() const { return updateLockCount_ > 0; }
  int GetVisibleFieldsCount() const;
  // The composed group (nullptr before composing or once it is gone).
  KvLayoutGroup* Group() const;
  // The items of the group, in order.
  QList<TKvEditViewItem*> Items() const;
  // The editor after `item` that can take the focus and is editable, or
  // nullptr (Enter in an editor moves there).
  QWidget* NextEditableEditor(const TKvEditViewItem* item) const;

 private:
  void composeItems();
  void postEditingChanged();

  bool showCaption_ = false;
  bool showBorder_ = true;
  KvUi::TdxLayoutDirection layoutDirection_ = KvUi::ldVertical;
  int updateLockCount_ = 0;
  bool autoEdit_ = false;
};
