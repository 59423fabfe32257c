#pragma once
// One row of an edit view: a hidden horizontal group holding the caption and
// the data-aware editor of one field (the class DBEditorClassForField names)
// and, optionally, push buttons defined on the view field. The item binds the
// editor to the view's provider, switches it between editable and read-only
// as the provider enters and leaves editing, turns the keyboard into form
// navigation (Enter moves on, Esc closes a drop-down or cancels, F2 posts),
// hooks the page script under "<view>_<field>_On..." names and keeps the
// recently used entries of a recently-used-list editor per user and view.

#include "framework/core/model/TKvField.h"
#include "framework/ui/views/TKvEditViewField.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>

class KvLayoutControlItem;
class QAction;
class QPushButton;
class TcxCustomEdit;
class TKvCustomField;
class TKvEditViewField;
class TKvUICustomView;
class TKvUIEditView;

class TKvEditViewItem : public KvLayoutGroup {
  Q_OBJECT
 public:
  Q_INVOKABLE TKvEditViewItem();
  // Saves the recently used entries first.
  ~TKvEditViewItem() override;

  // The editor; built on first request (never while the item is going).
  TcxCustomEdit* Edit();
  bool HasEditor() const { return !edit_.isNull(); }
  // The item inside the group that carries the editor and the caption.
  KvLayoutControlItem* EditorItem() const { return layoutItem_; }
  // The group holding the editor's item and the push buttons: the item
  // itself, or its first row when a help text takes a line under it.
  KvLayoutGroup* Row() { return row_ ? row_.data() : this; }
  TKvUIEditView* View() const;
  TKvCustomField* Field() const { return field_.data(); }
  TKvEditViewField* ViewField() const { return viewField_.data(); }
  // The page form the item's view was composed on.
  QObject* PageForm() const;
  // The push buttons of the view field, in order.
  QList<QPushButton*> PushButtons() const;

  // Set by the view while its provider is not editing.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  // ReadOnly, else the view's read-only test of the field.
  bool IsReadOnly() const;
  // Whether the editor can be changed now (the refresh rule).
  bool IsEditable() const;

  // Stores the view, the field definition and the view field, names the item
  // "<view>_<field>_<view field>", builds the editor and refreshes.
  void Setup(TKvUIEditView* view, TKvCustomField* field, TKvEditViewField* viewField);
  // Binds the editor to the provider's data source and the field; Unlink
  // clears the data source.
  void Link();
  void Unlink();
  // Applies editability, tab stop, colours, buttons and caption. Without a
  // view it warns ("Aby zapewnić poprawne działanie strony ...") and does nothing.
  void Refresh(TKvUICustomView* view, bool forceRefresh);
  // The editor's own validation; true when valid.
  bool ValidateEdit();
  // Copies the view of another item.
  void Assign(const TKvEditViewItem* source);

  // "<caption text>:" when the view field has one, else "<display label>:",
  // else empty.
  static QString CaptionText(const QString& viewFieldCaption, const QString& displayLabel);
  // The script routine of this item: "<view>_<field name>_<suffix>".
  QString RoutineName(const QString& suffix) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TcxCustomEdit* buildEditor();
  void buildButtons(TcxCustomEdit* editor);
  void hookScripts(TcxCustomEdit* editor);
  void applyCaption();
  void applyCaptionLook(bool editing);
  void watchKeys(QWidget* widget);
  bool handleKey(int key);
  bool providerEditing() const;
  void loadRecent();
  void saveRecent();
  void onValidate(QVariant& displayValue, QString& errorText, bool& error);
  void onEditorButtonClick(QObject* sender, int index);

  QPointer<TcxCustomEdit> edit_;
  QPointer<KvLayoutControlItem> layoutItem_;
  QPointer<KvLayoutGroup> row_;
  QPointer<TKvCustomField> field_;
  QPointer<TKvEditViewField> viewField_;
  QPointer<TKvUIEditView> view_;
  std::function<void(QObject*, int)> orgOnButtonClick_;
  QList<QPointer<QPushButton>> buttons_;
  // "EditViews\<view GUID>": kept, since the view may go before the item.
  QString recentKey_, recentName_;
  bool readOnly_ = false;
  bool destroying_ = false;
  bool dblClickHooked_ = false;
};
