#pragma once
// The page-script window: edits the script of one page definition, test-
// compiles it against the names a page script gets at run time (without a
// form, and without running it) and stores it into the page with "Zapisz".
// After the window closes the caller reads Changed(): the page's script was
// replaced and the page counts as modified.

#include "framework/ui/forms/TKvBaseForm.h"

#include <QtCore/QPointer>

#include <memory>

class KvScriptEditor;
class KvScriptEngine;
class TKvAction;
class TKvUICustomPage;
class KvDesignerPageScriptCheck;

class TKvSchemaEditorPagesPagePropertiesFrm : public TKvBaseForm {
  Q_OBJECT

 public:
  TKvSchemaEditorPagesPagePropertiesFrm(QWidget* owner, TKvUICustomPage* page);
  ~TKvSchemaEditorPagesPagePropertiesFrm() override;

  // FChanged: the script was stored into the page at least once.
  bool Changed() const { return changed_; }
  KvScriptEditor* CodeMemo() const { return memo_; }
  TKvAction* actSave() const { return actSave_; }
  TKvAction* actCompile() const { return actCompile_; }

  void Compile();
  void Save();

 protected:
  bool closeQuery() override;

 private:
  QPointer<TKvUICustomPage> page_;
  std::unique_ptr<KvDesignerPageScriptCheck> check_;
  std::unique_ptr<KvScriptEngine> completion_;
  KvScriptEditor* memo_ = nullptr;
  TKvAction* actSave_ = nullptr;
  TKvAction* actCompile_ = nullptr;
  bool changed_ = false;
};
