/*
 * Turns the design-time description of a table grid into a live runtime view and keeps the two in
 * step. Compose finds or creates the hosting grid, adds a runtime view to it as a level, links
 * that view to the data provider and then composes the children as detail levels below it. The
 * runtime view is reached through the wrapped object, and IsComposed guards the calls that need
 * it, so before composition and during destruction they do nothing or return empty results. Option
 * setters store their value first, and some then push it to a composed view.
 */
#include "framework/ui/grid/TKvUIGridView.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/grid/KvGridChartDescription.h"
#include "framework/ui/grid/TKvGrid.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/views/KvViewDesign.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaProperty>

// ---- options ----------------------------------------------------------------

TKvUIGridViewOptions::TKvUIGridViewOptions(TKvUIGridView* view) : TKvUICustomViewOptions(view) {}

// The cast is unchecked; it holds because the constructor takes nothing but a TKvUIGridView.
TKvUIGridView* TKvUIGridViewOptions::GridView() const { return static_cast<TKvUIGridView*>(View()); }

TKvUIGridViewOptionsBehavior::TKvUIGridViewOptionsBehavior(TKvUIGridView* view) : TKvUIGridViewOptions(view) {}

TKvUIGridViewOptionsBehavior::~TKvUIGridViewOptionsBehavior() {
  delete link_;
  link_ = nullptr;
}

QString TKvUIGridViewOptionsBehavior::DblClickLinkClassName() const {
  return link_ ? QString::fromLatin1(link_->metaObject()->className()) : QString();
}

void TKvUIGridViewOptionsBehavior::SetDblClickLinkClassName(const QString& v) {
  SetDblClickPageLinkClass(v.isEmpty() ? nullptr : PageLinkClasses().FindClass(v));
}

// Replaces the link object by a new one of the given class; null just removes it. The old link and
// its settings are deleted, but setting the same class again returns early and keeps them. The
// class needs an invokable constructor taking a QObject*. An object that is not a
// TKvCustomPageLink is deleted at once and link_ stays null.
void TKvUIGridViewOptionsBehavior::SetDblClickPageLinkClass(const QMetaObject* value) {
  if (value == linkClass_) return;
  delete link_;
  link_ = nullptr;
  linkClass_ = value;
  if (value) {
    QObject* made = value->newInstance(Q_ARG(QObject*, this));
    link_ = qobject_cast<TKvCustomPageLink*>(made);
    if (!link_) delete made;
  }
  Changed(ectLight);
}

bool TKvUIGridViewOptionsBehavior::IsStored(const QMetaProperty& property) const {
  const char* name = property.name();
  // Both properties describe the same link object, so without one neither is written.
  if (qstrcmp(name, "DblClickPageLink") == 0 || qstrcmp(name, "DblClickLinkClassName") == 0) return link_ != nullptr;
  return TKvUIGridViewOptions::IsStored(property);
}

void TKvUIGridViewOptionsData::designEditable(bool value, bool cellSelect) {
  TKvUIGridView* view = GridView();
  // Acts when an option is switched on by a designer; switching off, loading and running leave the
  // other properties alone. Deleting passes cellSelect as false and so does not touch cell
  // selection.
  if (!value || !view || !KvViewDesign::DesigningNotLoading(view)) return;
  if (cellSelect) view->OptionsSelection()->SetCellSelect(true);
  view->SetReadOnly(false);
}

void TKvUIGridViewOptionsData::toRuntime() {
  TKvUIGridView* view = GridView();
  if (!view || !view->IsComposed()) return;
  TKvGridDBTableView* rt = view->RuntimeView();
  // Starts from the view's current options, so that settings other than these four survive the
  // write back.
  KvGridTableView::Options o = rt->options();
  o.appending = appending_;
  o.deleting = deleting_;
  o.editing = editing_;
  o.inserting = inserting_;
  rt->setOptions(o);
}

