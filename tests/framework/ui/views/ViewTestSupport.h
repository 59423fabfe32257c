#pragma once
// Fixtures of the view-base tests: a data set in memory that owns a script
// (made on first use), a script that records its calls, and a small view
// kind whose control implements IKvView.

#include "support/KvQStringPrinter.h"
#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvIntf.h"
#include "framework/ui/elements/IKvUIPageRoot.h"
#include "framework/ui/views/KvViewPublish.h"
#include "framework/ui/views/TKvBands.h"
#include "framework/ui/views/TKvGridViewField.h"
#include "framework/ui/views/TKvUICustomView.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "support/KvTestScript.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>
#include <ostream>

// Readable texts in test failures.
// An in-memory data set with a script of its own, made when first asked for:
// it defines every routine and records each call with its arguments, fields
// by name: "OnRecordChanged(name)", "OnDataSetScrolled(3)", "OnStateChange()".
class KvScriptedMemDataSet : public KvMemDataSet, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvScriptedObject)
 public:
  static QString fieldText(const QVariant& a) {
    return KvTestScript::objectText(a, [](QObject* o) {
      auto* f = qobject_cast<KvField*>(o);
      return f ? f->fieldName() : QStringLiteral("nil");
    });
  }
  IKvScriptingProvider* GetScriptingProvider() override {
    if (!script) script = std::make_unique<KvTestScript>(fieldText, true);
    return script.get();
  }
  bool IsScriptingProviderExists() override { return script != nullptr; }
  std::unique_ptr<KvTestScript> script;
};

// The runtime control of the test view.
class KvTestViewControl : public QWidget, public IKvView, public IKvProviderGetter {
  Q_OBJECT
  Q_INTERFACES(IKvView IKvProviderGetter)
 public:
  explicit KvTestViewControl(QWidget* parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
  TKvUICustomView* GetView() override { return view; }
  void SetView(TKvUICustomView* v) override { view = v; }
  QObject* GetProvider() override;
  TKvUICustomView* view = nullptr;
};

// A small view kind: a grid-like view that publishes what grids publish.
class TKvUITestView : public TKvUICustomView {
  Q_OBJECT
  KV_VIEW_ACTIVE("True")
  KV_VIEW_ALIGN_VERT("avClient")
  KV_VIEW_CAN_VALIDATE("True")
  KV_VIEW_CAPTION
  KV_VIEW_DATASET
  KV_VIEW_DISCONNECT_INVISIBLE("True")
  KV_VIEW_FIELDS("TKvGridViewFields")
  KV_VIEW_FOCUS_ON_EDIT("False")
  KV_VIEW_GUID
  KV_VIEW_READ_ONLY("True")
 public:
  Q_INVOKABLE explicit TKvUITestView(QObject* owner = nullptr) : TKvUICustomView(owner) {
    SetCanValidate(true);
    SetAlignVert(KvUi::avClient);
  }
  ~TKvUITestView() override = default;
  TKvViewFieldsClass GetViewFieldsClass() const override { return KvViewFieldsClassOf<TKvGridViewFields>(); }

  void Link() override {
    ++links;
    LinkProvider();
  }
  void Unlink() override { ++unlinks; }
  void UpdateItems(bool) override { ++updates; }
  bool ValidateEditors(bool all) override {
    validations << all;
    return true;
  }
  void DataSetScrolled(QObject* sender, int distance) override {
    events << QStringLiteral("scrolled(%1)").arg(distance);
    TKvUICustomView::DataSetScrolled(sender, distance);
  }
  void DataActiveChanged(QObject* sender) override {
    events << QStringLiteral("active");
    TKvUICustomView::DataActiveChanged(sender);
  }
  void EditingChanged(QObject* sender) override {
    events << QStringLiteral("editing");
    TKvUICustomView::EditingChanged(sender);
  }
  void RecordChanged(QObject* sender, KvField* field) override {
    events << QStringLiteral("record(%1)").arg(field ? field->fieldName() : QStringLiteral("nil"));
    TKvUICustomView::RecordChanged(sender, field);
  }
  void DataSetChanged(QObject* sender) override {
    events << QStringLiteral("changed");
    TKvUICustomView::DataSetChanged(sender);
  }
  QObject* Compose(QObject* owner) override;

  int links = 0, unlinks = 0, updates = 0;
  QList<bool> validations;
  QStringList events;
};

// A view with bands, for the banded collections.
class TKvUITestBandedView : public TKvUITestView {
  Q_OBJECT
  KV_PROP_RO(TKvBands*, Bands, "TKvBands", "")
 public:
  Q_INVOKABLE explicit TKvUITestBandedView(QObject* owner = nullptr);
  TKvBands* Bands() const { return bands_; }
  TKvViewFieldsClass GetViewFieldsClass() const override { return fieldsClass; }
  // The collection class the next views take (banded grid columns by default).
  static TKvViewFieldsClass fieldsClass;

 private:
  TKvBands* bands_;
};

// Sets the schema's designing and loading states for a test; restores on exit.
class KvViewSchemaStates {
 public:
  KvViewSchemaStates(bool designing, bool loading);
  ~KvViewSchemaStates();

 private:
  bool loading_;
};

// A container that names the business object of its children.
class TKvUITestObjectList : public TKvUIContainer, public IKvBusinessObjectGetter {
  Q_OBJECT
  Q_INTERFACES(IKvBusinessObjectGetter)
 public:
  explicit TKvUITestObjectList(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  TKvUIContainerValidatorClass GetValidatorClass() const override {
    return KvValidatorClassOf<TKvUIContainerValidator>();
  }
  QString GetBusinessObjectNameIntf() override { return objectName; }
  QString objectName = QStringLiteral("Zamowienia");
};

// A page root: counts how often it was marked modified.
class TKvUITestViewPage : public TKvUIContainer, public IKvUIPageRoot {
  Q_OBJECT
  Q_INTERFACES(IKvUIPageRoot)
 public:
  explicit TKvUITestViewPage(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  TKvUIContainerValidatorClass GetValidatorClass() const override {
    return KvValidatorClassOf<TKvUIContainerValidator>();
  }
  QString GetPageGUID() const override { return guid; }
  void SetPageGUID(const QString& g) override { guid = g; }
  bool GetPageModified() const override { return modified > 0; }
  void SetPageModified(bool m) override { modified += m ? 1 : 0; }
  QString guid;
  int modified = 0;
};
