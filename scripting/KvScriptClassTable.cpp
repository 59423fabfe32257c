/*
 * Registers the script classes, each with its parent's name, in a script engine and hands the same
 * lists out as data. install() makes two passes, the bases first and then the larger table, with
 * enum and data access types added between them and enums at three fixed names inside the second
 * pass. add() joins each name with the Qt meta-object metaOf() finds for it, which is null for all
 * but seven names. The constant arrays drive everything, so their order is the order of
 * registration.
 */
#include "scripting/KvScriptClassTable.h"

#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvFieldKinds.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/update/KvSchemaAdapter.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvScriptVocabulary.h"

#include <QtCore/QStringList>

namespace {

struct ClassDef {
  const char* name;
  const char* parent;
};

// Bases the table's classes derive from, in an order where every parent
// comes first. The FireDAC and report classes marked in the table as kept are
// here, with the parent they keep.
const ClassDef kBases[] = {
    {"TCollectionItem", "TPersistent"},
    {"TCollection", "TPersistent"},
    {"TDataSet", "TComponent"},
    {"TField", "TComponent"},
    {"TBlobField", "TField"},
    {"TDataSource", "TComponent"},
    {"TControl", "TComponent"},
    {"TWinControl", "TControl"},
    {"TCustomControl", "TWinControl"},
    {"TScrollingWinControl", "TWinControl"},
    {"TCustomForm", "TScrollingWinControl"},
    {"TForm", "TCustomForm"},
    {"TStream", "TObject"},
    {"TFDParam", "TCollectionItem"},
    {"TFDDataSet", "TDataSet"},
    {"TFDAdaptedDataSet", "TFDDataSet"},
    {"TFDRdbmsDataSet", "TFDAdaptedDataSet"},
    {"TFDCustomQuery", "TFDRdbmsDataSet"},
    {"TFDQuery", "TFDRdbmsDataSet"},
    {"TFDManager", "TComponent"},
    {"TFDConnection", "TComponent"},
    {"TfrxReport", "TComponent"},
    {"TfrxEngineOptions", "TPersistent"},
    {"TfrxVariable", "TCollectionItem"},
    {"TfrxVariables", "TCollection"},
    {"TfrxCustomDBDataSet", "TComponent"},
    {"TfrxDBDataset", "TfrxCustomDBDataSet"},
};

// Second pass of install(). Some names stand in kBases too, such as TFDQuery, TfrxDBDataset and
// TCustomControl, and are registered twice; both entries give the same parent, so a change to one
// has to be made in the other. Unlike kBases, the order is not strictly parent first:
// TKvLookupComboBoxProperties comes before its parent TcxLookupComboBoxProperties. TFDQuery hangs
// directly under TFDRdbmsDataSet, beside TFDCustomQuery and not below it, so TKvQuery has no
// TFDCustomQuery among its ancestors.
const ClassDef kTable[] = {
    {"TClipboard", "TPersistent"},
    {"TCustomAction", "TContainedAction"},
    {"TAction", "TCustomAction"},
    {"TKvAction", "TCustomAction"},
    {"TKvProviderAction", "TKvAction"},
    {"TObjectList", "TList"},
    {"TKvCollectionItem", "TCollectionItem"},
    {"TKvCollection", "TCollection"},
    {"TKvListenersCollectionItem", "TKvCollectionItem"},
    {"TKvVariable", "TKvCollectionItem"},
    {"TKvMassChange", "TCollectionItem"},
    {"TKvMassChanges", "TCollection"},
    {"TFDParam", "TCollectionItem"},
    {"TFDDataSet", "TDataSet"},
    {"TCustomConnection", "TComponent"},
    {"TFDStringList", "TStringList"},
    {"TFDConnectionDefParams", "TFDStringList"},
    {"TFDCustomConnection", "TCustomConnection"},
    {"TFDComponent", "TComponent"},
    {"TFDCustomManager", "TFDComponent"},
    {"TFDManager", "TComponent"},
    {"TKvConnection", "TFDCustomConnection"},
    {"TFDConnection", "TComponent"},
    {"TFDAdaptedDataSet", "TFDDataSet"},
    {"TFDCustomSchemaAdapter", "TFDComponent"},
    {"TFDSchemaAdapter", "TFDCustomSchemaAdapter"},
    {"TFDBottomUpdateOptions", "TFDUpdateOptions"},
    {"TFDRdbmsDataSet", "TFDAdaptedDataSet"},
    {"TFDCustomQuery", "TFDRdbmsDataSet"},
    {"TFDQuery", "TFDRdbmsDataSet"},
    {"TKvQuery", "TFDQuery"},
    {"TUser", "TKvSingleton"},
    {"TKvReport", "TKvCollectionItem"},
    {"TfrxVariable", "TCollectionItem"},
    {"TKvReports", "TKvCollection"},
    {"TKvReportManager", "TKvSingleton"},
    {"TKvUIElement", "TComponent"},
    {"TKvUIContainer", "TKvUIElement"},
    {"TKvUITimer", "TKvUIElement"},
    {"TKvUICustomLayoutItemCaptionOptions", "TPersistent"},
    {"TKvUILayoutGroupCaptionOptions", "TKvUICustomLayoutItemCaptionOptions"},
    {"TKvUICustomLayoutGroup", "TKvUIContainer"},
    {"TKvUILayoutGroup", "TKvUICustomLayoutGroup"},
    {"TKvUIApp", "TKvUIContainer"},
    {"TKvUICustomPage", "TKvUIContainer"},
    {"TKvUIPage", "TKvUICustomPage"},
    {"TKvUIObjectWorkList", "TKvUICustomPage"},
    {"TKvUIObjectInstanceFloorplan", "TKvUICustomPage"},
    {"TKvUIQuickActivityFloorplan", "TKvUICustomPage"},
    {"TKvUIBRItem", "TKvUIElement"},
    {"TKvUIPageControl", "TKvUIContainer"},
    {"TKvUICustomView", "TKvUIElement"},
    {"TKvUIEditView", "TKvUICustomView"},
    {"TKvUITreeView", "TKvUICustomView"},
    {"TKvUIGridView", "TKvUICustomView"},
    {"TKvUIGridBandedView", "TKvUIGridView"},
    {"TKvUIWizard", "TKvUIContainer"},
    {"TKvUIWizardPage", "TKvUIContainer"},
    {"TKvUILabel", "TKvUIElement"},
    {"TKvCustomForm", "TForm"},
    {"TKvForm", "TKvCustomForm"},
    {"TKvDataSet", "TKvListenersCollectionItem"},
    {"TKvCustomProvider", "TInterfacedPersistent"},
    {"TKvProviderFactory", "TKvSingleton"},
    {"TcxCustomGridTableItem", "TComponent"},
    {"TcxCustomGridTableView", "TcxCustomGridView"},
    {"TcxCustomGridRecord", "TObject"},
    {"TcxTreeListColumn", "TcxCustomInplaceEditContainer"},
    {"TcxTreeListNode", "TPersistent"},
    {"TcxCustomTreeList", "TcxExtEditingControl"},
    {"TcxTreeList", "TcxCustomTreeList"},
    {"TcxCustomDataTreeList", "TcxCustomTreeList"},
    {"TcxCustomDBTreeList", "TcxCustomDataTreeList"},
    {"TcxDBTreeList", "TcxCustomDBTreeList"},
    {"TKvDBTreeList", "TcxDBTreeList"},
    {"TcxPivotList", "TList"},
    {"TcxPivotGridRecords", "TcxPivotList"},
    {"TcxPivotGridCustomCellViewInfo", "TObject"},
    {"TcxPivotGridEditContainerViewInfo", "TcxPivotGridCustomCellViewInfo"},
    {"TcxPivotGridDataCellViewInfo", "TcxPivotGridEditContainerViewInfo"},
    {"TcxPivotGridField", "TComponent"},
    {"TcxPivotGridGroupItem", "TObject"},
    {"TcxPivotGridCrossCell", "TObject"},
    {"TcxPivotGridCrossCellSummary", "TObject"},
    {"TcxPivotGridViewDataSelection", "TPersistent"},
    {"TcxPivotGridViewData", "TObject"},
    {"TcxCustomPivotGrid", "TcxControl"},
    {"TcxStyle", "TcxCustomStyle"},
    {"TKvStyleManager", "TKvSingleton"},
    {"TKvStyles", "TKvCollection"},
    {"TKvStyle", "TKvListenersCollectionItem"},
    {"TKvPanelFactory", "TObject"},
    {"TKvCustomField", "TKvCollectionItem"},
    {"TfrxReportDataSets", "TCollection"},
    {"TKvfrxReport", "TfrxReport"},
    {"TfrxDBDataset", "TfrxCustomDBDataSet"},
    {"TKvCustomPageLink", "TPersistent"},
    {"TKvDockedPageLink", "TKvCustomPageLink"},
    {"TKvModalPageLink", "TKvCustomPageLink"},
    {"TcxCustomEditProperties", "TcxInterfacedPersistent"},
    {"TKvExtRLookupComboBoxProperties", "TcxCustomComboBoxProperties"},
    {"TKvLookupComboBoxProperties", "TcxLookupComboBoxProperties"},
    {"TcxCustomLookupDBGrid", "TcxCustomLookupGrid"},
    {"TcxCustomFilterCriteriaItem", "TObject"},
    {"TcxFilterCriteriaItemList", "TcxCustomFilterCriteriaItem"},
    {"TcxFilterCriteria", "TPersistent"},
    {"TcxDataFilterCriteria", "TcxFilterCriteria"},
    {"TcxDBDataFilterCriteria", "TcxDataFilterCriteria"},
    {"TcxCustomDataController", "TPersistent"},
    {"TcxDBDataController", "TcxCustomDataController"},
    {"TcxLookupGridDBDataController", "TcxDBDataController"},
    {"TcxLookupComboBoxProperties", "TcxCustomComboBoxProperties"},
    {"TcxCustomEdit", "TcxContainer"},
    {"TIdInitializerComponent", "TComponent"},
    {"TIdBaseComponent", "TIdInitializerComponent"},
    {"TIdComponent", "TIdBaseComponent"},
    {"TIdTCPConnection", "TIdComponent"},
    {"TIdTCPClientCustom", "TIdTCPConnection"},
    {"TIdExplicitTLSClient", "TIdTCPClientCustom"},
    {"TIdMessageClient", "TIdExplicitTLSClient"},
    {"TIdSMTPBase", "TIdMessageClient"},
    {"TIdSMTP", "TIdSMTPBase"},
    {"TIdMessage", "TIdBaseComponent"},
    {"TcxCustomTabControl", "TcxControl"},
    {"TcxPageControl", "TcxCustomTabControl"},
    {"TcxTabSheet", "TCustomControl"},
    {"TdxCustomLayoutItem", "TComponent"},
    {"TdxCustomWizardControl", "TcxControl"},
    {"TdxWizardControl", "TdxCustomWizardControl"},
    {"TdxWizardControlCustomPage", "TcxControl"},
    {"TdxWizardControlPage", "TdxWizardControlCustomPage"},
    {"TCustomControl", "TWinControl"},
    {"TcxCaptionItem", "TCollectionItem"},
    {"TcxCheckListBoxItem", "TcxCaptionItem"},
    {"TcxOwnedInterfacedCollection", "TOwnedCollection"},
    {"TcxCaptionItems", "TcxOwnedInterfacedCollection"},
    {"TcxCheckListBoxItems", "TcxCaptionItems"},
    {"TcxCustomCheckListBox", "TcxContainer"},
    {"TcxCheckListBox", "TcxCustomCheckListBox"},
};

// Names without an entry of their own in either array, nearly all of them parents of table
// entries. TcxPageControl, for example, leads to TcxCustomTabControl and then to TcxControl, where
// the chain leaves the tables. The list does not cover every such parent: TObject, TPersistent,
// TComponent, TList and TStringList have no entry either and are not named here. A class that
// gains an entry above has to be taken off this list.
const char* const kUnregistered[] = {
    "TContainedAction", "TFDUpdateOptions", "TInterfacedPersistent", "TOwnedCollection", "TKvSingleton",
    "TcxContainer", "TcxControl", "TcxCustomComboBoxProperties", "TcxCustomGridView",
    "TcxCustomInplaceEditContainer", "TcxCustomLookupGrid", "TcxCustomStyle", "TcxExtEditingControl",
    "TcxInterfacedPersistent", "TfrxCollectionItem"};

// The Qt class whose published properties a class's scripts see.
const QMetaObject* metaOf(const QString& name) {
  // Matching is by exact, case-sensitive name and knows nothing of ancestors: TKvQuery gets null
  // here although its parent TFDQuery has a meta-object. A class that needs a meta-object of its
  // own therefore needs its own line.
  if (name == QLatin1String("TDataSet")) return &KvDataSet::staticMetaObject;
  if (name == QLatin1String("TField")) return &KvField::staticMetaObject;
  if (name == QLatin1String("TBlobField")) return &KvBlobField::staticMetaObject;
  if (name == QLatin1String("TDataSource")) return &KvDataSource::staticMetaObject;
  if (name == QLatin1String("TFDQuery")) return &KvQueryDataSet::staticMetaObject;
  // The meta-object sits on the parent of TKvConnection; TFDConnection, which hangs under
  // TComponent, has neither a line here nor this class above it.
  if (name == QLatin1String("TFDCustomConnection")) return &KvConnection::staticMetaObject;
  if (name == QLatin1String("TFDSchemaAdapter")) return &KvSchemaAdapter::staticMetaObject;
  // A normal answer, not an error: the class is then registered with name and parent only.
  return nullptr;
}

void add(KvScriptEngine& e, const ClassDef& c) {
  const QString name = QLatin1String(c.name);
  e.addClass(name, QLatin1String(c.parent), metaOf(name));
}

}  // namespace

