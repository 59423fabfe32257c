#pragma once
// The providers of the three kinds of script owners. Each registers its
// context names on the engine before compiling:
//   page form  PAGE, FORM, the context objects (PAGES, STYLES, ...), SetVisible
//   query      DS (nil TDataSet without a query: the designer's check)
//   variable   VARIABLE

#include "scripting/TKvCustomFastScriptingProvider.h"

#include <QtCore/QPointer>

#include <memory>

class QObject;
class TKvVariable;

class TKvPageScriptingProvider : public TKvCustomFastScriptingProvider {
 public:
  QObject* Page() const { return page_.data(); }
  // Stores the page; a page sets Enabled by the template rule from its
  // script. The text is not loaded.
  void SetPage(QObject* page);
  QObject* Form() const { return form_->data(); }
  // The form that receives SetVisible (WM_KV_SET_ELEMENT_VISIBLE).
  void SetForm(QObject* form) { *form_ = form; }

 protected:
  void RegisterContext(KvScriptEngine& engine) const override;

 private:
  QPointer<QObject> page_;
  // Shared with the SetVisible handler of the engines, which may outlive
  // the provider while a call runs.
  std::shared_ptr<QPointer<QObject>> form_ = std::make_shared<QPointer<QObject>>();
};

class TKvDatasetScriptingProvider : public TKvCustomFastScriptingProvider {
 public:
  explicit TKvDatasetScriptingProvider(QObject* dataset = nullptr) : dataset_(dataset) {}
  QObject* Dataset() const { return dataset_.data(); }

 protected:
  void RegisterContext(KvScriptEngine& engine) const override;

 private:
  QPointer<QObject> dataset_;
};

class TKvVariableScriptingProvider : public TKvCustomFastScriptingProvider {
 public:
  // Enabled follows the template rule from the variable's current script.
  explicit TKvVariableScriptingProvider(TKvVariable* variable);
  TKvVariable* Variable() const;

 protected:
  void RegisterContext(KvScriptEngine& engine) const override;

 private:
  QPointer<QObject> variable_;
};
