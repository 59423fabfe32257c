#pragma once
// The runtime table view of a grid view definition: maps the definition's
// options onto the table view, builds one column per field of the
// provider's data source from the field definitions and the view fields,
// decides which cells may be edited, hands grid events to the page script,
// feeds the grid filter and sort order to the provider, opens page links and
// hands out the key values of the selected rows. Grid lookups and the pivot
// drill-down use it without a definition (InitializeElement and
// InitializeEditors called by them, the definition may be null).

#include "framework/core/KvIntf.h"
#include "framework/ui/elements/KvControlHelpers.h"
#include "framework/ui/grid/IKvGridFileDropSite.h"
#include "framework/ui/grid/IKvGridLiveSwitches.h"
#include "framework/ui/grid/KvGridPopupMenu.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

class KvField;
class KvGridColumn;
class KvGridEditProperties;
class TKvField;
class TKvStyle;
class QKeyEvent;
class QWheelEvent;
class TKvCustomProvider;
class TKvCustomViewField;
class TKvGridViewField;
class TKvUICustomView;
class TKvUIGridView;
class KvGridSettings;
struct KvGridChartDescription;

class TKvGridDBTableView : public KvGridTableView,
                           public IKvView,
                           public IKvProviderGetter,
                           public IKvCustomizableGrid,
                           public IKvViewEditingChangedHandler,
                           public IKvGridFileDropSite,
                           public IKvGridLiveSwitches,
                           public IKvGridStyleSlots {
  Q_OBJECT
  Q_INTERFACES(IKvView IKvProviderGetter IKvCustomizableGrid IKvViewEditingChangedHandler)
 public:
  explicit TKvGridDBTableView(QWidget* parent = nullptr);
  // Stores the user's settings first (when they were read).
  ~TKvGridDBTableView() override;

  // --- set-up
  // Maps the definition's options (in one view update).
  void InitializeElement(TKvUIGridView* element);
  // Configures the columns from the provider's field definitions and the
  // view fields, then restores the user's settings.
  void InitializeEditors(TKvCustomProvider* provider, TKvUIGridView* element);
  void SetColumnPropFromViewProperties(TKvGridViewField* viewField, KvGridColumn* column);

  // --- provider
  TKvCustomProvider* Provider() const;
  // Null first detaches: a shared provider loses this view's "GRIDFILTER"
  // and the grid its filter (unless the definition is going).
  void SetProvider(TKvCustomProvider* provider);
  QObject* GetProvider() override;

  // --- definition (IKvView)
  TKvUICustomView* GetView() override;
  void SetView(TKvUICustomView* view) override;
  TKvUIGridView* Definition() const;
  QString GUID() const { return m_guid; }

  // The key values of the selected data rows (Null keys skipped), rebuilt
  // on each call.
  QVariantList GetSelectedKeyValues();
  void SynchronizeTableWithChart(const KvGridChartDescription& chart);

  // --- IKvCustomizableGrid
  int ShowCustomizationDialog() override;
  void SetRemoveGridProperties(bool value) override;
  void SetStoreGridFilter(bool value) override;
  void SetStoreGridSorting(bool value) override;
  void SetShowGridFindPanel(bool value) override;
  void ShowConditionalFormattingDialog() override;
  void ShowFilterDialog() override;
  // --- IKvGridLiveSwitches
  void SetColumnFilteredItemsList(bool value) override;
  void SetPinVisibility(bool value) override;
  void SetScrollBarMode(int mode) override;
  // --- IKvGridStyleSlots: the shared styles (a null style keeps the slot)
  void SetGridStyle(KvGridStyleSlot slot, QObject* style) override;
  // --- IKvViewEditingChangedHandler: which columns may be edited now
  void EditingChanged() override;
  // --- IKvGridFileDropSite
  bool AcceptsFiles() const override;
  void DropFiles(const QStringList& paths) override;

  // The view's own popup menu (null unless the definition asks for one).
  KvPopupMenu* BarPopupMenu() const { return m_popup.menu; }
  const KvGridPopupMenuParts& PopupMenuParts() const { return m_popup; }
  // The user's switches and whether they were read.
  const KvGridSettings& Settings() const;
  bool CanStoreProperties() const;

  // The parent form: the nearest page or scripted object above the view.
  QObject* ParentForm() const;
  // Whether the page script defines `name`.
  bool ScriptDefines(const QString& name) const;
  // Calls `name` with `args` (by reference when `byRef`); the arguments as
  // the script left them. Nothing happens when the script does not define it.
  bool CallScript(const QString& name, QVariantList& args, bool byRef);

  // The grid's filter text is about to change: it goes to "GRIDFILTER".
  void GridFilterChanging(const QString& filterText);
  // The sort order changed: it goes to the provider's SortedFields.
  void SortingChanged(const QString& sortText);
  // Whether a cell may be edited now.
  bool IsItemEditable(int row, int column);
  // An edit state: the data set edits, inserts or sets a key.
  bool InEditState() const;

  // The user parameter "SYSTEM_POKAZ_PIONOWY_PASEK_PRZEWIJANIA_TABELE" the
  // scroll-bar rule reads, from a source the session installs (none: the
  // parameter counts as missing, so not true).
  using ParameterSource = std::function<std::optional<QVariant>()>;
  static ParameterSource SetVerticalBarParameterSource(ParameterSource source);
  // The logged-in user's parameter, read without a message when the user
  // lacks it (what the program installs after the login).
  static ParameterSource UserParameterSource();

  // --- what the user does (also called by tests)
  // A double click on a row (-1: elsewhere) and a column.
  void DoCellDblClick(int row, int column);
  // A click on the text of a hyperlink cell.
  void DoHyperlinkClick(int row, int column);
  // The view field a column was configured from (nullptr for none).
  TKvGridViewField* ViewFieldOf(const KvGridColumn* column) const;

 protected:
  // A data error raised while handling the user's input is shown (a refusal
  // the data set has already explained is dropped) and goes no further.
  bool event(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void focusedRowChanged(int row);
  // The in-place editor's keys through "_OnEditKeyDown" and "_OnEditKeyPress".
  bool editorKey(QObject* target, QKeyEvent* e);
  // A painted cell's style through "_OnGetContentStyle".
  void contentStyle(int row, int column, KvGridStyle& style);
  QVariant editedColumnName() const;
  // "Wpisz wymaganą wartość do pola %s" for an empty required field.
  QString requiredValueError(int row, int column);
  // A token column's filter drop-down: each token once.
  void tokenFilterValues(int column, QList<QPair<QString, QVariant>>& values);
  void selectionChangedByUser();
  void newItemRowFocusedByUser();
  // The view name as scripts see it and the script calls' first argument.
  QVariant self();
  bool scriptedForm() const;
  std::optional<QVariant> verticalBarParameter() const;
  // The editor a field names (EditorPropertiesClassName) with its stored
  // settings (EditPropertiesXML).
  static std::shared_ptr<KvGridEditProperties> fieldEditorProperties(TKvField* field);
  void restoreSettings();
  void storeSettings();
  bool isDataSetModifiable() const;
  QString definitionName() const;

  QPointer<TKvCustomProvider> m_provider;
  QMetaObject::Connection m_providerGone;
  QPointer<TKvUICustomView> m_view;
  QString m_guid;
  std::unique_ptr<KvGridSettings> m_settings;
  QVariantList m_keyFieldList;
  QHash<const KvGridColumn*, QPointer<TKvGridViewField>> m_viewFields;
  QVariant m_lastFocusedRecord;
  bool m_hasLastFocused = false;
  bool m_destroying = false;
  KvGridPopupMenuParts m_popup;
  // The style object the content-style script gets (the cell's style so far).
  std::unique_ptr<TKvStyle> m_scriptStyle;
  void syncPopupChecks();
};
