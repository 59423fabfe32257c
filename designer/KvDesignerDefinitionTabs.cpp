/*
 * Builds the toolbars, property grid and script editors around the lists of the schema window and
 * carries out their commands on the schema. Selecting a variable runs variableSelected(), which
 * refills the grid and script editor under filling_, so that this refill is not taken for an edit.
 * Edits go from a grid row or the editor text into the selected object, followed by
 * form_->SchemaChanged(). Deleting or reloading objects first empties the inspector and afterwards
 * refreshes the list. The actions must exist before UpdateActions() first runs, because it finds
 * them by name and uses them directly.
 */
#include "designer/KvDesignerDefinitionTabs.h"

#include "designer/KvDesignerIcons.h"
#include "designer/KvDesignerLoading.h"
#include "designer/TSchemaEditorForm.h"
#include "designer/widgets/KvScriptEditor.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/variables/TKvVariable.h"
#include "designer/KvDesignerActions.h"
#include "framework/ui/actions/TKvAction.h"
#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"
#include "platform/widgets/propertygrid/KvFixedRow.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"
#include "scripting/TKvCustomFastScriptingProvider.h"
#include "scripting/TKvGlobalScript.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Kavrin");

// Yes is the default button; a result other than mrYes, whatever closed the dialog, counts as a
// refusal.
bool ask(const QString& text) {
  return KvUiService::instance().messageDialog(text, mtConfirmation, kvButtons({mbYes, mbNo}), mbYes, kCaption) == mrYes;
}

void showError(const std::exception& e) { KvUiService::instance().showError(kvErrorText(e)); }

// Selects (and focuses) the list item of an object.
void selectItemOf(QListWidget* list, QObject* object) {
  for (int i = 0; i < list->count(); ++i)
    if (TSchemaEditorForm::ItemObject(list->item(i)) == object) {
      list->setCurrentItem(list->item(i));
      list->item(i)->setSelected(true);
      return;
    }
}

