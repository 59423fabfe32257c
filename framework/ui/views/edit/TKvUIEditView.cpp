/*
 * Builds an edit form inside a layout group and keeps its items in step with the data provider.
 * Compose creates the group, links the provider and adds one item for each visible field;
 * afterwards the group itself is the list of items, which Items() reads back on every call.
 * Provider notifications arrive at DataSetChanged, RecordChanged and EditingChanged, which work
 * inside an update bracket, and the EndUpdate that brings the lock count to zero forces a refresh.
 * Before Compose sets the layout item, Group() is null and Items() is empty.
 */
#include "framework/ui/views/edit/TKvUIEditView.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/elements/KvUiLayoutMap.h"
#include "framework/ui/views/edit/TKvEditViewItem.h"
#include "framework/ui/views/edit/TKvEditViewLayoutGroup.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/editors/TcxCustomEditProperties.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <memory>

namespace {

const QString kDefaultCaption = QStringLiteral("Widok, szczegóły");

bool isEditingState(TDataSetState s) { return s == dsEdit || s == dsInsert || s == dsSetKey; }

// Calls f inside the view's update bracket; the bracket closes on every way out.
template <class F>
void inUpdate(TKvUIEditView* view, F&& f) {
  // Opened before the try, so a BeginUpdate that throws is not matched by an EndUpdate.
  view->BeginUpdate();
  try {
    f();
  } catch (...) {
    view->EndUpdate();
    throw;
  }
  view->EndUpdate();
}

// The same with the layout control's batch.
template <class F>
void inLayoutBatch(KvLayoutControl* control, F&& f) {
  if (control) control->beginUpdate();
  try {
    f();
  } catch (...) {
    if (control) control->endUpdate();
    throw;
  }
  if (control) control->endUpdate();
}

}  // namespace

TKvUIEditView::TKvUIEditView(QObject* owner) : TKvUICustomView(owner) {
  SetAutoEdit(false);
  SetLayoutDirection(KvUi::ldVertical);
  SetShowBorder(true);
  SetShowCaption(false);
  SetAlignHorz(KvUi::ahParentManaged);
  SetReadOnly(false);  // the base view starts read-only
}

TKvUIEditView::~TKvUIEditView() {
  MarkDestroying();
  // The group stays with the page; it forgets its view.
  if (auto* group = qobject_cast<TKvEditViewLayoutGroup*>(LayoutItem())) group->SetView(nullptr);
  SetLayoutItem(nullptr);
}

// ---- properties -------------------------------------------------------------

void TKvUIEditView::SetAutoEdit(bool value) {
  if (value == autoEdit_) return;
  // A read-only view stores false even when asked for true, so ReadOnly has to be off before
  // auto-edit can be turned on.
  autoEdit_ = value && !ReadOnly();
  Changed(ectLight);
}

void TKvUIEditView::SetLayoutDirection(KvUi::TdxLayoutDirection value) {
  if (value == layoutDirection_) return;
  layoutDirection_ = value;
  Changed(ectLight);
}

void TKvUIEditView::SetShowBorder(bool value) {
  if (value == showBorder_) return;
  showBorder_ = value;
  Changed(ectLight);
}

void TKvUIEditView::SetShowCaption(bool value) {
  if (value == showCaption_) return;
  showCaption_ = value;
  Changed(ectHard);
}

void TKvUIEditView::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvUIEditView*>(source)) {
    SetAutoEdit(src->AutoEdit());
    SetLayoutDirection(src->LayoutDirection());
    SetShowBorder(src->ShowBorder());
    SetShowCaption(src->ShowCaption());
  }
  TKvUICustomView::Assign(source);
}

int TKvUIEditView::GetVisibleFieldsCount() const {
  int n = 0;
  TKvCustomViewFields* fields = Fields();
  for (int i = 0; i < fields->Count(); ++i)
    if (fields->Items(i)->Visible()) ++n;
  return n;
}

KvLayoutGroup* TKvUIEditView::Group() const {
  KvLayoutItem* item = LayoutItem();
  return item && item->isGroup() ? static_cast<KvLayoutGroup*>(item) : nullptr;
}

// Takes direct children only, in the group's own order, which is also the order NextEditableEditor
// follows.
QList<TKvEditViewItem*> TKvUIEditView::Items() const {
  QList<TKvEditViewItem*> out;
  if (KvLayoutGroup* g = Group())
    for (KvLayoutItem* child : g->items())
      if (auto* item = qobject_cast<TKvEditViewItem*>(child)) out.append(item);
  return out;
}

