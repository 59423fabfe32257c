/*
 * Builds a dialog in which one new value per field can be set for all selected grid rows. The
 * constructor adds a row of check box, editor and clear button for each view field open to mass
 * changing, and ties the three to an item in FMassChanges. Handlers copy each editor's value into
 * its item, and the check box switches the editor on or off and resets the item. Nothing here
 * writes to the data set: the buttons only set the modal result, and the entered values stay in
 * the items.
 */
#include "framework/ui/grid/TKvGridViewMassChangeForm.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/session/TUser.h"
#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/ui/editors/KvEditorChooser.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/grid/TKvMassChange.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/views/TKvGridViewField.h"
#include "platform/base/KvColor.h"
#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/widgets/editors/KvOtherEdits.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/editors/TcxCustomEditProperties.h"
#include "platform/widgets/grid/KvGridColumn.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The editor's inner control takes the row's colour (enabled or not).
void paintEditor(TcxCustomEdit* edit, const QColor& color) {
  // Some editors wrap an inner control that covers them, so the colour goes there when one exists.
  QWidget* target = edit->Control() ? edit->Control() : edit;
  QPalette pal = target->palette();
  // The disabled group is set too; without it a disabled editor would fall back to the style's own
  // grey.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(g, QPalette::Base, color);
    pal.setColor(g, QPalette::Window, color);
  }
  target->setPalette(pal);
  target->setAutoFillBackground(true);
}

// Creates the editor through the class registry from the field's properties class. The result has
// no parent yet, so the caller must place it. An object that is not an editor is deleted before
// the exception, so it does not leak.
TcxCustomEdit* createEditor(TKvCustomField* field) {
  const QMetaObject* cls = EditorClassForProperties(field->EditorPropertiesClassName());
  QObject* made = KvClassRegistry::Create(QString::fromLatin1(cls->className()));
  auto* edit = qobject_cast<TcxCustomEdit*>(made);
  if (!edit) {
    delete made;
    throw EKvError(QStringLiteral("Klasa %1 nie jest edytorem").arg(QString::fromLatin1(cls->className())));
  }
  return edit;
}

}  // namespace