// Gives the index the object reports for itself, not its row in the list, so the two orders need
// not agree. Returns -1 when nothing is selected, the collection is null or the item's object is
// not a TCollectionItem. The collection is only tested for null; that the object belongs to it is
// up to the caller.
int selectedIndex(QListWidget* list, TCollection* collection) {
  QListWidgetItem* item = list->currentItem();
  // In Qt an item can be current without being selected, so both are checked.
  if (!item || !item->isSelected() || !collection) return -1;
  auto* object = qobject_cast<TCollectionItem*>(TSchemaEditorForm::ItemObject(item));
  return object ? object->Index() : -1;
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QStringList& KvDesignerDefinitionTabs::VarTypeNames() {
  static const QStringList names = {
      "varEmpty",   "varNull",  "varSmallint", "varInteger",  "varSingle",   "varDouble", "varCurrency", "varDate",
      "varOleStr",  "varDispatch", "varError", "varBoolean",  "varVariant",  "varUnknown", "varShortInt", "varByte",
      "varWord",    "varLongWord", "varInt64", "varStrArg",   "varString",   "varAny"};
  return names;
}

// The form becomes the QObject parent of this object and of the actions. The callbacks capture
// `this`, so this object has to live as long as they can be triggered. Both lists' parent widgets
// and the script editor's parent must already carry a QVBoxLayout, since the casts below are used
// without another path.
KvDesignerDefinitionTabs::KvDesignerDefinitionTabs(TSchemaEditorForm* form, KvScriptEditor* globalScript)
    : QObject(form), form_(form), globalScript_(globalScript) {
  setObjectName(QStringLiteral("definitionTabs"));

  // Variables: the list (281 wide) beside the grid over the script.
  QListWidget* variables = form_->VariablesList();
  QToolBar* vBar = toolBarOver(variables, QStringLiteral("schemat - zmienne"));
  vBar->addAction(makeAction("actVariablesAdd", QStringLiteral("nowa zmienna"), 1, [this] { AddVariable(); }));
  vBar->addAction(makeAction("actVariablesDel", QStringLiteral("usuń"), 2, [this] { DeleteVariable(); }));
  vBar->addAction(makeAction("actVariableScriptSave", QStringLiteral("Zapisz"), 3, [this] { SaveVariableScript(); }));
  vBar->addAction(makeAction("actVariablesSaveToDatabase", QStringLiteral("Zapisz zmienną do bazy danych"), 6,
                             [this] { SaveVariables(); }));
  vBar->addAction(makeAction("actVariablesLoadAll", QStringLiteral("Wczytaj wszystko z bazy danych"), -1,
                             [this] { LoadAllVariables(); }));
  auto* layout = qobject_cast<QVBoxLayout*>(variables->parentWidget()->layout());
  // The list leaves the vertical layout and comes back inside a row, so that the grid and script
  // can stand to its right. The toolbar inserted at index 0 stays above that row.
  layout->removeWidget(variables);
  auto* row = new QHBoxLayout;
  variables->setFixedWidth(281);
  row->addWidget(variables);
  auto* panel = new QVBoxLayout;
  variableGrid_ = new KvPropertyGrid(variables->parentWidget());
  variableGrid_->setObjectName(QStringLiteral("cxvgVariables"));
  variableGrid_->SetNameColumnWidth(228);
  // Builds a row whose callbacks look up the selected variable each time they run. No variable
  // pointer is kept between calls, so a row stays usable after its variable has been deleted or
  // another one selected.
  auto row_ = [this](const QString& caption, KvRowEditorKind kind, std::function<QVariant(TKvVariable*)> read,
                     std::function<void(TKvVariable*, const QVariant&)> write) {
    KvFixedRowDef def;
    def.caption = caption;
    def.kind = kind;
    def.read = [this, read] {
      TKvVariable* v = SelectedVariable();
      if (!v) return QVariant();
      // A getter that throws shows its error text in the cell, so one unreadable value does not
      // stop the other rows from being filled.
      try {
        return read(v);
      } catch (const std::exception& e) {
        return QVariant(kvErrorText(e));
      }
    };
    // A null `write` leaves def.write empty; the default value and current value rows are made
    // this way and pass nothing back to the variable.
    if (write)
      def.write = [this, write](const QVariant& value) {
        // With no variable selected the grid changes nothing.
        if (TKvVariable* v = SelectedVariable(); v && !filling_) {
          write(v, value);
          // Runs after the setter, so that UpdateActions() below already sees the new Modified()
          // state.
          form_->SchemaChanged();
          UpdateActions();
        }
      };
    return def;
  };
  QList<KvFixedRowDef> rows;
  rows << row_(QStringLiteral("nazwa"), KvRowEditorKind::Text, [](TKvVariable* v) { return QVariant(v->Name()); },
               [this](TKvVariable* v, const QVariant& value) {
                 v->SetName(value.toString());
                 // The list is not refilled on a rename, so the text of the current entry is
                 // changed by hand. It belongs to `v`, because SelectedVariable() takes its object
                 // from the same current item.
                 if (QListWidgetItem* item = form_->VariablesList()->currentItem()) item->setText(v->Name());
               });
  rows << row_(QStringLiteral("wartość domyślna"), KvRowEditorKind::Text,
               [](TKvVariable* v) { return QVariant(v->DefaultValue().toString()); }, nullptr);
  rows << row_(QStringLiteral("wartość"), KvRowEditorKind::Text, [](TKvVariable* v) { return QVariant(v->Value().toString()); },
               nullptr);
  KvFixedRowDef type = row_(QStringLiteral("typ zmiennej"), KvRowEditorKind::List,
                            [](TKvVariable* v) { return QVariant(v->VarType()); },
                            [](TKvVariable* v, const QVariant& value) { v->SetVarType(value.toString()); });
  type.values = [] { return VarTypeNames(); };
  rows << type;
  KvFixedRowDef dataset = row_(QStringLiteral("źródło danych (zm. lokalna)"), KvRowEditorKind::List,
                               [](TKvVariable* v) { return QVariant(v->Dataset()); },
                               [](TKvVariable* v, const QVariant& value) {
                                 // A null value, meaning no dataset, is stored as an empty name.
                                 v->SetDataset(value.isNull() ? QString() : value.toString());
                               });
  dataset.sorted = true;
  dataset.ctrlCClears = true;
  // The names are collected anew on each call. FillNameList() queries the database on the way, so
  // asking for the choices costs a round trip and can throw.
  dataset.values = [] {
    QStringList names;
    FillNameList(names, SchemaInstance()->Datasets());
    return names;
  };
  rows << dataset;
  variableGrid_->SetFixedRows(rows);
  // With stretch factors 1 here and 2 for the script editor, the grid gets about a third of the
  // height to share and the script two thirds.
  panel->addWidget(variableGrid_, 1);
  variableScript_ = new KvScriptEditor(variables->parentWidget());
  variableScript_->setObjectName(QStringLiteral("fsSyntaxMemo2"));
  panel->addWidget(variableScript_, 2);
  row->addLayout(panel, 1);
  layout->addLayout(row, 1);
  // itemSelectionChanged also fires when the selection is cleared, which is how the grid and
  // editor get emptied.
  connect(variables, &QListWidget::itemSelectionChanged, this, [this] { variableSelected(); });
  // setPlainText() emits textChanged just as typing does; the filling_ test keeps a mere change of
  // selection from enabling the save action.
  connect(variableScript_, &QPlainTextEdit::textChanged, this, [this] {
    if (!filling_) Action(QStringLiteral("actVariableScriptSave"))->SetEnabled(true);
  });

  // Lookups and styles: the inspector edits the selected one.
  QToolBar* lBar = toolBarOver(form_->LookupsList(), QStringLiteral("schemat - lookupy"));
  lBar->addAction(makeAction("actLookupsAdd", QStringLiteral("nowy lookup"), 1, [this] { AddLookup(); }));
  lBar->addAction(makeAction("actLookupsDel", QStringLiteral("usuń"), 2, [this] { DeleteLookup(); }));
  lBar->addAction(makeAction("actLookupsSaveToDatabase", QStringLiteral("Zapisz do bazy"), 6, [this] { SaveLookups(); }));
  lBar->addAction(makeAction("actLookupsLoadAll", QStringLiteral("Pobierz wszystkie"), -1, [this] { LoadAllLookups(); }));
  QToolBar* sBar = toolBarOver(form_->StylesList(), QStringLiteral("schemat - style"));
  sBar->addAction(makeAction("actStylesAdd", QStringLiteral("nowy styl"), 1, [this] { AddStyle(); }));
  sBar->addAction(makeAction("actStylesDel", QStringLiteral("usuń"), 2, [this] { DeleteStyle(); }));
  // Both lists share one handler. It empties the inspector when nothing is selected any more, so
  // that it does not go on showing an object no longer chosen.
  for (QListWidget* list : {form_->LookupsList(), form_->StylesList()})
    connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
      QListWidgetItem* item = list->currentItem();
      if (!item || !item->isSelected()) form_->Inspect(nullptr);
      UpdateActions();
    });

  // Global script.
  globalScript_->setReadOnly(false);
  auto* gLayout = qobject_cast<QVBoxLayout*>(globalScript_->parentWidget()->layout());
  auto* gBar = new QToolBar(QStringLiteral("schemat - globalscript"), globalScript_->parentWidget());
  gBar->setObjectName(QStringLiteral("dxbGlobalScript"));
  gBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  gLayout->insertWidget(0, gBar);
  gBar->addAction(makeAction("actGlobalScriptSave", QStringLiteral("Zapisz"), 3, [this] { SaveGlobalScript(); }));
  gBar->addAction(makeAction("actGlobalScriptCompile", QStringLiteral("Kompiluj"), 119, [this] { CompileGlobalScript(); }));

  // Brings the grid, editor and actions to the state of the present selection. It has to come
  // after the variable and lookup toolbars, because UpdateActions() uses the save action of each.
  variableSelected();
  UpdateActions();
}