// ---- composing --------------------------------------------------------------

QObject* TKvUIEditView::Compose(QObject* owner) {
  if (Dataset().isEmpty())
    throw EKvException(QStringLiteral("Niezdefiniowana właściwość Dataset [%1]").arg(Name()));
  auto* ownerGroup = qobject_cast<KvLayoutGroup*>(owner);
  if (!ownerGroup) return nullptr;
  auto* group = new TKvEditViewLayoutGroup();
  group->setCaptionVisible(showCaption_);
  const QString caption = Caption();
  group->setCaption(caption.isEmpty() || caption == GetClassDescription() ? kDefaultCaption : caption);
  group->setDirection(KvToLayout(layoutDirection_));
  group->setShowBorder(showBorder_);
  group->setLocked(true);
  group->setCanDragDrop(false);
  ownerGroup->addItem(group);
  // Must come before composeItems, which adds its items to Group(), and Group() reads
  // LayoutItem(). Link also has to run first, because composeItems prefers the field definitions
  // of the current provider.
  SetLayoutItem(group);
  SetWrappedObject(group);
  TKvUICustomView::Compose(owner);
  Link();
  if (GetVisibleFieldsCount() == 0)
    throw EKvException(QStringLiteral("Brak widocznych kolumn dla źródła danych [%1]").arg(Dataset()));
  composeItems();
  group->setVisible(Visible());
  return group;
}

void TKvUIEditView::composeItems() {
  KvLayoutGroup* group = Group();
  // The provider's definition; without a provider (a form that is not a page)
  // the schema's, so that the editors still show, unbound.
  TKvCustomProvider* provider = CurrentProvider();
  TKvDataSet* schemaDataSet = provider ? provider->SchemaDataSet() : nullptr;
  if (!schemaDataSet)
    if (TKvSchema* schema = SchemaIfAlive()) schemaDataSet = schema->GetDatasetByName(Dataset());
  BeginUpdate();
  try {
    TKvEditViewFields* fields = static_cast<TKvEditViewFields*>(Fields());
    for (int i = 0; i < fields->Count(); ++i) {
      TKvEditViewField* viewField = fields->Items(i);
      if (!viewField->Visible()) continue;
      TKvField* field = nullptr;
      if (schemaDataSet && schemaDataSet->Fields())
        field = qobject_cast<TKvField*>(schemaDataSet->Fields()->FindByName(viewField->FieldName()));
      // One missing field stops the whole composition. With neither a provider data set nor a
      // schema, this happens at the first visible view field.
      if (!field) throw EKvException(QStringLiteral("brak pola [%1] w schemacie").arg(viewField->FieldName()));
      auto* item = new TKvEditViewItem();
      group->addItem(item);
      item->Setup(this, field, viewField);
    }
  } catch (...) {
    // Forced, because an unforced Refresh returns at once for a read-only view. It runs on the
    // failure path too, so items already added are brought up to date.
    if (ReadOnly()) Refresh(true);
    EndUpdate();
    throw;
  }
  if (ReadOnly()) Refresh(true);
  EndUpdate();
}

// ---- the observer side ------------------------------------------------------

void TKvUIEditView::Link() { LinkProvider(); }

// The base closes its bracket before the count goes down. From a count of 2, the first call leaves
// 1 and does nothing more; the second reaches 0 and refreshes. That refresh is forced, so it also
// covers read-only views and disabled data controls. A surplus call is clamped back to 0 and
// refreshes again.
void TKvUIEditView::EndUpdate() {
  TKvUICustomView::EndUpdate();
  --updateLockCount_;
  if (updateLockCount_ <= 0) {
    updateLockCount_ = 0;
    Refresh(true);
  }
}

// Disables the group before the items drop their data source; Unlock works in reverse, so the
// group is enabled again only after the items are bound.
void TKvUIEditView::Lock() {
  if (KvLayoutGroup* g = Group()) g->setEnabled(false);
  for (TKvEditViewItem* item : Items()) item->Unlink();
}

void TKvUIEditView::Unlock() {
  for (TKvEditViewItem* item : Items()) item->Link();
  if (KvLayoutGroup* g = Group()) g->setEnabled(true);
}

