/*
 * Shows the rows of a provider's data set in a grid and applies a stored view definition to it.
 * Controller callbacks set in the constructor carry filter and sort changes on to the provider,
 * while the page script can step into editing, button clicks, link clicks and file drops.
 * InitializeElement copies the definition's options into the grid; InitializeEditors then matches
 * fields to columns and ends by restoring the user's stored layout, so that the user's choices are
 * applied over the definition's. The destructor writes that layout back under the definition's
 * GUID. Definition and provider may die before the view, so both are reached through accessors
 * that return null once destruction has begun.
 */
#include "framework/ui/grid/TKvGridDBTableView.h"

#include "framework/core/KvScriptEventNames.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/core/session/TUser.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/grid/KvGridSettings.h"
#include "framework/ui/grid/KvGridStyleOf.h"
#include "framework/ui/grid/KvGridViewRules.h"
#include "framework/ui/grid/TKvGridCustomizationForm.h"
#include "framework/ui/grid/TKvUIFileBrowserGridView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/grid/KvGridChartDescription.h"
#include "framework/ui/pagelinks/KvOpenPageLink.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/views/TKvGridViewField.h"
#include "platform/base/KvColor.h"
#include "platform/base/KvKeys.h"
#include "platform/widgets/editors/KvOtherEditProperties.h"
#include "platform/widgets/editors/KvTextEditProperties.h"
#include "platform/widgets/grid/KvGridEditProperties.h"
#include "platform/widgets/grid/KvGridEditRegistry.h"
#include "platform/widgets/grid/KvGridEditorKindProperties.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/base/KvUiService.h"
#include "platform/os/KvOs.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvSettings.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/grid/KvGridDataController.h"

#include <QtCore/QCollator>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>

namespace {

// The name of the grid's own entry among the provider's filters. GridFilterChanging creates the
// entry under it and SetProvider finds it again, so both must use the same text.
const QString kGridFilter = QStringLiteral("GRIDFILTER");

// The caption of a field: accelerator ampersands dropped ("&&" keeps one), a
// trailing one shown as "_".
QString captionOf(const QString& label) {
  // Traced: "A&B && C&" gives "AB & C_". The first ampersand is dropped, the pair leaves one, and
  // the last has nothing after it and becomes "_". A pair at the very end, "C&&", gives "C&",
  // because the pair test consumes both characters.
  QString out;
  for (int i = 0; i < label.size(); ++i) {
    const QChar c = label.at(i);
    if (c != QLatin1Char('&')) {
      out += c;
      continue;
    }
    if (i + 1 == label.size()) out += QLatin1Char('_');
    else if (label.at(i + 1) == QLatin1Char('&')) out += label.at(++i);
  }
  return out;
}

// Converts by number, not by name, so both enumerations must keep the same values in the same
// order.
KvGridSummaryKind summaryKind(KvView::TcxSummaryKind k) { return static_cast<KvGridSummaryKind>(k); }

}  // namespace

TKvGridDBTableView::TKvGridDBTableView(QWidget* parent)
    : KvGridTableView(parent), m_settings(std::make_unique<KvGridSettings>()) {
  KvGridDataController* c = controller();
  // These two callbacks send filter and sort texts to the provider. InitializeElement takes them
  // away again when the definition does not use grid mode.
  c->OnGridFilterChanging = [this](const QString& text) { GridFilterChanging(text); };
  c->OnSortChanged = [this](const QString& text) { SortingChanged(text); };
  OnEditing = [this](int row, int column) { return IsItemEditable(row, column); };
  // A query asks before it deletes; other data sets are asked about here.
  OnConfirm = [this](const QString& question) {
    // For a query the left side is already true, so the deletion is confirmed here without a
    // question and the user is not asked twice.
    return dynamic_cast<IKvCustomQuery*>(controller()->dataSet()) != nullptr ||
           KvUiService::instance().askYesNo(question, false);
  };
  OnDblClick = [this](int row, int column) { DoCellDblClick(row, column); };
  OnHyperlinkClick = [this](int row, int column) { DoHyperlinkClick(row, column); };
  OnEditorKey = [this](QObject* target, QKeyEvent* e) { return editorKey(target, e); };
  OnValidateDrawValue = [this](int row, int column) { return requiredValueError(row, column); };
  c->OnGetFilterValues = [this](int column, QList<QPair<QString, QVariant>>& values) { tokenFilterValues(column, values); };
  OnGetContentStyle = [this](int row, int column, KvGridStyle& style) { contentStyle(row, column, style); };
  connect(c, &KvGridDataController::focusedRowChanged, this, [this](int row) { focusedRowChanged(row); });
  connect(this, &KvGridTableView::selectionChanged, this, [this] { selectionChangedByUser(); });
  connect(this, &KvGridTableView::newItemRowFocused, this, [this] { newItemRowFocusedByUser(); });
  // The shared looks: the six standard slots (the named styles, or what the
  // installed style source hands out), the header and the indicator.
  KvGridStyles& st = styles();
  // These six are the slots SetGridStyle can replace later; the header and the indicator have no
  // slot there.
  st.content = kvGridStyleNamed(QStringLiteral("cxsContent"));
  st.contentEven = kvGridStyleNamed(QStringLiteral("cxsEven"));
  st.contentOdd = kvGridStyleNamed(QStringLiteral("cxsOdd"));
  st.incSearch = kvGridStyleNamed(QStringLiteral("cxsIncSearch"));
  st.selection = kvGridStyleNamed(QStringLiteral("cxsSelection"));
  st.inactive = kvGridStyleNamed(QStringLiteral("cxsInactive"));
  ApplyStandardGridStyles(this);
  st.header = kvGridStyleNamed(QStringLiteral("cxsHeader"));
  st.indicator = kvGridStyleNamed(QStringLiteral("cxsIndicator"));
}