// Puts the bar at index 0 of the layout holding the list, thus above it. The list's parent must
// have a QVBoxLayout.
QToolBar* KvDesignerDefinitionTabs::toolBarOver(QListWidget* list, const QString& title) {
  auto* bar = new QToolBar(title, list->parentWidget());
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  qobject_cast<QVBoxLayout*>(list->parentWidget()->layout())->insertWidget(0, bar);
  return bar;
}

TKvAction* KvDesignerDefinitionTabs::makeAction(const char* name, const QString& caption, int image,
                                                std::function<void()> run) {
  // The name is read as Latin-1, so it must not hold UTF-8 characters beyond ASCII; the captions
  // come in as QString and may.
  return KvDesignerMakeAction(form_, QLatin1String(name), caption, image, std::move(run));
}

// Gives nullptr for an unknown name. The calls in this class use the result at once, so renaming
// an action means changing its name in those calls too.
TKvAction* KvDesignerDefinitionTabs::Action(const QString& name) const {
  return KvDesignerFindAction(form_, name);
}

// Returns nullptr when no item is both current and selected, or when the item's object is not a
// variable.
TKvVariable* KvDesignerDefinitionTabs::SelectedVariable() const {
  QListWidgetItem* item = form_->VariablesList()->currentItem();
  if (!item || !item->isSelected()) return nullptr;
  return qobject_cast<TKvVariable*>(TSchemaEditorForm::ItemObject(item));
}