// A false from the base stays false even if each editor passes. Hidden items are skipped. If the
// second of three visible editors fails, the third is validated only when validateAllEditors is
// true.
bool TKvUIEditView::ValidateEditors(bool validateAllEditors) {
  bool result = TKvUICustomView::ValidateEditors(validateAllEditors);
  if (!CanValidate()) return result;
  for (TKvEditViewItem* item : Items()) {
    if (!item->isVisible()) continue;
    if (!item->ValidateEdit()) {
      result = false;
      if (!validateAllEditors) break;
    }
  }
  return result;
}

void TKvUIEditView::DataSetChanged(QObject* sender) {
  inUpdate(this, [&] {
    TKvUICustomView::DataSetChanged(sender);
    Refresh(false);
  });
}

void TKvUIEditView::RecordChanged(QObject* sender, KvField* field) {
  inUpdate(this, [&] {
    TKvUICustomView::RecordChanged(sender, field);
    Refresh(false);
  });
}

void TKvUIEditView::EditingChanged(QObject* sender) {
  inUpdate(this, [&] {
    if (Group()) {
      TKvCustomProvider* p = CurrentProvider();
      const bool browsing = !p || !isEditingState(p->State());
      // Having no provider counts as browsing. In dsEdit the flag is cleared; while browsing it is
      // set, unless AutoEdit is on, which keeps it false in both cases.
      for (TKvEditViewItem* item : Items()) item->SetReadOnly(browsing && !AutoEdit());
    }
    TKvUICustomView::EditingChanged(sender);
    postEditingChanged();
  });
}

// Swallows exceptions so that a failed notification cannot break off EditingChanged. Without a
// page form nothing is posted; otherwise ownership of the event moves into kvPostMessage.
void TKvUIEditView::postEditingChanged() {
  try {
    QObject* form = PageForm();
    if (!form) return;
    auto event = std::make_unique<KvPostedEvent>(WM_KV_EDITING_CHANGED, 0, 0);
    event->setWObject(this);
    kvPostMessage(form, std::move(event));
  } catch (...) {
  }
}

// ---- the composed control ---------------------------------------------------

void TKvUIEditView::SetFocus() {
  try {
    if (!CanSetFocus() || !Group()) return;
    // Walks the whole tree rather than Items(), because the editor sits in a control item nested
    // inside its TKvEditViewItem, possibly one row deeper.
    for (KvLayoutItem* item : Group()->descendants()) {
      auto* ci = qobject_cast<KvLayoutControlItem*>(item);
      auto* edit = ci ? qobject_cast<TcxCustomEdit*>(ci->hostedWidget()) : nullptr;
      if (!edit || !edit->isEnabled() || !edit->isVisible() || edit->focusPolicy() == Qt::NoFocus) continue;
      if (edit->Properties() && edit->Properties()->ReadOnly()) continue;
      edit->setFocus(Qt::OtherFocusReason);
      return;
    }
  } catch (...) {
  }
}

// Searches forward without wrapping, so the last item yields null. If from is not in the list,
// indexOf gives -1 and the search starts at item 0.
QWidget* TKvUIEditView::NextEditableEditor(const TKvEditViewItem* from) const {
  const QList<TKvEditViewItem*> items = Items();
  const int start = items.indexOf(const_cast<TKvEditViewItem*>(from));
  for (int i = start + 1; i < items.size(); ++i) {
    TKvEditViewItem* item = items[i];
    // HasEditor is tested first because Edit() would build a missing editor.
    if (!item->HasEditor() || !item->isActuallyVisible()) continue;
    TcxCustomEdit* edit = item->Edit();
    if (edit->isEnabled() && edit->focusPolicy() != Qt::NoFocus && edit->IsEditable()) return edit;
  }
  return nullptr;
}

// An unforced call gives way to an update lock, disabled data controls or a read-only view; a
// forced one ignores all three and needs only the group.
void TKvUIEditView::Refresh(bool forceRefresh) {
  KvLayoutGroup* group = Group();
  if (!group) return;
  TKvCustomProvider* p = CurrentProvider();
  const bool controlsDisabled = p && p->DataSet() && p->DataSet()->controlsDisabled();
  if (!forceRefresh && (IsUpdateLocked() || controlsDisabled || ReadOnly())) return;
  inLayoutBatch(group->control(), [&] {
    for (TKvEditViewItem* item : Items()) {
      // One item that cannot refresh must not leave the others as they were.
      try {
        item->Refresh(this, forceRefresh);
      } catch (...) {
      }
    }
  });
}