// Replaces the look of one slot and repaints. A null style leaves the slot as it was, so a style
// source may lack some of the styles.
void TKvGridDBTableView::SetGridStyle(KvGridStyleSlot slot, QObject* style) {
  if (!style) return;
  KvGridStyles& st = styles();
  const KvGridStyle s = kvGridStyleOfObject(style);
  switch (slot) {
    case KvGridStyleSlot::Content: st.content = s; break;
    case KvGridStyleSlot::ContentEven: st.contentEven = s; break;
    case KvGridStyleSlot::ContentOdd: st.contentOdd = s; break;
    case KvGridStyleSlot::IncSearch: st.incSearch = s; break;
    case KvGridStyleSlot::Selection: st.selection = s; break;
    case KvGridStyleSlot::Inactive: st.inactive = s; break;
  }
  viewport()->update();
}

TKvGridDBTableView::~TKvGridDBTableView() {
  // Set before anything else, so that sort changes raised during teardown no longer reach the
  // provider through SortingChanged.
  m_destroying = true;
  // Must run while the columns, the sorting and the filter still exist, since the stored layout is
  // read from this view.
  storeSettings();
  KvGridDataController* c = controller();
  // Both callbacks capture this view. They are cleared so that the controller cannot call into a
  // half-destroyed object while the base class is torn down.
  c->OnGridFilterChanging = nullptr;
  c->OnSortChanged = nullptr;
}

// ---- definition and provider ------------------------------------------------

TKvUICustomView* TKvGridDBTableView::GetView() { return m_view.data(); }

// The GUID is copied because storeSettings needs it in the destructor, when the definition may be
// gone. A null view therefore leaves the last GUID in place.
void TKvGridDBTableView::SetView(TKvUICustomView* view) {
  m_view = view;
  if (view) m_guid = view->GetGUID();
}

// Null when there is no definition, when it is of another kind or when it is being destroyed.
// Callers must test the result each time instead of keeping it.
TKvUIGridView* TKvGridDBTableView::Definition() const {
  auto* d = qobject_cast<TKvUIGridView*>(m_view.data());
  return (d && !d->IsDestroying()) ? d : nullptr;
}

// Follows the same rule as Definition: a provider under destruction counts as none.
TKvCustomProvider* TKvGridDBTableView::Provider() const {
  TKvCustomProvider* p = m_provider.data();
  return (p && !p->IsDestroying()) ? p : nullptr;
}

QObject* TKvGridDBTableView::GetProvider() { return Provider(); }

// Attaches or, with null, detaches the provider; setting the same one again does nothing.
// Detaching may also drop this view's filter, because a filter set from this grid would go on
// hiding rows in the others.
void TKvGridDBTableView::SetProvider(TKvCustomProvider* provider) {
  if (provider == m_provider.data()) return;
  if (!provider) {
    // Read before the pointer is cleared below. It is null if the provider is already being
    // destroyed, and its filters are then left alone.
    TKvCustomProvider* old = Provider();
    if (m_providerGone) disconnect(m_providerGone);
    m_provider.clear();
    // Another view still shows the provider's rows: this view's filter goes.
    if (old) {
      // Counts the provider's observers other than this view's definition. With the definition and
      // one more observer the count is 1 and the filter goes; with the definition alone it is 0
      // and the filter stays.
      int others = 0;
      auto* self = dynamic_cast<IKvObserver*>(m_view.data());
      for (int i = 0; i < old->ObserversCount(); ++i)
        if (old->Observer(i) != self) ++others;
      if (others > 0) {
        // The entry is emptied, not removed, so GridFilterChanging can find it by name and use it
        // again.
        if (TKvDBProviderFilter* f = old->Filters()->FindByName(kGridFilter)) f->SetFilter(QString());
        // The provider pointer is already cleared at this point, so a filter change raised by this
        // call finds no provider in GridFilterChanging and stops there.
        if (Definition()) controller()->clearFilter();
      }
    }
    return;
  }
  // The old connection must go first; otherwise the death of the former provider would take the
  // data source away from the new one.
  if (m_providerGone) disconnect(m_providerGone);
  m_provider = provider;
  // Rows the provider takes with it are not read any more.
  m_providerGone = connect(provider, &QObject::destroyed, this, [this] { controller()->setDataSource(nullptr); });
}