void KvDesignerDefinitionTabs::variableSelected() {
  // Must be set before the grid and editor are touched and cleared after both, as their handlers
  // test it while the calls below are still running.
  filling_ = true;
  TKvVariable* v = SelectedVariable();
  variableGrid_->RefreshRows();
  // Replaces the editor's text with the stored script, or empties it when no variable is selected.
  // Typed text reaches the variable only through SaveVariableScript().
  variableScript_->setPlainText(v ? v->Script() : QString());
  filling_ = false;
  // The editor now matches the stored script, so there is nothing to save until the next
  // keystroke.
  Action(QStringLiteral("actVariableScriptSave"))->SetEnabled(false);
  UpdateActions();
}

void KvDesignerDefinitionTabs::UpdateActions() {
  // Generic because variables and lookups are held in different collection classes. It stops at
  // the first modified item, and a null collection counts as unmodified.
  auto anyModified = [](auto* collection) {
    if (!collection) return false;
    for (int i = 0; i < collection->Count(); ++i)
      if (collection->Items(i)->Modified()) return true;
    return false;
  };
  TKvSchema* schema = SchemaInstance();
  Action(QStringLiteral("actVariablesSaveToDatabase"))->SetEnabled(anyModified(schema->Variables()));
  Action(QStringLiteral("actLookupsSaveToDatabase"))->SetEnabled(anyModified(schema->Lookups()));
}

// --- variables ----------------------------------------------------------------------

void KvDesignerDefinitionTabs::AddVariable() {
  // The new object is added to the schema first and the list entry is made by hand, without a full
  // refresh.
  TCollectionItem* made = SchemaInstance()->Variables()->Add();
  QListWidget* list = form_->VariablesList();
  auto* item = new QListWidgetItem(QStringLiteral("Item"), list);
  // A QPointer turns null by itself when the object is deleted, so the entry cannot hold a
  // dangling pointer. The data has to be in place before setCurrentItem(), whose selection signal
  // runs variableSelected() immediately.
  item->setData(Qt::UserRole, QVariant::fromValue(QPointer<QObject>(made)));
  // The same image number as the icon below, kept beside the object in the next role.
  item->setData(Qt::UserRole + 1, 5);
  item->setIcon(KvDesignerIcon(5));
  list->setCurrentItem(item);
  item->setSelected(true);
  form_->SchemaChanged();
}