TKvGridViewMassChangeForm::TKvGridViewMassChangeForm(QWidget* owner, TKvUIGridView* gridView, KvGridTableView* view)
    : TKvBaseForm(QStringLiteral("KvGridViewMassChangeForm"), owner), FGridView(gridView), FView(view) {
  // Created before any row, because addFieldRow appends its item here.
  FMassChanges = new TKvMassChanges(this);
  setWindowTitle(QStringLiteral("Nowe wartości"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);

  actSaveMassChanges = new QAction(QStringLiteral("Zapisz zmiany"), this);
  actSaveMassChanges->setObjectName(QStringLiteral("actSaveMassChanges"));
  connect(actSaveMassChanges, &QAction::triggered, this, [this] { setModalResult(mrOk); });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  dxlycLayoutControl = new KvLayoutControl(this);
  dxlycLayoutControl->setObjectName(QStringLiteral("dxlycLayoutControl"));
  dxlycLayoutControl->setFrameShape(QFrame::NoFrame);
  outer->addWidget(dxlycLayoutControl);

  // Layout work is held back until all rows are in. The size is read only after endUpdate and
  // relayout, so that the height includes them.
  dxlycLayoutControl->beginUpdate();
  KvLayoutGroup* root = dxlycLayoutControl->root();
  root->setHidden(true);
  root->setShowBorder(false);
  root->setOffsets(QMargins(5, 5, 5, 5));
  dxlgFields = root->addGroup(QStringLiteral("dxlgFields"), KvLayoutDirection::Vertical);
  dxlgFields->setShowBorder(false);
  dxlgFields->setCaptionVisible(false);
  dxlgFields->setAlignHorz(KvAlignHorz::Client);
  dxlgFields->setAlignVert(KvAlignVert::Top);
  KvLayoutGroup* bottom = root->addGroup(QStringLiteral("dxlgButtons"), KvLayoutDirection::Horizontal);
  bottom->setHidden(true);
  bottom->setAlignHorz(KvAlignHorz::Client);
  bottom->setAlignVert(KvAlignVert::Bottom);
  cxbtnSaveMassChanges = new QPushButton(QStringLiteral("Dokonaj zmian"));
  cxbtnSaveMassChanges->setObjectName(QStringLiteral("cxbtnSaveMassChanges"));
  cxbtnSaveMassChanges->setFixedSize(77, 25);
  cxbtnSaveMassChanges->setDefault(true);
  connect(cxbtnSaveMassChanges, &QPushButton::clicked, actSaveMassChanges, &QAction::trigger);
  cxbtn2 = new QPushButton(QStringLiteral("Anuluj"));
  cxbtn2->setObjectName(QStringLiteral("cxbtn2"));
  cxbtn2->setFixedSize(57, 25);
  connect(cxbtn2, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
  for (QPushButton* b : {cxbtnSaveMassChanges, cxbtn2}) {
    KvLayoutControlItem* item = bottom->addControl(b, QString(), b->objectName() + QStringLiteral("Item"));
    item->setAlignHorz(KvAlignHorz::Right);
    item->setCaptionVisible(false);
  }

  // Read once and handed to every row, so all fields are prefilled from the same selection. Three
  // selected rows give the title "Grupowa zmiana [zaznaczonych : 3]".
  const std::vector<int> selected = SelectedDataRows(view);
  setWindowTitle(QStringLiteral("Grupowa zmiana [zaznaczonych : %1]").arg(selected.size()));
  TKvCustomProvider* provider = gridView ? gridView->CurrentProvider() : nullptr;
  TKvDataSet* schema = provider ? provider->SchemaDataSet() : nullptr;
  // Without a definition or a schema the dialog opens with its buttons and no field rows.
  if (gridView && schema)
    for (int i = 0; i < gridView->Fields()->Count(); ++i) {
      auto* vf = qobject_cast<TKvGridViewField*>(gridView->Fields()->Items(i));
      if (!vf || !vf->MassChanging()) continue;
      // A view field naming no field of the data source has nothing to edit.
      auto* field = qobject_cast<TKvCustomField*>(schema->Fields()->FindByName(vf->FieldName()));
      if (field) addFieldRow(field, selected);
    }
  dxlycLayoutControl->endUpdate();
  dxlycLayoutControl->relayout();
  const int height = root->widget() ? root->widget()->sizeHint().height() : 100;
  resize(400, height + 2);
}

TKvGridViewMassChangeForm::~TKvGridViewMassChangeForm() {
  // The rows free their controls before the layout goes.
  delete FMassChanges;
  FMassChanges = nullptr;
}

// The numbers are store rows of the data set, not positions on screen, which is what rowValue in
// prefill needs. A null view gives an empty selection.
std::vector<int> TKvGridViewMassChangeForm::SelectedDataRows(KvGridTableView* view) {
  if (!view) return {};
  return view->selectedStoreRows();
}

void TKvGridViewMassChangeForm::FormClose() {
  // The placement is stored; the caller frees the dialog.
  TKvBaseForm::FormClose();
}

// The script is asked first and can only grant: its flag starts as false, and if it stays false
// the user's permission decides. For data set "Orders" and field "Price" that permission is
// "Orders.Price.mass_change".
bool TKvGridViewMassChangeForm::fieldEditable(TKvCustomField* field) {
  QVariant args(QVariantList{QVariant::fromValue<QObject*>(field), false});
  if (IKvScriptingProvider* script = KvUiScripting::ProviderOf(KvUiScripting::FormOf(FView.data()));
      script && FView) {
    script->CallFunction1(FView->objectName() + QStringLiteral("_OnMassChangeEditing"), args);
  }
  if (args.typeId() == QMetaType::QVariantList && kvVarToBool(args.toList().value(1))) return true;
  TKvCustomProvider* provider = FGridView ? FGridView->CurrentProvider() : nullptr;
  const QString dataSet = provider && provider->SchemaDataSet() ? provider->SchemaDataSet()->Name() : QString();
  return CurrentUser()->GetPermission(dataSet + QLatin1Char('.') + field->Name() + QStringLiteral(".mass_change"));
}

// Builds one row and its change item. A field that may not be edited still gets a row, but with a
// locked check box, a disabled editor and a disabled clear button.
void TKvGridViewMassChangeForm::addFieldRow(TKvCustomField* field, const std::vector<int>& selected) {
  KvLayoutGroup* row = dxlgFields->addGroup(QString(), KvLayoutDirection::Horizontal);
  row->setAlignHorz(KvAlignHorz::Client);
  row->setShowBorder(false);
  row->setCaptionVisible(false);

  const bool editable = fieldEditable(field);

  auto* check = new TcxCheckBox();
  check->setObjectName(QStringLiteral("cxcb") + field->Name());
  check->SetCaption(QString());
  check->setFixedWidth(16);
  check->SetTransparent(true);
  if (!editable) check->Properties()->SetReadOnly(true);
  check->UpdateReadOnly();

  TcxCustomEdit* edit = createEditor(field);
  edit->setObjectName(QStringLiteral("cxed") + field->Name());
  edit->setContentsMargins(0, 0, 0, 0);
  edit->setFocusPolicy(Qt::StrongFocus);
  TcxCustomEditProperties* props = edit->Properties();
  // The stored settings are loaded before the read-only flag is set, so they cannot undo the lock.
  if (!field->EditorPropertiesClassName().isEmpty() && props) LoadEditPropertiesXML(field->EditPropertiesXML(), props);
  if (props) props->SetReadOnly(!editable);
  const bool isCheck = qobject_cast<TcxCustomCheckBox*>(edit) != nullptr;
  edit->setEnabled(editable);
  // A locked editor shows no buttons (nothing to choose); an editable one keeps them.
  edit->SetButtonsVisible(editable);
  // A check box editor gets the locked colour even when it can be edited.
  paintEditor(edit, kvColorToQColor(editable && !isCheck ? kEditableColor : kLockedColor));
  // Not every properties class has this property. Setting an undeclared name would merely create a
  // dynamic property that no editor reads.
  if (props && props->metaObject()->indexOfProperty("Nullstring") >= 0)
    props->setProperty("Nullstring", QStringLiteral("(puste)"));
  if (auto* box = qobject_cast<TcxCustomCheckBox*>(edit)) box->SetTransparent(true);
  edit->SetDisabledBorderless(true);
  edit->SetFocusedHotTrack(true);
  // Comes after the property changes above, so the editor takes them over together.
  edit->ApplyProperties();

  auto* clear = new QPushButton(QStringLiteral("Wyczyść"));
  clear->setObjectName(QStringLiteral("cxbtnClear") + field->Name());

  KvLayoutControlItem* checkItem = row->addControl(check);
  checkItem->setAlignHorz(KvAlignHorz::Left);
  checkItem->setAlignVert(KvAlignVert::Center);
  checkItem->setCaptionVisible(false);
  checkItem->setWidth(16);
  KvLayoutControlItem* editItem = row->addControl(edit, field->DisplayLabel() + QLatin1Char(':'));
  editItem->setAlignHorz(KvAlignHorz::Client);
  editItem->setAlignVert(KvAlignVert::Center);
  KvLayoutControlItem* clearItem = row->addControl(clear);
  clearItem->setAlignHorz(KvAlignHorz::Right);
  clearItem->setCaptionVisible(false);

  TKvMassChange* item = FMassChanges->Add();
  item->SetControls(check, edit, clear);
  item->SetField(field);
  item->SetReadOnly(!editable);

  // The tick is set before the handler is attached. The other way round, checkBoxChanged would run
  // while the row is still being built.
  check->SetChecked(editable);
  check->OnEditValueChanged = [this, item](QObject*) { checkBoxChanged(item); };
  edit->OnEditValueChanged = [item, edit](QObject*) { item->SetValue(edit->EditValue()); };
  connect(clear, &QPushButton::clicked, this, [item, clear] {
    // The button acts only while it is enabled (its click is hooked then).
    if (item->ReadOnly() || !clear->isEnabled() || !item->Edit()) return;
    item->Edit()->SetEditValue(kvNull());
    // An editor that was empty already reports nothing: clearing is still a
    // change to Null.
    item->SetValue(kvNull());
  });
  // A required field cannot be emptied, so its clear button stays off; checkBoxChanged applies the
  // same condition.
  clear->setEnabled(editable && !field->Required());

  // The edit handler is already attached, so a prefilled value also reaches the item. The flag is
  // reset afterwards because showing the present value is not a change by the user.
  prefill(item, selected);
  item->SetChanged(false);
}

// Shows the current value only if all selected rows share it: 5, 5, 5 puts 5 in the editor, while
// 5, 5, 7 leaves it empty. A single selected row always agrees with itself.
void TKvGridViewMassChangeForm::prefill(TKvMassChange* item, const std::vector<int>& selected) {
  if (selected.empty() || !FView || !item->Field() || !item->Edit()) return;
  KvGridDataController* c = FView->controller();
  KvGridColumn* column = c ? c->columnByField(item->Field()->Name()) : nullptr;
  KvDataSet* ds = c ? c->dataSet() : nullptr;
  // A field without a grid column, or a column without a data field, leaves the editor empty.
  if (!column || !column->field || !ds) return;
  const QVariant first = ds->rowValue(selected.front(), column->field);
  for (size_t i = 1; i < selected.size(); ++i)
    if (TKvMassChange::ValuesDiffer(ds->rowValue(selected[i], column->field), first)) return;
  item->Edit()->SetEditValue(first);
}

// Ticking and unticking both discard the value. A prefilled value is therefore not restored when
// the box is ticked again; the row starts empty and unchanged.
void TKvGridViewMassChangeForm::checkBoxChanged(TKvMassChange* item) {
  TcxCheckBox* check = item->CheckBox();
  TcxCustomEdit* edit = item->Edit();
  if (!check || !edit) return;
  // A locked row keeps its controls disabled whatever the check box says.
  if (!item->ReadOnly()) {
    const bool on = check->Checked();
    edit->setEnabled(on);
    if (QPushButton* clear = item->ClearButton()) clear->setEnabled(on && item->Field() && !item->Field()->Required());
  }
  edit->SetEditValue(kvUnassigned());
  // Set directly as well, because an editor that was already empty may not report a change.
  item->SetValue(kvUnassigned());
  // Must come last, since the two calls above may pass through the item as if the user had entered
  // something.
  item->SetChanged(false);
}