// Passes the grid's filter text to the provider. The named entry is added on the first change and
// only gets a new text afterwards, so repeated changes do not pile up filters.
void TKvGridDBTableView::GridFilterChanging(const QString& filterText) {
  TKvCustomProvider* p = Provider();
  if (!p) return;
  TKvDBProviderFilter* f = p->Filters()->FindByName(kGridFilter);
  if (!f) {
    f = p->Filters()->Add();
    f->SetName(kGridFilter);
  }
  f->SetFilter(filterText);
}

void TKvGridDBTableView::SortingChanged(const QString& sortText) {
  if (m_destroying) return;
  if (TKvCustomProvider* p = Provider()) p->SetSortedFields(sortText);
}

QString TKvGridDBTableView::definitionName() const {
  TKvUIGridView* d = Definition();
  return d ? d->Name() : QString();
}

// ---- set-up -----------------------------------------------------------------

void TKvGridDBTableView::InitializeElement(TKvUIGridView* element) {
  // Without a definition the grid keeps the options it has.
  if (!element) return;
  // Painting stops while the options change together. Each way out below must switch it on again,
  // the failing one included.
  setUpdatesEnabled(false);
  setFrameShape(QFrame::NoFrame);
  setObjectName(kvGridViewName(element->Name()));
  KvGridDataController* c = controller();
  Options o = options();
  if (!element->GridMode()) {
    // Filtering and sorting stay in memory.
    c->OnGridFilterChanging = nullptr;
    c->OnSortChanged = nullptr;
    c->setGridMode(false);
    // With mass changing only data rows can be selected, which keeps group rows out of the
    // selection.
    if (element->OptionsData()->MassChanging())
      OnCanSelectRow = [c](int row) { return c->isDataRow(row); };
    // Filtering and sorting in memory see only the rows already fetched, so an open data set is
    // read to its end first. A closed one is not opened here.
    if (TKvCustomProvider* p = Provider(); p && p->DataSet() && p->DataSet()->active()) {
      p->FetchAll();
      p->UpdateItems(false);
    }
  }
  o.columnFilteredItemsList = true;
  const TKvUIGridViewOptionsBehavior* b = element->OptionsBehavior();
  o.alwaysShowEditor = b->AlwaysShowEditor();
  o.hotTrack = b->HotTrack();
  o.sortOnIncSearch = b->SortOnIncSearch();
  o.incSearch = true;
  // Needs both the user's setting and the definition's permission; either one being false turns
  // row fixing off.
  o.dataRowFixing = m_settings->pinVisibility && element->OptionsCustomize()->DataRowFixing();
  // Quick customization is offered only if the definition lists view fields of its own.
  o.columnsQuickCustomization =
      element->Fields()->Count() > 0 && element->OptionsCustomize()->ColumnsQuickCustomization();
  const TKvUIGridViewOptionsData* d = element->OptionsData();
  o.deleting = d->Deleting();
  o.appending = d->Appending();
  o.editing = d->Editing();
  o.inserting = d->Inserting();
  const TKvUIGridViewOptionsSelection* s = element->OptionsSelection();
  o.cellSelect = s->CellSelect();
  o.hideSelection = s->HideSelection();
  o.invertSelect = s->InvertSelect();
  o.multiSelect = s->MultiSelect();
  // Multiple selection brings the indicator column with it, even if the definition switches the
  // indicator off.
  o.indicator = element->OptionsView()->Indicator() || s->MultiSelect();
  const TKvUIGridViewOptionsView* v = element->OptionsView();
  o.cellAutoHeight = v->CellAutoHeight();
  o.cellEndEllipsis = v->CellEndEllipsis();
  o.cellTextMaxLineCount = v->CellTextMaxLineCount();
  o.columnAutoWidth = v->ColumnAutoWidth();
  o.expandButtonsForEmptyDetails = v->ExpandButtonsForEmptyDetails();
  o.footer = v->Footer();
  o.gridLines = static_cast<KvGridLines>(v->GridLines());
  o.groupByBox = v->GroupByBox();
  o.header = v->Header();
  o.headerAutoHeight = v->HeaderAutoHeight();
  o.scrollBars = static_cast<KvGridScrollBars>(kvGridScrollBars(int(v->ScrollBars()), verticalBarParameter()));
  o.showEditButtons = static_cast<KvGridShowEditButtons>(v->ShowEditButtons());
  // A new item row is of no use unless rows can be added, so it overrides the data options. This
  // must stay after the lines that copy Appending and Inserting.
  if (v->NewItemRow()) {
    o.appending = true;
    o.inserting = true;
  }
  o.newItemRow = v->NewItemRow();
  o.navigator = v->Navigator();
  setOptions(o);
  // The menu is built once; a later call with another definition keeps the existing one.
  if (element->PopupMenu() && !m_popup.menu) {
    try {
      m_popup = CreateGridPopupMenu(this);
    } catch (...) {
      // Without this a failure while building the menu would leave the grid unpainted for good.
      setUpdatesEnabled(true);
      throw;
    }
    // Cells and empty space show the view's menu; headers keep theirs.
    OnContextMenu = [this](int, int) -> QMenu* { return m_popup.menu ? m_popup.menu->menu() : nullptr; };
  }
  setUpdatesEnabled(true);
}