void TKvUIGridViewOptionsData::SetAppending(bool v) {
  // An unchanged value stops here, so neither the design rules nor the runtime view are touched
  // again.
  if (!set(appending_, v)) return;
  designEditable(v, true);
  toRuntime();
}

void TKvUIGridViewOptionsData::SetDeleting(bool v) {
  if (!set(deleting_, v)) return;
  designEditable(v, false);
  toRuntime();
}

void TKvUIGridViewOptionsData::SetEditing(bool v) {
  if (!set(editing_, v)) return;
  designEditable(v, true);
  toRuntime();
}

void TKvUIGridViewOptionsData::SetInserting(bool v) {
  if (!set(inserting_, v)) return;
  designEditable(v, true);
  toRuntime();
}

void TKvUIGridViewOptionsData::SetMassChanging(bool v) {
  if (!set(massChanging_, v)) return;
  // Multiple selection is switched on along with mass changing, but switching mass changing off
  // leaves it on.
  if (v && GridView()) GridView()->OptionsSelection()->SetMultiSelect(true);
}

void TKvUIGridViewOptionsSelection::SetCellSelect(bool v) {
  if (!set(cellSelect_, v)) return;
  TKvUIGridView* view = GridView();
  if (!view || !view->IsComposed()) return;
  KvGridTableView::Options o = view->RuntimeView()->options();
  o.cellSelect = v;
  view->RuntimeView()->setOptions(o);
}

void TKvUIGridViewOptionsView::SetShowEditButtons(KvGridUi::TcxGridShowEditButtons v) {
  if (!set(showEditButtons_, v)) return;
  TKvUIGridView* view = GridView();
  if (!view || !view->IsComposed()) return;
  KvGridTableView::Options o = view->RuntimeView()->options();
  // Converts by number, so both enumerations must list their values in the same order.
  o.showEditButtons = static_cast<KvGridShowEditButtons>(v);
  view->RuntimeView()->setOptions(o);
}

// ---- validator --------------------------------------------------------------

bool TKvUIGridViewValidator::ValidateItem(TKvUIContainer*, TKvUIElement* item) {
  if (!item) return false;
  // Walks up the class chain comparing names, so descendants pass too: TKvUIFileBrowserGridView
  // fails at its own name and is accepted at its base, TKvUIGridView.
  for (const QMetaObject* m = item->metaObject(); m; m = m->superClass()) {
    const char* name = m->className();
    if (qstrcmp(name, "TKvUIGridView") == 0 || qstrcmp(name, "TKvUIChartView") == 0) return true;
  }
  return false;
}

// ---- the element ------------------------------------------------------------

TKvUIGridView::TKvUIGridView(QObject* owner)
    : TKvUICustomView(owner),
      optionsBehavior_(new TKvUIGridViewOptionsBehavior(this)),
      optionsCustomize_(new TKvUIGridViewOptionsCustomize(this)),
      optionsData_(new TKvUIGridViewOptionsData(this)),
      optionsSelection_(new TKvUIGridViewOptionsSelection(this)),
      optionsView_(new TKvUIGridViewOptionsView(this)) {
  SetAlignVert(KvUi::avClient);
  SetCanValidate(true);
}

TKvUIGridView::~TKvUIGridView() {
  // The runtime view outlives the element when the form is still open: it
  // forgets its definition and keeps working without one.
  TKvGridDBTableView* rt = RuntimeView();
  // From here on IsComposed is false, so calls that come back to this element during the teardown
  // return early. The runtime view had to be fetched before this.
  MarkDestroying();
  // A runtime view that already points to another definition is left as it is.
  if (rt && rt->GetView() == this) {
    // Leaving a shared provider takes this view's grid filter along.
    rt->SetProvider(nullptr);
    rt->SetView(nullptr);
  }
  delete optionsBehavior_;
  delete optionsCustomize_;
  delete optionsData_;
  delete optionsSelection_;
  delete optionsView_;
  optionsBehavior_ = nullptr;
  optionsCustomize_ = nullptr;
  optionsData_ = nullptr;
  optionsSelection_ = nullptr;
  optionsView_ = nullptr;
}