void KvDesignerDefinitionTabs::DeleteVariable() {
  TKvVariables* variables = SchemaInstance()->Variables();
  // Read before anything is changed, since the later steps may alter the selection.
  const int index = selectedIndex(form_->VariablesList(), variables);
  if (index < 0) return;
  // The inspector lets go of the variable before Delete() destroys it.
  form_->Inspect(nullptr);
  variables->Delete(index);
  form_->RefreshVariablesList();
  // Called explicitly, so that the grid and script editor no longer show the deleted variable,
  // whatever signals the refresh gives.
  variableSelected();
  form_->SchemaChanged();
}

void KvDesignerDefinitionTabs::SaveVariableScript() {
  TKvVariable* v = SelectedVariable();
  if (!v) return;
  // Takes the text as it stands in the editor; nothing is compiled or checked here.
  v->SetScript(variableScript_->toPlainText());
  Action(QStringLiteral("actVariableScriptSave"))->SetEnabled(false);
  form_->SchemaChanged();
  UpdateActions();
}

void KvDesignerDefinitionTabs::SaveVariables() {
  TKvVariables* variables = SchemaInstance()->Variables();
  // The try encloses the whole loop, so the first failing variable ends the run and the ones after
  // it are not attempted. They stay modified and can be saved by a later call.
  try {
    for (int i = 0; i < variables->Count(); ++i)
      if (variables->Items(i)->Modified()) variables->Items(i)->SaveToRDBMS();
  } catch (const std::exception& e) {
    showError(e);
  }
  // Runs after a failure too, so the list and the save action reflect what was really saved.
  form_->RefreshVariablesList();
  variableSelected();
}

void KvDesignerDefinitionTabs::LoadAllVariables() {
  TKvVariables* variables = SchemaInstance()->Variables();
  // An empty collection has nothing to lose, so the question is skipped.
  if (variables->Count() > 0 && !ask(QStringLiteral("Czy wczytać wszystkie zmienne? Niezapisane dane zostaną utracone")))
    return;
  form_->Inspect(nullptr);
  // The loop runs backwards because deleting an item shifts those after it. With items 0, 1 and 2,
  // deleting 1 moves the old 2 to index 1, and the loop goes on to 0 without missing any.
  try {
    // What something still listens to stays, and is not read over.
    for (int i = variables->Count() - 1; i >= 0; --i)
      if (!variables->Items(i)->HasListeners()) variables->Delete(i);
    LoadAllVariablesFromDatabase();
  } catch (const std::exception& e) {
    showError(e);
  }
  // If the load throws, the collection holds the kept variables and those read before the error;
  // the refresh shows exactly that.
  form_->RefreshVariablesList();
  variableSelected();
}

// --- lookups ------------------------------------------------------------------------

void KvDesignerDefinitionTabs::AddLookup() {
  // Works as AddVariable() does, with image 26: the object and icon are set on the entry before
  // selecting it sets off the list's handler.
  TCollectionItem* made = SchemaInstance()->Lookups()->Add();
  QListWidget* list = form_->LookupsList();
  auto* item = new QListWidgetItem(QStringLiteral("Item"), list);
  item->setData(Qt::UserRole, QVariant::fromValue(QPointer<QObject>(made)));
  item->setData(Qt::UserRole + 1, 26);
  item->setIcon(KvDesignerIcon(26));
  list->setCurrentItem(item);
  item->setSelected(true);
  form_->SchemaChanged();
}

void KvDesignerDefinitionTabs::DeleteLookup() {
  TKvLookups* lookups = SchemaInstance()->Lookups();
  const int index = selectedIndex(form_->LookupsList(), lookups);
  // The index is tested first, so the question does not appear when no lookup is selected.
  if (index < 0 || !ask(QStringLiteral("Czy usunąć Lookup?"))) return;
  form_->Inspect(nullptr);
  // Through the definition list, so its listeners are told first.
  lookups->Delete(index);
  form_->RefreshLookupsList();
  form_->SchemaChanged();
}