// Brings the menu's check marks in line with the settings. The items-list entry is inverted: it is
// checked when the setting is false.
void TKvGridDBTableView::syncPopupChecks() {
  const auto set = [](KvBarButton* b, bool on) {
    if (!b) return;
    // Signals are blocked so that setting a mark from code is not taken for a click by the user,
    // which would change the setting again.
    QSignalBlocker block(b->action());
    b->action()->setChecked(on);
  };
  set(m_popup.storeFilter, m_settings->storeGridFilter);
  set(m_popup.storeSorting, m_settings->storeGridSorting);
  set(m_popup.showFindPanel, m_settings->showGridFindPanel);
  set(m_popup.columnFilteredItemsList, !m_settings->columnFilteredItemsList);
}

// Walks the provider's schema fields, finds each one's column and fills it from the field first
// and from the view field second, so the view field has the last word. Column order, group sorting
// and footers follow, since they depend on the finished columns. Without a schema only the stored
// settings are restored.
void TKvGridDBTableView::InitializeEditors(TKvCustomProvider* provider, TKvUIGridView* element) {
  TKvDataSet* def = provider ? provider->SchemaDataSet() : nullptr;
  if (!def || !def->Fields()) {
    restoreSettings();
    return;
  }
  // Painting resumes however the set-up ends (a field's stored editor
  // settings may fail to read).
  const std::unique_ptr<QWidget, void (*)(QWidget*)> paused(this, [](QWidget* w) { w->setUpdatesEnabled(true); });
  setUpdatesEnabled(false);
  KvGridDataController* c = controller();
  const bool useViewFields = element && element->Fields()->Count() > 0;
  // Column names are the grid's name without "GridView" plus the field's name: in "OrdersGridView"
  // the field "Id" gets the column "OrdersId". The name is copied first because remove changes the
  // string in place.
  const QString prefix = QString(objectName()).remove(QStringLiteral("GridView"));
  std::vector<std::pair<int, int>> positions;  // view-field index, column
  TKvFields* fields = def->Fields();
  KvGridColumn* groupSortColumn = nullptr;
  KvGridSummaryKind groupSortKind = KvGridSummaryKind::None;
  for (int i = 0; i < fields->Count(); ++i) {
    TKvField* f = fields->Items(i);
    const QString label = f->DisplayLabel().isEmpty() ? f->Name() : f->DisplayLabel();
    KvGridColumn* column = c->columnByField(f->Name());
    // A column may be registered under the display label, so the label is tried second. A field
    // found by neither is skipped.
    if (!column) column = c->columnByField(label);
    if (!column) continue;
    TKvGridViewField* vf = useViewFields ? qobject_cast<TKvGridViewField*>(element->Fields()->FieldByName(f->Name()))
                                         : nullptr;
    // Holds for columns without a view field. For the others SetColumnPropFromViewProperties sets
    // the value anew, field by field.
    if (useViewFields && element->ReadOnly()) column->readOnly = true;
    column->headerHint = f->Description();
    // The field's editor kind with its stored settings, unless the view field
    // links a page or keeps its own editor.
    if (!f->EditorPropertiesClassName().isEmpty() && !(vf && (vf->PageLink() || !vf->UseEditPropertiesFromField())))
      column->properties = fieldEditorProperties(f);
    column->visible = f->Visible();
    column->caption = captionOf(label);
    const KvDef::TFieldType t = f->DataType();
    if (t == KvDef::ftBlob || t == KvDef::ftMemo || t == KvDef::ftFmtMemo || t == KvDef::ftWideMemo ||
        f->FieldKind() == KvDb::fkLookup || provider->MasterProvider()) {
      // Large texts, lookups and all columns of a detail provider lose the three abilities. It has
      // to happen before the view field is applied, because that step can only narrow them and
      // never gives one back.
      column->canFilter = column->canGroup = column->canSort = false;
    }
    // Must be set before the view field is applied, because a preview field stores this name as
    // the preview column.
    column->name = prefix + f->Name();
    if (vf) {
      SetColumnPropFromViewProperties(vf, column);
      positions.emplace_back(vf->Index(), c->indexOf(column));
      // The first view field asking for it orders the groups by its summary.
      const TKvGridColumnSummary* s = vf->Summary();
      // "First" follows the order of the schema fields, not that of the view fields. Within one
      // field the group summary wins over the group footer, and a request without a summary kind
      // is passed over, so a later field can still take the place.
      if (!groupSortColumn && s->SortByGroupSummary() && column->groupSummaryKind != KvGridSummaryKind::None) {
        groupSortColumn = column;
        groupSortKind = column->groupSummaryKind;
      } else if (!groupSortColumn && s->SortByGroupFooterSummary() &&
                 column->groupFooterKind != KvGridSummaryKind::None) {
        groupSortColumn = column;
        groupSortKind = column->groupFooterKind;
      }
    }
    if (auto* kind = dynamic_cast<KvGridEditorKindProperties*>(column->properties.get());
        kind && qobject_cast<TdxTokenEditProperties*>(kind->settings())) {
      // A token column offers its tokens in the filter drop-down.
      column->dropDownFilterOp = KvGridFilterOp::Contains;
    }
    if (column->properties) {
      // The editor's buttons call the page script of the focused column's field.
      column->properties->OnButtonClick = [this](QWidget* editor, int index) {
        // The field is looked up at the moment of the click. In "OrdersGridView" with the field
        // "Id" focused, the script called is "OrdersGridView_Id_OnButtonClick".
        const QString field = focusedFieldName();
        if (field.isEmpty()) return;
        QVariantList args{QVariant::fromValue<QObject*>(editor), index};
        CallScript(QStringLiteral("%1_%2_OnButtonClick").arg(objectName(), field), args, false);
      };
    }
    // Columns with a page link are left out, as they open their page by themselves. The handler is
    // installed only if the script defines it now; one defined later is not noticed until the
    // editors are set up again.
    if (auto* link = dynamic_cast<KvGridHyperLinkEditProperties*>(column->properties.get());
        link && !(vf && vf->PageLink()) && element) {
      const QString start = QStringLiteral("%1_%2_OnStartClick").arg(element->Name(), f->Name());
      if (ScriptDefines(start))
        link->OnStartClick = [this, start](const QString&) {
          QVariantList args{self()};
          CallScript(start, args, false);
        };
    }
  }
  // Columns of view fields stand in the view fields' order, the rest after.
  if (!positions.empty()) {
    // Pairs sort by view-field index first. With (2,0), (0,3) and (1,1) the order becomes columns
    // 3, 1, 0, and a remaining column 2 is put behind them.
    std::sort(positions.begin(), positions.end());
    std::vector<int> order;
    for (const auto& [index, column] : positions) order.push_back(column);
    for (int col : columnOrder())
      if (std::find(order.begin(), order.end(), col) == order.end()) order.push_back(col);
    setColumnOrder(order);
  }
  // Groups so ordered go from the smallest summary up.
  c->setGroupSortBySummary(groupSortColumn, groupSortColumn ? KvGridSortOrder::Ascending : KvGridSortOrder::None,
                           groupSortKind);
  // The options are read afresh because a preview field may have changed them in the loop; writing
  // back an older copy would lose the preview. The footer now depends on the columns' summaries
  // and replaces the value taken from the definition.
  Options o = options();
  o.footer = c->hasFooter();
  // Group footers show when a column has a group-footer summary, as the footer does.
  o.groupFooters = c->hasGroupFooterSummary();
  setOptions(o);
  // Stays last, so that the user's stored layout is laid over finished columns and is not
  // overwritten by the definition.
  restoreSettings();
}