void TKvUIGridView::SetDragAndDropFiles(bool v) {
  if (v == dragAndDropFiles_) return;
  dragAndDropFiles_ = v;
  Changed(ectLight);
  if (TKvGrid* g = Grid()) g->updateAcceptDrops();
}

void TKvUIGridView::SetGridMode(bool v) {
  if (v == gridMode_) return;
  gridMode_ = v;
  Changed(ectLight);
  // Grid mode excludes the other two modes, while those two may be on together. Each setter clears
  // its opposite by passing false, and a false value clears nothing further, so the calls cannot
  // loop: SetSmartRefresh(true) calls SetGridMode(false), which stops there.
  if (v) {
    SetDetailInSQLMode(false);
    SetSmartRefresh(false);
  }
}

void TKvUIGridView::SetDetailInSQLMode(bool v) {
  if (v == detailInSQLMode_) return;
  detailInSQLMode_ = v;
  Changed(ectLight);
  if (v) SetGridMode(false);
}

void TKvUIGridView::SetSmartRefresh(bool v) {
  if (v == smartRefresh_) return;
  smartRefresh_ = v;
  Changed(ectLight);
  if (v) SetGridMode(false);
}

void TKvUIGridView::SetPopupMenu(bool v) {
  if (v == popupMenu_) return;
  popupMenu_ = v;
  Changed(ectLight);
}

void TKvUIGridView::SetPopupMenuElement(const QString& v) {
  if (v == popupMenuElement_) return;
  popupMenuElement_ = v;
  Changed(ectLight);
}

TKvGridDBTableView* TKvUIGridView::RuntimeView() const { return qobject_cast<TKvGridDBTableView*>(WrappedObject()); }

TKvGrid* TKvUIGridView::Grid() const {
  TKvGridDBTableView* rt = RuntimeView();
  // The runtime view sits somewhere inside its grid, so the search climbs the parent widgets.
  // Without a runtime view the loop does not start and the result is null.
  for (QWidget* w = rt; w; w = w->parentWidget())
    if (auto* g = qobject_cast<TKvGrid*>(w)) return g;
  return nullptr;
}

bool TKvUIGridView::IsComposed() const { return !IsDestroying() && RuntimeView() != nullptr; }

bool TKvUIGridView::IsStored(const QMetaProperty& property) const { return TKvUICustomView::IsStored(property); }

TKvUIContainerValidatorClass TKvUIGridView::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIGridViewValidator>();
}