void KvDesignerDefinitionTabs::SaveLookups() {
  TKvLookups* lookups = SchemaInstance()->Lookups();
  // As with variables, the first error ends the loop and leaves the remaining modified lookups
  // unsaved.
  try {
    for (int i = 0; i < lookups->Count(); ++i)
      if (lookups->Items(i)->Modified()) lookups->Items(i)->SaveToRDBMS();
  } catch (const std::exception& e) {
    showError(e);
  }
  form_->RefreshLookupsList();
  UpdateActions();
}

void KvDesignerDefinitionTabs::LoadAllLookups() {
  TKvLookups* lookups = SchemaInstance()->Lookups();
  if (lookups->Count() > 0 && !ask(QStringLiteral("Czy wczytać wszystkie lookupy? Niezapisane dane zostaną utracone")))
    return;
  form_->Inspect(nullptr);
  // Deletes from the end so that the indexes still to be visited do not shift, and keeps lookups
  // that have listeners.
  try {
    for (int i = lookups->Count() - 1; i >= 0; --i)
      if (!lookups->Items(i)->HasListeners()) lookups->Delete(i);
    LoadAllLookupsFromDatabase();
  } catch (const std::exception& e) {
    showError(e);
  }
  form_->RefreshLookupsList();
  UpdateActions();
}

// --- styles -------------------------------------------------------------------------

void KvDesignerDefinitionTabs::AddStyle() {
  // Unlike a new variable or lookup, the style gets its entry from a full refresh of the list and
  // is not selected here.
  StyleManager()->Styles()->Add();
  form_->RefreshStylesList();
  form_->SchemaChanged();
}

void KvDesignerDefinitionTabs::DeleteStyle() {
  TKvStyles* styles = StyleManager()->Styles();
  const int index = selectedIndex(form_->StylesList(), styles);
  if (index < 0 || !ask(QStringLiteral("Czy usunąć styl?"))) return;
  // The inspector is emptied before the style is destroyed, and only once the user has agreed.
  form_->Inspect(nullptr);
  styles->Delete(index);
  form_->RefreshStylesList();
  form_->SchemaChanged();
}

// --- global script ------------------------------------------------------------------

void KvDesignerDefinitionTabs::SaveGlobalScript() {
  try {
    TKvGlobalScript::instance()->SetGlobalScript(globalScript_->toPlainText());
  } catch (const std::exception& e) {
    showError(e);
    // Leaves before SchemaChanged(), so a script that was refused does not mark the schema as
    // changed.
    return;
  }
  form_->SchemaChanged();
}

void KvDesignerDefinitionTabs::CompileGlobalScript() {
  // Compiled as a script under the global engine, never run; the global
  // script itself is left as it is.
  TKvCustomFastScriptingProvider check;
  // Checks the text now in the editor, which may differ from the script last stored by
  // SaveGlobalScript().
  const KvScriptCheckResult result = check.CheckCompile(globalScript_->toPlainText());
  if (result.ok()) {
    KvUiService::instance().messageDialog(QStringLiteral("Skompilowane prawidłowo"), mtInformation, kvButtons({mbOK}),
                                          mbOK, kCaption);
    return;
  }
  // The position is expected as two numbers joined by a colon: "12:5" splits into "12" and "5" and
  // calls MarkError(12, 5). A position of another shape marks nothing, but the message below still
  // shows it as received.
  const QStringList at = result.position.split(QLatin1Char(':'));
  if (at.size() == 2) globalScript_->MarkError(at.at(0).toInt(), at.at(1).toInt());
  KvUiService::instance().showError(
      QStringLiteral("Błędy podczas kompilacji skryptu.\r\nbłąd : %1\r\npozycja : %2").arg(result.message, result.position));
}