// Creates the editor properties by the class name stored with the field, then loads the field's
// XML into them. Kinds that wrap a settings object get the XML on that object, since the wrapper
// does not hold the values itself.
std::shared_ptr<KvGridEditProperties> TKvGridDBTableView::fieldEditorProperties(TKvField* f) {
  std::shared_ptr<KvGridEditProperties> props = KvGridEditRegistry::instance().create(f->EditorPropertiesClassName());
  // The stored settings go to the editor kind's own settings object.
  QObject* target = props.get();
  if (auto* kind = dynamic_cast<KvGridEditorKindProperties*>(props.get())) target = kind->settings();
  // ImmediatePost comes on where the kind has it.
  LoadEditPropertiesXML(f->EditPropertiesXML(), target);
  if (auto* kind = dynamic_cast<KvGridEditorKindProperties*>(props.get())) {
    // A memo shows one line of its text, wrapped.
    if (auto* memo = qobject_cast<TcxMemoProperties*>(kind->settings())) {
      // Set after the XML is loaded, so these two values win over stored ones.
      memo->setProperty("VisibleLineCount", 1);
      memo->setProperty("WordWrap", true);
    }
  }
  return props;
}

// Lays one view field over its column. InitializeEditors must have set the caption, name, hint and
// abilities already, because several lines here only add to or restrict what they find.
void TKvGridDBTableView::SetColumnPropFromViewProperties(TKvGridViewField* vf, KvGridColumn* column) {
  if (!vf || !column) return;
  m_viewFields.insert(column, vf);
  // Starts from read-only, so a missing definition or a failing check leaves the column locked and
  // not open to edits.
  bool readOnly = true;
  if (TKvUIGridView* d = Definition()) {
    try {
      readOnly = d->IsReadOnlyField(vf);
    } catch (const std::exception&) {
      readOnly = true;
    }
  }
  column->readOnly = readOnly;
  // The field's own description has precedence; the view field's only fills a gap.
  if (column->headerHint.isEmpty()) column->headerHint = vf->Description();
  column->mergeCells = vf->CellMerging();
  column->canFilter = column->canFilter && vf->Filtering();
  column->canFocus = vf->Focusing();
  column->canGroup = column->canGroup && vf->Grouping();
  column->canSort = column->canSort && vf->Sorting();
  // A width of 0 keeps the column's present width. Otherwise the minimum applies: 40 with a
  // minimum of 60 gives 60.
  if (vf->Width() > 0) column->width = std::max(vf->Width(), vf->MinWidth());
  column->sortByDisplayText = vf->SortByDisplayText() == KvView::isbtOn;
  if (vf->SortOrder() != KvView::soNone)
    controller()->setSorting(column,
                             vf->SortOrder() == KvView::soAscending ? KvGridSortOrder::Ascending
                                                                    : KvGridSortOrder::Descending,
                             KvGridDataController::SortMode::Add);
  // The content style the view field names (an unknown name keeps the column's).
  if (!vf->ContentStyleName().isEmpty())
    if (auto* style = qobject_cast<TKvStyle*>(StyleManager()->Styles()->FindByName(vf->ContentStyleName())))
      column->contentStyle = kvGridStyleOf(style);
  column->headerStyle = kvGridStyleNamed(vf->BoldCaption() ? QStringLiteral("cxsBoldHeader") : QStringLiteral("cxsHeader"));
  // There is one preview column per grid, so if several view fields ask for it, the last one
  // processed stays.
  if (vf->Preview()) {
    Options o = options();
    o.showPreview = true;
    o.previewColumn = column->name;
    setOptions(o);
  }
  if (vf->PageLink()) {
    // A linked column opens its page from a single click on the text.
    auto link = std::make_shared<KvGridHyperLinkEditProperties>();
    link->setSingleClick(true);
    link->setPrefix(QString());
    // Replaces whatever editor the column had. InitializeEditors creates none for such a field, as
    // it would be thrown away here.
    column->properties = link;
    // Overrides the view field's Focusing set above, so it must come after it.
    column->canFocus = true;
  }
  column->visible = vf->Visible();
  const TKvGridColumnSummary* s = vf->Summary();
  column->footerKind = summaryKind(s->FooterKind());
  column->footerFormat = s->FooterFormat();
  column->groupSummaryKind = summaryKind(s->GroupKind());
  column->groupSummaryFormat = s->GroupFormat();
  column->groupFooterKind = summaryKind(s->GroupFooterKind());
  column->groupFooterFormat = s->GroupFooterFormat();
}