void TKvUIGridView::Changed(TKvElementChangeType type) {
  // A structural change while designing makes the users' stored layouts stale.
  if ((type == ectHard || type == ectMedium) && KvViewDesign::DesigningNotLoading(this))
    SetGUID(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
  // The base is told of a light change whatever the type was; the heavier types matter just for
  // the new GUID above.
  TKvUICustomView::Changed(ectLight);
}

// ---- composing --------------------------------------------------------------

KvGridHost TKvUIGridView::HostGrid(TKvUIElement* view, QObject* owner, const QString& itemCaption) {
  KvGridHost host;
  // Picks where a view goes. Below a composed grid view it shares the parent's grid and hangs
  // under the parent's level, and newItem stays unset. Otherwise the owner must be a layout group,
  // which receives a new grid, and parentLevel stays null. Callers tell the two cases apart by
  // these two members.
  auto* parentView = qobject_cast<TKvUIGridView*>(view->Parent());
  if (parentView && parentView->IsComposed()) {
    host.grid = parentView->Grid();
    host.parentLevel = host.grid ? host.grid->levelOf(parentView->RuntimeView()) : nullptr;
  }
  if (host.grid) return host;
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  if (!group)
    throw EKvException(
        QStringLiteral("Widok [%1] można umieścić tylko w grupie układu albo w innym widoku tabeli").arg(view->Name()));
  host.grid = new TKvGrid();
  host.newItem = group->addControl(host.grid, itemCaption, view->Name());
  host.newItem->setCaptionVisible(false);
  return host;
}

// Builds the runtime view and returns the grid holding it, which for a detail view is the parent's
// grid. Dataset must be set, or nothing is built. The level has to exist before ComposeChildren
// runs, because child grid views look for this view's grid and level in HostGrid.
QObject* TKvUIGridView::Compose(QObject* owner) {
  if (Dataset().isEmpty())
    throw EKvException(QStringLiteral("Niezdefiniowana właściwość Dataset dla widoku [%1]").arg(Name()));
  BeforeCompose(owner);
  const KvGridHost host = HostGrid(this, owner, QStringLiteral("Widok, tabela"));
  TKvGrid* grid = host.grid;
  KvGridLevel* parentLevel = host.parentLevel;
  if (host.newItem) {
    SetLayoutItem(host.newItem);
    ApplyToLayoutItem();
  }
  // Declared outside the try block so that the handler can lift the busy state. It is still null
  // when CreateLevelView throws, and then there is nothing to lift.
  TKvGridDBTableView* rt = nullptr;
  try {
    CreateLevelView(grid, parentLevel);
    rt = RuntimeView();
    if (rt) rt->setBusy(true);
    grid->setEnabled(Enabled());
    // A detail view shares its parent's grid, so it does not decide whether the layout item shows.
    if (!parentLevel && LayoutItem()) LayoutItem()->setVisible(Visible());
    // Child grid views and charts become detail levels under this level.
    ComposeChildren(owner);
  } catch (...) {
    if (rt) rt->setBusy(false);
    throw;
  }
  if (rt) {
    rt->setBusy(false);
    // Comes after the children are composed and the busy state is lifted; a view with isRestored_
    // set keeps the column widths it has.
    if (!isRestored_) rt->bestFit();
  }
  AfterCompose(owner);
  // The runtime view decides once which columns may be edited.
  EditingChanged(nullptr);
  return grid;
}

// The order matters: the view must be in the grid and set as the wrapped object before Link, which
// finds it through RuntimeView. Link also creates the columns, so they exist by the time the view
// and its editors are initialized.
void TKvUIGridView::CreateLevelView(TKvGrid* grid, KvGridLevel* parentLevel) {
  auto* rt = new TKvGridDBTableView();
  grid->addView(rt, parentLevel, Caption());
  SetWrappedObject(rt);
  rt->controller()->setGridMode(gridMode_);
  Link();
  // A detail level keys its rows by the master-detail fields of its data source.
  if (parentLevel)
    if (TKvCustomProvider* p = CurrentProvider(); p && p->SchemaDataSet()) {
      TKvMasterDetailsOptions* md = p->SchemaDataSet()->MasterDetailsOptions();
      rt->controller()->setMasterKeyFieldNames(md->MasterFields());
      rt->controller()->setDetailKeyFieldNames(md->DetailFields());
    }
  rt->InitializeElement(this);
  rt->InitializeEditors(CurrentProvider(), this);
  grid->updateAcceptDrops();
}

// Connects the runtime view to its provider; with no provider the view stays unlinked. The data
// source must be set before UpdateItems, which reads the fields from the controller's data set,
// and the provider is handed over last, when the columns are there.
void TKvUIGridView::Link() {
  TKvGridDBTableView* rt = RuntimeView();
  if (!rt) return;
  TKvCustomProvider* p = LinkProvider();
  if (!p) return;
  KvGridDataController* c = rt->controller();
  c->setKeyFieldNames(p->GetKeyFieldNames());
  c->setDataSource(p->DataSource());
  UpdateItems(true);
  rt->SetProvider(p);
}

void TKvUIGridView::Unlink() {
  if (!IsComposed()) return;
  // The columns stay, so a later Link finds them and adds just those missing.
  RuntimeView()->controller()->setDataSource(nullptr);
  RuntimeView()->SetProvider(nullptr);
}

void TKvUIGridView::UpdateItems(bool updateFields) {
  if (!IsComposed()) return;
  KvGridDataController* c = RuntimeView()->controller();
  if (updateFields) {
    if (KvDataSet* ds = c->dataSet()) {
      // A column is named after the view without "GridView", followed by the field: a view
      // "OrdersGridView" with a field "id" gives "Ordersid". Fields that already have a column are
      // skipped, so repeated calls add no duplicates.
      const QString prefix = QString(RuntimeView()->objectName()).remove(QStringLiteral("GridView"));
      for (KvField* f : ds->fields())
        if (!c->columnByField(f->fieldName())) c->addColumn(prefix + f->fieldName(), f->fieldName());
    }
  }
  // Binding follows the adding so that new columns are bound too, and the rows are rebuilt on the
  // bound columns.
  c->bindColumns();
  c->rebuild();
}

void TKvUIGridView::BeginLocate() {
  if (IsComposed()) RuntimeView()->controller()->beginLocate();
}

void TKvUIGridView::EndLocate() {
  if (IsComposed()) RuntimeView()->controller()->endLocate();
}

void TKvUIGridView::BeginUpdate() {
  // Qt keeps this as a flag and not as a count, so with nested pairs the first EndUpdate already
  // turns painting back on.
  if (IsComposed()) RuntimeView()->setUpdatesEnabled(false);
}

void TKvUIGridView::EndUpdate() {
  if (IsComposed()) RuntimeView()->setUpdatesEnabled(true);
}

void TKvUIGridView::Lock() {
  // This is the same busy state that Compose sets and lifts around its own work.
  if (IsComposed()) RuntimeView()->setBusy(true);
}

void TKvUIGridView::Unlock() {
  if (IsComposed()) RuntimeView()->setBusy(false);
}

void TKvUIGridView::SetFocus() {
  if (TKvGrid* g = Grid(); g && IsComposed()) RuntimeView()->setFocus();
}

bool TKvUIGridView::IsAutoEditField(const QString& fieldName) {
  auto* f = qobject_cast<TKvGridViewField*>(Fields()->FieldByName(fieldName));
  // A field of another class than TKvGridViewField counts as not auto-editing.
  return f && f->AutoEditing();
}

void TKvUIGridView::EditingChanged(QObject*) {
  TKvGrid* g = Grid();
  if (!g || !IsComposed()) return;
  // Posted, not sent, so the grid handles it once control is back in the event loop, after Compose
  // has finished. A grid can hold several levels, so the event carries the runtime view it
  // concerns. Qt owns the event after posting and deletes it.
  auto* e = new KvPostedEvent(WM_KV_EDITING_CHANGED);
  e->setWObject(RuntimeView());
  QCoreApplication::postEvent(g, e);
}

QVariant TKvUIGridView::FocusedRecord() const {
  if (!IsComposed()) return {};
  KvGridDataController* c = RuntimeView()->controller();
  const int row = c->focusedRow();
  // With no focused row, or on a row that carries no record, the result is an invalid QVariant.
  if (row < 0 || !c->isDataRow(row)) return {};
  return c->recordId(row);
}

QVariantList TKvUIGridView::GetSelectedKeyList() {
  if (!IsComposed()) return {};
  return RuntimeView()->GetSelectedKeyValues();
}

void TKvUIGridView::GetSelectedKeyValues(QVariant& array) {
  // Leaves the caller's variant untouched before composition, whereas GetSelectedKeyList returns
  // an empty list then.
  if (!IsComposed()) return;
  array = QVariant(GetSelectedKeyList());
}

void TKvUIGridView::SynchronizeTableWithChart(const KvGridChartDescription& chart) {
  if (IsComposed()) RuntimeView()->SynchronizeTableWithChart(chart);
}

// ---- copying ----------------------------------------------------------------

void TKvUIGridView::Assign(const QObject* source) {
  // Copies through the setters, so the rules between options apply and a composed view follows. A
  // source of another class skips this block and goes to the base alone.
  if (auto* src = qobject_cast<const TKvUIGridView*>(source)) {
    SetDetailInSQLMode(src->DetailInSQLMode());
    SetDragAndDropFiles(src->DragAndDropFiles());
    SetGridMode(src->GridMode());
    SetSmartRefresh(src->SmartRefresh());
    TKvUIGridViewOptionsBehavior* b = optionsBehavior_;
    const TKvUIGridViewOptionsBehavior* sb = src->OptionsBehavior();
    b->SetAlwaysShowEditor(sb->AlwaysShowEditor());
    // The class name comes first because it creates the link object whose settings the next line
    // fills.
    b->SetDblClickLinkClassName(sb->DblClickLinkClassName());
    if (b->DblClickPageLink() && sb->DblClickPageLink()) b->DblClickPageLink()->Assign(sb->DblClickPageLink());
    b->SetDefaultColumnFilteredItemsList(sb->DefaultColumnFilteredItemsList());
    b->SetDefaultSaveFilterOnExit(sb->DefaultSaveFilterOnExit());
    b->SetDefaultSaveSortingOnExit(sb->DefaultSaveSortingOnExit());
    b->SetDefaultShowFindPanel(sb->DefaultShowFindPanel());
    b->SetEditAutoHeight(sb->EditAutoHeight());
    b->SetHotTrack(sb->HotTrack());
    b->SetSortOnIncSearch(sb->SortOnIncSearch());
    optionsCustomize_->SetColumnsQuickCustomization(src->OptionsCustomize()->ColumnsQuickCustomization());
    optionsCustomize_->SetDataRowFixing(src->OptionsCustomize()->DataRowFixing());
    const TKvUIGridViewOptionsData* sd = src->OptionsData();
    optionsData_->SetAppending(sd->Appending());
    optionsData_->SetDeleting(sd->Deleting());
    optionsData_->SetEditing(sd->Editing());
    optionsData_->SetInserting(sd->Inserting());
    optionsData_->SetMassChanging(sd->MassChanging());
    const TKvUIGridViewOptionsSelection* ss = src->OptionsSelection();
    // Selection is copied after the data options, whose setters can switch cell and multiple
    // selection on. The source's own values therefore win: with MassChanging true and MultiSelect
    // false in the source, the copy first gets MultiSelect true and ends with false.
    optionsSelection_->SetCellSelect(ss->CellSelect());
    optionsSelection_->SetHideSelection(ss->HideSelection());
    optionsSelection_->SetInvertSelect(ss->InvertSelect());
    optionsSelection_->SetMultiSelect(ss->MultiSelect());
    optionsSelection_->SetUnselectFocusedRecordOnExit(ss->UnselectFocusedRecordOnExit());
    optionsSelection_->SetUseStandardMouseWheel(ss->UseStandardMouseWheel());
    TKvUIGridViewOptionsView* v = optionsView_;
    const TKvUIGridViewOptionsView* sv = src->OptionsView();
    v->SetCellAutoHeight(sv->CellAutoHeight());
    v->SetCellEndEllipsis(sv->CellEndEllipsis());
    v->SetCellTextMaxLineCount(sv->CellTextMaxLineCount());
    v->SetColumnAutoWidth(sv->ColumnAutoWidth());
    v->SetFooter(sv->Footer());
    v->SetExpandButtonsForEmptyDetails(sv->ExpandButtonsForEmptyDetails());
    v->SetGridLines(sv->GridLines());
    v->SetGroupByBox(sv->GroupByBox());
    v->SetGroupByHeaderLayout(sv->GroupByHeaderLayout());
    v->SetHeader(sv->Header());
    v->SetHeaderAutoHeight(sv->HeaderAutoHeight());
    v->SetIndicator(sv->Indicator());
    v->SetNavigator(sv->Navigator());
    v->SetNewItemRow(sv->NewItemRow());
    v->SetScrollBars(sv->ScrollBars());
    v->SetShowEditButtons(sv->ShowEditButtons());
    SetPopupMenu(src->PopupMenu());
    SetPopupMenuElement(src->PopupMenuElement());
  }
  TKvUICustomView::Assign(source);
}
