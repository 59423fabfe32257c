/*
 * Keeps one ordered table of class names and walks it twice: once to register the classes, once to
 * give out the names. An entry with a registrar is registered as a C++ type; one without is
 * offered by name to the editor classes and, if they do not take it, to the system editor classes.
 * After the table come some classes that have no entry, then the two full editor registrations and
 * the script members of the grid views. The two walks do not depend on each other, so the names
 * can be read before anything is registered.
 */
#include "framework/ui/elements/KvRegisterUIClasses.h"

#include "framework/ui/editors/KvSystemEditorClasses.h"
#include "framework/ui/elements/TKvLayoutGroup.h"
#include "framework/ui/elements/TKvUIContainer.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "framework/ui/elements/TKvUIActionButton.h"
#include "framework/ui/elements/TKvUIButton.h"
#include "framework/ui/elements/TKvUIButtonRow.h"
#include "framework/ui/elements/TKvUIPageControl.h"
#include "framework/ui/elements/TKvUISimpleItems.h"
#include "framework/ui/elements/TKvUITimer.h"
#include "framework/ui/elements/TKvUIBarButton.h"
#include "framework/ui/elements/TKvUIBars.h"
#include "framework/ui/elements/TKvUIBRSearch.h"
#include "framework/ui/elements/TKvUIEditItems.h"
#include "framework/ui/grid/KvGridViewScriptMembers.h"
#include "framework/ui/grid/TKvUIFileBrowserGridView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "framework/ui/views/chart/TKvUIChartView.h"
#include "framework/ui/views/edit/TKvEditViewItem.h"
#include "framework/ui/views/edit/TKvEditViewLayoutGroup.h"
#include "framework/ui/views/edit/TKvUIEditView.h"
#include "framework/ui/views/filter/TKvFilterLayoutGroup.h"
#include "framework/ui/views/filter/TKvUIFilterView.h"
#include "framework/ui/views/gauge/TKvUIGauge.h"
#include "framework/ui/views/pdf/TKvUIPDFView.h"
#include "framework/ui/views/region/TKvIdentificationRegionView.h"
#include "framework/ui/views/region/TKvUIIdentificationRegionView.h"
#include "framework/ui/views/richtext/TKvUIRichEditView.h"
#include "framework/ui/views/scheduler/TKvUISchedulerView.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/widgets/editors/KvEditorClasses.h"

#include <mutex>