namespace {
// One source serves all grid views. As a local static it is created on first use and does not
// depend on the order in which other globals are initialised.
TKvGridDBTableView::ParameterSource& parameterSource() {
  static TKvGridDBTableView::ParameterSource source;
  return source;
}
}  // namespace

// Hands back the previous source, so the caller can put it in place again when done.
TKvGridDBTableView::ParameterSource TKvGridDBTableView::SetVerticalBarParameterSource(ParameterSource source) {
  ParameterSource old = std::move(parameterSource());
  parameterSource() = std::move(source);
  return old;
}

TKvGridDBTableView::ParameterSource TKvGridDBTableView::UserParameterSource() {
  return []() -> std::optional<QVariant> {
    // The user is looked up at each call, so a source installed before a change of user reads the
    // new user's value.
    return CurrentUser()->FindParameterValue(QStringLiteral("SYSTEM_POKAZ_PIONOWY_PASEK_PRZEWIJANIA_TABELE"));
  };
}

std::optional<QVariant> TKvGridDBTableView::verticalBarParameter() const {
  // Read only through the installed source: the session's own lookup shows a
  // box for a parameter the user lacks, and a missing parameter counts as
  // not true without one.
  if (parameterSource()) return parameterSource()();
  return std::nullopt;
}

// ---- settings ---------------------------------------------------------------

const KvGridSettings& TKvGridDBTableView::Settings() const { return *m_settings; }
bool TKvGridDBTableView::CanStoreProperties() const { return m_settings->canStoreProperties; }

void TKvGridDBTableView::restoreSettings() {
  // The definition's defaults go into restore together with the stored values. Without a
  // definition the structure's own initial values are used.
  KvGridSettingsDefaults defaults;
  if (TKvUIGridView* d = Definition()) {
    defaults.saveFilterOnExit = d->OptionsBehavior()->DefaultSaveFilterOnExit();
    defaults.saveSortingOnExit = d->OptionsBehavior()->DefaultSaveSortingOnExit();
    defaults.showFindPanel = d->OptionsBehavior()->DefaultShowFindPanel();
    defaults.columnFilteredItemsList = d->OptionsBehavior()->DefaultColumnFilteredItemsList();
    defaults.dataRowFixing = d->OptionsCustomize()->DataRowFixing();
  }
  // The GUID is the settings key; without one there is nothing to look up.
  if (m_guid.isEmpty()) return;
  try {
    // A failure to read is swallowed so that the grid still opens. The definition's restored flag
    // is then left untouched, and the menu marks are still brought in line below.
    const bool restored = m_settings->restore(KvSettings::user(), *this, m_guid, defaults);
    if (TKvUIGridView* d = Definition()) d->SetIsRestored(restored);
  } catch (const std::exception&) {
  }
  syncPopupChecks();
}

