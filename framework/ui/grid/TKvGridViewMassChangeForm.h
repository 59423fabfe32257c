#pragma once
// "Grupowa zmiana": one row per view field marked for mass change, each with
// a check box, an editor of the field's kind and a "Wyczyść" button. A row is
// editable when the page script's "<runtime view>_OnMassChangeEditing" allows
// it or the user has the permission "<data source>.<field>.mass_change".
// Editors start with the value every selected data row shares; what the user
// sets is gathered in MassChanges for the page script. The caller frees the
// dialog.

#include "framework/ui/forms/TKvBaseForm.h"

#include <QtCore/QPointer>

#include <vector>

class KvGridTableView;
class KvLayoutControl;
class KvLayoutGroup;
class QAction;
class QPushButton;
class TKvCustomField;
class TKvMassChange;
class TKvMassChanges;
class TKvUIGridView;

class TKvGridViewMassChangeForm : public TKvBaseForm {
  Q_OBJECT
 public:
  // The colours of the editors: an editable one and a locked one (and every
  // check-box editor).
  static constexpr int kEditableColor = 11857656;  // RGB(248, 238, 180)
  static constexpr int kLockedColor = 16315632;    // RGB(240, 244, 248)

  TKvGridViewMassChangeForm(QWidget* owner, TKvUIGridView* gridView, KvGridTableView* view);
  ~TKvGridViewMassChangeForm() override;

  TKvMassChanges* MassChanges() const { return FMassChanges; }
  TKvUIGridView* GridView() const { return FGridView.data(); }
  KvLayoutControl* LayoutControl() const { return dxlycLayoutControl; }
  KvLayoutGroup* FieldsGroup() const { return dxlgFields; }
  QPushButton* SaveButton() const { return cxbtnSaveMassChanges; }
  QPushButton* CancelButton() const { return cxbtn2; }
  QAction* SaveAction() const { return actSaveMassChanges; }

  // The selected data rows of the view (store rows, in shown order).
  static std::vector<int> SelectedDataRows(KvGridTableView* view);

 protected:
  void FormClose() override;

 private:
  void addFieldRow(TKvCustomField* field, const std::vector<int>& selected);
  bool fieldEditable(TKvCustomField* field);
  void prefill(TKvMassChange* item, const std::vector<int>& selected);
  void checkBoxChanged(TKvMassChange* item);

  QPointer<TKvUIGridView> FGridView;
  QPointer<KvGridTableView> FView;
  TKvMassChanges* FMassChanges = nullptr;
  KvLayoutControl* dxlycLayoutControl = nullptr;
  KvLayoutGroup* dxlgFields = nullptr;
  QPushButton* cxbtnSaveMassChanges = nullptr;
  QPushButton* cxbtn2 = nullptr;
  QAction* actSaveMassChanges = nullptr;
};