namespace {

using Registrar = void (*)();

// One row of the table. The registrar gets no argument, so the name is not compared with the type
// beside it: a misspelt name next to a valid registrar still registers the right class and shows
// up wrong only in KvUIClassGroups. Without a registrar the name is all there is to find the class
// by, so there it must be exact.
struct Entry {
  const char* name;
  Registrar registrar;  // nullptr: an editor class (found by name), or one that comes later
};

// Gives each type a plain function without parameters, whose address fits Registrar and can stand
// in the table. Writing reg<T> there registers nothing yet; that happens when KvRegisterUIClasses
// calls the pointer. T must be a complete type, so a new entry of this kind needs its header
// included above.
template <class T>
void reg() {
  KvClassRegistry::Register<T>();
}

// clang-format off
const QList<QList<Entry>>& groups() {
  // Built on the first call and kept until the program ends, so both walks see the same rows in
  // the same order. Repeats are kept as they stand: TKvLookupComboBoxProperties occurs twice in
  // group 12, and TcxImage is in groups 12 and 13. A new class goes into its group with reg<T>, or
  // with nullptr when it is to be found by name.
  static const QList<QList<Entry>> list = {
      // 1: base elements
      {{"TKvUIElement", reg<TKvUIElement>}, {"TKvUIContainer", reg<TKvUIContainer>},
       {"TKvUILayoutGroup", reg<TKvUILayoutGroup>}, {"TKvUISplitter", reg<TKvUISplitter>}, {"TKvUISeparator", reg<TKvUISeparator>},
       {"TKvUILabel", reg<TKvUILabel>}},
      // 2: wizard
      {{"TKvUIWizard", nullptr}, {"TKvUIWizardPage", nullptr}},
      // 3: application, pages, floorplans, buttons
      {{"TKvUIApp", nullptr}, {"TKvUIPage", nullptr}, {"TKvUIWorkCenter", nullptr}, {"TKvUIObjectWorkList", nullptr},
       {"TKvUIQuickActivityFloorplan", nullptr}, {"TKvUIObjectInstanceFloorplan", nullptr},
       {"TKvUIFilterView", reg<TKvUIFilterView>}, {"TKvUIInfoPattern", nullptr}, {"TKvUIButtonRow", reg<TKvUIButtonRow>},
       {"TKvUIButton", reg<TKvUIButton>}, {"TKvUIBRItem", reg<TKvUIBRItem>}, {"TKvUIButtonRowSeparator", reg<TKvUIButtonRowSeparator>},
       {"TKvUIActionButton", reg<TKvUIActionButton>}, {"TKvUIBRSearch", reg<TKvUIBRSearch>}, {"TKvUIPopupMenu", reg<TKvUIPopupMenu>},
       {"TKvUIActionBarButton", reg<TKvUIActionBarButton>}},
      // 4: containers with controls of their own
      {{"TKvUIGroupBox", reg<TKvUIGroupBox>}, {"TKvUIPageControl", reg<TKvUIPageControl>}, {"TKvUITabSheet", reg<TKvUITabSheet>}},
      // 5: toolbar
      {{"TKvUIToolbar", reg<TKvUIToolbar>}, {"TKvUIBarItem", reg<TKvUIBarItem>}, {"TKvUIBarButton", reg<TKvUIBarButton>}, {"TKvUISubItem", reg<TKvUISubItem>}},
      // 6: timer
      {{"TKvUITimer", reg<TKvUITimer>}},
      // 7: views
      {{"TKvUIChartView", reg<TKvUIChartView>}, {"TKvUIGridView", reg<TKvUIGridView>}, {"TKvUIEditView", reg<TKvUIEditView>},
       {"TKvEditViewItem", reg<TKvEditViewItem>}, {"TKvUITreeView", nullptr}, {"TKvUISchedulerView", reg<TKvUISchedulerView>},
       {"TKvUIGanttSchedulerView", reg<TKvUIGanttSchedulerView>}, {"TKvUIPivotView", nullptr}, {"TKvUICardView", nullptr},
       {"TKvUIGridBandedView", nullptr}, {"TKvUIIdentificationRegionView", reg<TKvUIIdentificationRegionView>},
       {"TKvUIVerticalGridView", nullptr}, {"TKvUIVerticalView", nullptr}, {"TKvUIRichEditView", reg<TKvUIRichEditView>},
       {"TKvUIFileBrowserGridView", reg<TKvUIFileBrowserGridView>}, {"TKvUIGauge", reg<TKvUIGauge>}, {"TKvUIGaugeCustomScale", reg<TKvUIGaugeCustomScale>},
       {"TKvUICustomScaleOptions", reg<TKvUICustomScaleOptions>}, {"TKvGaugeCustomScaleOptionsView", reg<TKvGaugeCustomScaleOptionsView>}, {"TKvUIPDFView", reg<TKvUIPDFView>}},
      // 8: identification region
      {{"TKvIdentificationRegionView", reg<TKvIdentificationRegionView>}},
      // 9: menu
      {{"TKvGUIMenuToolbar", reg<TKvGUIMenuToolbar>}, {"TKvGUIMenuModule", reg<TKvGUIMenuModule>},
       {"TKvGUIMenuSubItem", reg<TKvGUIMenuSubItem>}, {"TKvGUIMenuPage", reg<TKvGUIMenuPage>},
       {"TKvGUIReport", reg<TKvGUIReport>}, {"TKvGUIMenuFavorites", reg<TKvGUIMenuFavorites>}},
      // 10: live layout groups
      {{"TKvLayoutGroup", reg<TKvLayoutGroup>}, {"TKvFilterLayoutGroup", reg<TKvFilterLayoutGroup>}},
      // 11: privileges
      {{"TKvPrivilegesMainForm", nullptr}},
      // 12: editor settings
      {{"TcxHyperLinkEditProperties", nullptr}, {"TcxBlobEditProperties", nullptr},
       {"TcxButtonEditProperties", nullptr}, {"TcxCalcEditProperties", nullptr}, {"TcxCheckBoxProperties", nullptr},
       {"TcxCheckComboBoxProperties", nullptr}, {"TcxCheckGroupProperties", nullptr},
       {"TcxColorComboBoxProperties", nullptr}, {"TcxComboBoxProperties", nullptr},
       {"TcxCurrencyEditProperties", nullptr}, {"TcxDateEditProperties", nullptr},
       {"TcxFontNameComboBoxProperties", nullptr}, {"TcxImageProperties", nullptr},
       {"TcxImageComboBoxProperties", nullptr}, {"TcxLabelProperties", nullptr}, {"TcxImage", nullptr},
       {"TKvLookupComboBoxProperties", nullptr}, {"TcxMaskEditProperties", nullptr},
       {"TcxMemoProperties", nullptr}, {"TcxMRUEditProperties", nullptr}, {"TcxPopupEditProperties", nullptr},
       {"TcxProgressBarProperties", nullptr}, {"TcxRadioGroupProperties", nullptr},
       {"TcxRichEditProperties", nullptr}, {"TcxShellComboBoxProperties", nullptr},
       {"TcxSpinEditProperties", nullptr}, {"TcxTextEditProperties", nullptr}, {"TcxTimeEditProperties", nullptr},
       {"TcxTrackBarProperties", nullptr}, {"TKvLookupComboBoxProperties", nullptr},
       {"TKvExtLookupComboBoxProperties", nullptr}, {"TKvImageComboBoxProperties", nullptr},
       {"TdxToggleSwitchProperties", nullptr}, {"TdxSparklineProperties", nullptr},
       {"TdxTokenEditProperties", nullptr}},
      // 13: editors
      {{"TcxHyperLinkEdit", nullptr}, {"TcxDBHyperLinkEdit", nullptr}, {"TcxBlobEdit", nullptr},
       {"TcxButtonEdit", nullptr}, {"TcxDBButtonEdit", nullptr}, {"TcxCalcEdit", nullptr}, {"TcxCheckBox", nullptr},
       {"TcxDBCheckBox", nullptr}, {"TcxCheckComboBox", nullptr}, {"TcxCheckGroup", nullptr},
       {"TcxColorComboBox", nullptr}, {"TcxComboBox", nullptr}, {"TcxDBComboBox", nullptr},
       {"TcxCurrencyEdit", nullptr}, {"TcxDBCurrencyEdit", nullptr}, {"TcxDateEdit", nullptr},
       {"TcxDBDateEdit", nullptr}, {"TcxFontNameComboBox", nullptr}, {"TcxImage", nullptr},
       {"TcxImageComboBox", nullptr}, {"TcxDBImageComboBox", nullptr}, {"TcxLabel", nullptr},
       {"TcxDBLabel", nullptr}, {"TcxDBImage", nullptr}, {"TcxMaskEdit", nullptr}, {"TcxDBMaskEdit", nullptr},
       {"TcxMemo", nullptr}, {"TcxDBMemo", nullptr}, {"TcxMRUEdit", nullptr}, {"TcxDBMRUEdit", nullptr},
       {"TcxPopupEdit", nullptr}, {"TcxProgressBar", nullptr}, {"TcxRadioGroup", nullptr},
       {"TcxDBRadioGroup", nullptr}, {"TcxRichEdit", nullptr}, {"TcxDBRichEdit", nullptr},
       {"TcxShellComboBox", nullptr}, {"TcxDBShellComboBox", nullptr}, {"TcxSpinEdit", nullptr},
       {"TcxDBSpinEdit", nullptr}, {"TcxTextEdit", nullptr}, {"TcxDBTextEdit", nullptr}, {"TcxTimeEdit", nullptr},
       {"TcxDBTimeEdit", nullptr}, {"TcxTrackBar", nullptr}, {"TKvExtLookupComboBox", nullptr},
       {"TKvDBExtLookupComboBox", nullptr}, {"TKvLookupComboBox", nullptr}, {"TKvDBLookupComboBox", nullptr},
       {"TKvImageComboBox", nullptr}, {"TKvDBImageComboBox", nullptr}, {"TcxCheckListBox", nullptr},
       {"TcxDBCheckListBox", nullptr}, {"TdxToggleSwitch", nullptr}, {"TdxDBToggleSwitch", nullptr},
       {"TdxTokenEdit", nullptr}, {"TdxDBTokenEdit", nullptr}, {"TdxSparklineEdit", nullptr},
       {"TdxDBSparklineEdit", nullptr}, {"TdxFormattedLabel", nullptr}, {"TdxDBFormattedLabel", nullptr}},
  };
  return list;
}
// clang-format on

}  // namespace