void TKvGridDBTableView::storeSettings() {
  // Nothing is written without a key or when the settings forbid storing.
  if (m_guid.isEmpty() || !m_settings->canStoreProperties) return;
  try {
    // The destructor calls this, and an exception escaping from there would end the program, so a
    // failed write is dropped.
    m_settings->store(KvSettings::user(), *this, objectName(), m_guid);
  } catch (const std::exception&) {
  }
}

int TKvGridDBTableView::ShowCustomizationDialog() {
  KvGridCustomizationTarget target;
  target.name = definitionName();
  target.guid = m_guid;
  if (TKvUIGridView* d = Definition()) target.dataRowFixing = d->OptionsCustomize()->DataRowFixing();
  TKvGridCustomizationForm form(window(), target, this);
  // A modal wait of the program (never a nested event loop): waiting fibers
  // go on resuming meanwhile.
  return form.showModal();
}

// These three setters only record the choice; the ones for the find panel, items list, pins and
// scroll bars also apply the settings to the grid at once.
void TKvGridDBTableView::SetRemoveGridProperties(bool value) { m_settings->removeGridProperties = value; }
void TKvGridDBTableView::SetStoreGridFilter(bool value) { m_settings->storeGridFilter = value; }
void TKvGridDBTableView::SetStoreGridSorting(bool value) { m_settings->storeGridSorting = value; }

void TKvGridDBTableView::SetShowGridFindPanel(bool value) {
  m_settings->showGridFindPanel = value;
  m_settings->apply(*this);
}

void TKvGridDBTableView::ShowConditionalFormattingDialog() { runFormatRulesManager(); }
void TKvGridDBTableView::ShowFilterDialog() { runFilterBuilder(); }

void TKvGridDBTableView::SetColumnFilteredItemsList(bool value) {
  m_settings->columnFilteredItemsList = value;
  m_settings->apply(*this);
}

void TKvGridDBTableView::SetPinVisibility(bool value) {
  m_settings->pinVisibility = value;
  m_settings->apply(*this);
}

void TKvGridDBTableView::SetScrollBarMode(int mode) {
  m_settings->scrollBarMode = mode;
  m_settings->apply(*this);
}

// ---- editing ----------------------------------------------------------------

bool TKvGridDBTableView::InEditState() const {
  KvDataSet* ds = controller()->dataSet();
  if (!ds) return false;
  const TDataSetState s = ds->state();
  return s == dsEdit || s == dsInsert || s == dsSetKey;
}

bool TKvGridDBTableView::isDataSetModifiable() const {
  TKvCustomProvider* p = Provider();
  if (!p || !p->DataSet()) return false;
  // A check that throws counts as "cannot modify", so IsItemEditable refuses the cell instead of
  // failing in the middle of a click.
  try {
    return p->CanModify();
  } catch (const std::exception&) {
    return false;
  }
}

// Decides whether a cell may be edited; the row plays no part. Each test can only refuse, so a
// script that agrees still cannot open a read-only field or a data set that cannot be modified.
bool TKvGridDBTableView::IsItemEditable(int, int column) {
  if (column < 0 || column >= controller()->columnCount()) return false;
  KvGridColumn* c = controller()->column(column);
  // The page script may refuse first.
  const QString editing = objectName() + QStringLiteral("_OnEditing");
  if (kvGridRunsEditingScripts(objectName()) && ScriptDefines(editing)) {
    // The third argument starts as true and is read back after the call: the script refuses by
    // setting it to false, and a script that leaves it alone lets the other tests decide.
    QVariantList args{self(), c->name, true};
    CallScript(editing, args, true);
    if (!args.value(2).toBool()) return false;
  }
  if (!isDataSetModifiable()) return false;
  if (c->fieldName.isEmpty()) return false;
  TKvUIGridView* d = Definition();
  bool readOnly = c->readOnly;
  if (d) {
    try {
      readOnly = readOnly || d->IsReadOnlyField(c->fieldName);
    } catch (const std::exception&) {
      return false;
    }
  }
  if (readOnly) return false;
  // While the data set is only being browsed, a cell opens just for fields the definition marks
  // for automatic editing. Without a definition it stays closed.
  if (!InEditState()) return d && d->IsAutoEditField(c->fieldName);
  return true;
}

void TKvGridDBTableView::EditingChanged() {
  const bool edit = InEditState();
  Options o = options();
  if (!edit || !o.editing) {
    o.showEditButtons = KvGridShowEditButtons::Never;
    setOptions(o);
  }
  TKvUIGridView* d = Definition();
  // Focus moves only if the definition asks for it and the grid is enabled without having focus
  // yet, so repeated state changes do not take it again.
  if (d && d->FocusOnEdit() && edit && !hasFocus() && isEnabled()) setFocus();
  viewport()->update();
}

// ---- selection --------------------------------------------------------------

QVariantList TKvGridDBTableView::GetSelectedKeyValues() {
  // The list is a member rebuilt on each call, so keys of an earlier selection do not linger.
  m_keyFieldList.clear();
  KvGridDataController* c = controller();
  for (int storeRow : selectedStoreRows()) {
    const QVariant id = c->recordIdOfStoreRow(storeRow);
    // Rows without a key are left out, so the result can be shorter than the selection.
    if (!id.isValid() || id.isNull()) continue;
    m_keyFieldList << id;
  }
  return m_keyFieldList;
}

