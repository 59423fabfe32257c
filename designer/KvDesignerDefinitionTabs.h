#pragma once
// The tabs "Zmienne", "Lookup'y", "Style" and "Globalny skrypt" of the schema
// designer: their toolbars over the lists the window fills, the variable's
// grid and script editor, and the global script's editor with its save and
// its test compile (which never runs the text and never changes the script).

#include <QtCore/QObject>

#include <functional>

class KvPropertyGrid;
class KvScriptEditor;
class QListWidget;
class QToolBar;
class TKvAction;
class TKvVariable;
class TSchemaEditorForm;

class KvDesignerDefinitionTabs : public QObject {
  Q_OBJECT

 public:
  // The variable types offered by "typ zmiennej".
  static const QStringList& VarTypeNames();

  KvDesignerDefinitionTabs(TSchemaEditorForm* form, KvScriptEditor* globalScript);

  TKvAction* Action(const QString& name) const;
  KvPropertyGrid* VariableGrid() const { return variableGrid_; }
  KvScriptEditor* VariableScript() const { return variableScript_; }
  TKvVariable* SelectedVariable() const;

  // Variables.
  void AddVariable();
  void DeleteVariable();
  void SaveVariableScript();
  void SaveVariables();
  void LoadAllVariables();
  // Lookups.
  void AddLookup();
  void DeleteLookup();
  void SaveLookups();
  void LoadAllLookups();
  // Styles.
  void AddStyle();
  void DeleteStyle();
  // Global script.
  void SaveGlobalScript();
  void CompileGlobalScript();

  // Enables the save entries while something is modified.
  void UpdateActions();

 private:
  QToolBar* toolBarOver(QListWidget* list, const QString& title);
  TKvAction* makeAction(const char* name, const QString& caption, int image, std::function<void()> run);
  void variableSelected();

  TSchemaEditorForm* form_;
  KvScriptEditor* globalScript_;
  KvPropertyGrid* variableGrid_ = nullptr;
  KvScriptEditor* variableScript_ = nullptr;
  bool filling_ = false;
};