// Threads that arrive while the first call is running wait for it, so on return the list has been
// worked through. If a registration throws, the flag stays unset and the next call starts again
// from the first group; entries already done are then simply repeated. Nothing called from inside
// may call this function again, because the same flag would be entered while still in use.
void KvRegisterUIClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const auto& group : groups())
      for (const Entry& e : group) {
        // For "TKvUIButton" the pointer is set and reg<TKvUIButton> runs. "TcxSpinEdit" has none,
        // so its name goes to KvRegisterEditorClass, and only when that returns false to
        // KvRegisterSystemEditorClass. The outcome of the second is not checked here, so a table
        // name may stand for a class that neither of them takes.
        if (e.registrar) e.registrar();
        else if (!KvRegisterEditorClass(QString::fromLatin1(e.name)))
          KvRegisterSystemEditorClass(QString::fromLatin1(e.name));
      }
    // Live groups of the views, found by name for streaming.
    reg<TKvEditViewLayoutGroup>();
    // The gauge scales' options of each kind.
    reg<TKvUICircularScaleOptions>();
    // These option classes, like the edit view's layout group above, have no row in the table, so
    // KvUIClassGroups does not name them although they are registered.
    reg<TKvUIDigitalScaleOptions>();
    reg<TKvGaugeArcQuantitativeScaleOptionsView>();
    reg<TKvGaugeDigitalScaleOptionsView>();
    // Editors and settings that stored definitions name beyond the list.
    KvRegisterEditorClasses();
    KvRegisterSystemEditorClasses();
    // Script members of the grid views.
    KvGridViewScriptMembers::registerModule();
  });
}

// Copies the names out of the table once and then returns the same list, so the reference stays
// valid until the program ends. It does not register anything, and a name in it is no proof that
// the class can be found: entries without a registrar are listed like the others, and repeats are
// kept.
const QList<QStringList>& KvUIClassGroups() {
  static const QList<QStringList> names = [] {
    QList<QStringList> out;
    // One inner list per group, so indexes run one behind the group numbers: group 6 is at index 5
    // and holds just "TKvUITimer".
    for (const auto& group : groups()) {
      QStringList g;
      for (const Entry& e : group) g.append(QString::fromLatin1(e.name));
      out.append(g);
    }
    return out;
  }();
  return names;
}