// Makes the table mirror a chart: groups by the chart's visible data groups, opens the path of
// values the chart was drilled into, then selects the rows that belong to the point reached.
void TKvGridDBTableView::SynchronizeTableWithChart(const KvGridChartDescription& chart) {
  KvGridDataController* c = controller();
  // Grouped as the chart's visible data groups, columns shown as its parts.
  std::vector<KvGridColumn*> levels;
  // The old grouping goes first because the new levels are numbered from 0.
  c->clearGrouping();
  for (const KvGridChartDescription::DataGroup& g : chart.dataGroups) {
    KvGridColumn* col = c->columnByField(g.fieldName);
    if (col) col->visible = g.visible;
    // Hidden groups take no level: with Region visible, City hidden and Year visible, Region gets
    // level 0 and Year level 1.
    if (!g.visible || !col) continue;
    c->setGrouping(col, int(levels.size()));
    levels.push_back(col);
  }
  for (const KvGridChartDescription::Series& s : chart.series)
    if (KvGridColumn* col = c->columnByField(s.fieldName)) col->visible = s.visible;
  // The visible flags were written straight into the columns, so the change has to be announced
  // here.
  emit columnsChanged();
  // The groups the chart drilled into open, the innermost one focused.
  c->collapseAll();
  int parent = -1;
  int focusedGroupRow = -1;
  // The drill depth cannot exceed the levels actually built: a depth of 3 with two levels gives 2.
  const int drilled = std::min<int>(chart.activeDataLevel, int(levels.size()));
  int visibleIndex = 0;
  for (int level = 0; level < drilled; ++level) {
    // The level's visible data group and the value the chart drilled into.
    QVariant value;
    // The index runs on across levels and skips the same groups the grouping loop skipped, hidden
    // ones and those without a column. This keeps each value paired with its own level.
    for (; visibleIndex < chart.dataGroups.size(); ++visibleIndex)
      if (chart.dataGroups[visibleIndex].visible && c->columnByField(chart.dataGroups[visibleIndex].fieldName)) {
        value = chart.dataGroups[visibleIndex++].activeValue;
        break;
      }
    int found = -1;
    for (int g = 0; g < c->groupCount(); ++g) {
      const KvGridDataController::Group& gr = c->group(g);
      // The parent has to match too, since one value may occur in several branches, such as the
      // same year under two regions.
      if (gr.level == level && gr.parent == parent && gr.value == value) {
        found = g;
        break;
      }
    }
    if (found < 0) break;  // a value the table has no group for: stop at the last one found
    // Opened before its row is searched and before the next level, because rows of inner groups
    // appear only once the outer group is open.
    c->setGroupExpanded(found, true);
    parent = found;
    for (int r = 0; r < c->rowCount(); ++r)
      if (c->groupOfRow(r) == found) focusedGroupRow = r;
    if (focusedGroupRow >= 0) setFocusedCell(focusedGroupRow, focusedColumn());
  }
  // Every row, or the direct children of the innermost drilled group.
  if (chart.activeDataLevel <= 0) {
    selectAll();
  } else {
    clearSelection();
    // If no group was found on the path, the selection stays empty.
    if (focusedGroupRow >= 0) {
      // Takes the rows right below the group that lie one level deeper and stops at the first
      // other level. With the group in row 3 at level 0, rows 4 and 5 at level 1 and row 6 at
      // level 0, rows 4 and 5 are selected.
      const int level = c->rowLevel(focusedGroupRow) + 1;
      for (int r = focusedGroupRow + 1; r < c->rowCount() && c->rowLevel(r) == level; ++r) selectRow(r, true);
    }
  }
  viewport()->update();
}

// ---- dropped files ----------------------------------------------------------

bool TKvGridDBTableView::AcceptsFiles() const {
  TKvUIGridView* d = Definition();
  return d && d->DragAndDropFiles();
}

void TKvGridDBTableView::DropFiles(const QStringList& paths) {
  // The page script's handler has precedence.
  const QString name = objectName() + QStringLiteral("_OnDragAndDropFiles");
  QVariantList args{self(), paths};
  // A true result means the script has taken the drop, and the built-in handling below is skipped.
  if (CallScript(name, args, true)) return;
  // A file list adds the first file dropped as a record.
  if (!qobject_cast<TKvUIFileBrowserGridView*>(Definition()) || paths.isEmpty() || paths.first().isEmpty()) return;
  TKvCustomProvider* p = Provider();
  try {
    // The provider's data set is used whenever there is a provider; the controller's serves only a
    // grid without one.
    KvGridFileList::addFile(p ? p->DataSet() : controller()->dataSet(), paths.first());
  } catch (const EKvAbort&) {
    // Refused by the data set, which has told the user why.
  } catch (const std::exception& e) {
    KvUiService::instance().showError(QString::fromUtf8(e.what()));
  }
}