void KvScriptClassTable::install(KvScriptEngine& e) {
  // Entries of kTable derive from names that only kBases holds, such as TForm for TKvCustomForm
  // and TfrxReport for TKvfrxReport, so the bases go first.
  for (const ClassDef& c : kBases) add(e, c);
  // At this point the dataset and field bases are registered, while TKvQuery, TKvConnection and
  // the other names found only in kTable are not yet.
  KvScriptVocabulary::installDataSetEnums(e);
  KvScriptVocabulary::installDataAccessTypes(e);
  for (const ClassDef& c : kTable) {
    const QLatin1String name(c.name);
    // The enums go in ahead of the class here, and so before the pivot classes that follow
    // TcxPivotList. This test and the two below compare names: renaming or removing such an entry
    // would silently leave its enums out, and a second entry would register them twice.
    if (name == QLatin1String("TcxPivotList")) KvScriptVocabulary::installPivotEnums(e);
    add(e, c);
    // Falls between two entries: after TdxCustomWizardControl and before TdxWizardControl, which
    // derives from it.
    if (name == QLatin1String("TdxCustomWizardControl")) KvScriptVocabulary::installWizardEnums(e);
    // This is the last of the four Tdx wizard classes in the table, so the page enums follow them
    // all.
    if (name == QLatin1String("TdxWizardControlPage")) KvScriptVocabulary::installWizardPageEnums(e);
  }
}

// Only kTable, in registration order and including the names that kBases also holds, so joining
// this list with baseClasses() gives duplicates such as TFDQuery.
QList<KvScriptClassTable::Entry> KvScriptClassTable::table() {
  QList<Entry> out;
  for (const ClassDef& c : kTable) out.append({QLatin1String(c.name), QLatin1String(c.parent)});
  return out;
}

// Keeps the order of kBases, where a parent held in the array precedes its children, so a caller
// can work through it front to back.
QList<KvScriptClassTable::Entry> KvScriptClassTable::baseClasses() {
  QList<Entry> out;
  for (const ClassDef& c : kBases) out.append({QLatin1String(c.name), QLatin1String(c.parent)});
  return out;
}

// The list only informs callers; install() does not consult it.
QStringList KvScriptClassTable::unregisteredParents() {
  QStringList out;
  for (const char* n : kUnregistered) out << QLatin1String(n);
  return out;
}
