#pragma once
// Fixtures of the element tests: a page root, a scripted page form with a
// fake scripting provider, and the schema states.

#include "framework/core/KvIntf.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/ui/elements/IKvUIPageRoot.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/elements/TKvUICustomLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "support/KvTestScript.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>

// A page: the root of an element tree, with a GUID and a modified flag.
class TKvUITestPage : public TKvUICustomLayoutGroup, public IKvUIPageRoot {
  Q_OBJECT
  Q_INTERFACES(IKvUIPageRoot)
 public:
  Q_INVOKABLE explicit TKvUITestPage(QObject* owner = nullptr) : TKvUICustomLayoutGroup(owner) {}
  QString GetPageGUID() const override { return guid; }
  void SetPageGUID(const QString& g) override { guid = g; }
  bool GetPageModified() const override { return modified; }
  void SetPageModified(bool m) override { modified = m; }
  QString guid = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
  bool modified = false;
};

// A container that registers only the base validator.
class TKvUITestBareContainer : public TKvUIContainer {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvUITestBareContainer(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  TKvUIContainerValidatorClass GetValidatorClass() const override {
    return KvValidatorClassOf<TKvUIContainerValidator>();
  }
};

// An element whose class is never registered (copying a tree that holds it fails).
class TKvUITestUnregistered : public TKvUIElement {
  Q_OBJECT
 public:
  explicit TKvUITestUnregistered(QObject* owner = nullptr) : TKvUIElement(owner) {}
};

// A page form: a scripted window holding a layout control.
class KvTestPageForm : public QWidget, public IKvScriptedObject, public IKvPage {
  Q_OBJECT
  Q_INTERFACES(IKvScriptedObject IKvPage)
 public:
  explicit KvTestPageForm(const QString& name = QStringLiteral("Strona1")) {
    setObjectName(name);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    layout = new KvLayoutControl(this);
    box->addWidget(layout);
    resize(800, 600);
  }
  IKvScriptingProvider* GetScriptingProvider() override { return &provider; }
  bool IsScriptingProviderExists() override { return true; }
  QObject* GetPageActionList() override { return nullptr; }
  QObject* GetPageBarManager() override { return nullptr; }
  QObject* GetPageLookAndFeelList() override { return nullptr; }
  QObject* GetEditViewLookAndFeel() override { return nullptr; }
  QObject* GetBoldCaptionLookAndFeel() override { return nullptr; }
  QObject* GetLinkCaptionLookAndFeel() override { return nullptr; }
  QObject* GetRedCaptionLookAndFeel() override { return nullptr; }
  QObject* GetCaptionLookAndFeel() override { return nullptr; }
  QObject* GetRowLookAndFeel() override { return nullptr; }
  QObject* GetDefaultLookAndFeel() override { return defaultLook; }
  QObject* GetPageImageList() override { return nullptr; }
  QObject* GetProviderByDatasetName(const QString&, const QString&, bool) override { return nullptr; }
  void RebuildProviders() override {}

  KvTestScript provider{nullptr};  // records names only
  KvLayoutControl* layout = nullptr;
  QObject* defaultLook = nullptr;
};

// Sets the schema's designing and loading states for a test; restores on exit.
class KvSchemaStates {
 public:
  KvSchemaStates(bool designing, bool loading) : loading_(loading) {
    if (designing) SchemaInstance()->StartDesigning();
    else SchemaInstance()->Designed();
    if (loading) SchemaInstance()->StartLoading();
  }
  ~KvSchemaStates() {
    if (loading_) SchemaInstance()->EndLoading();
    SchemaInstance()->Designed();
  }

 private:
  bool loading_;
};

void KvRegisterTestUIClasses();
