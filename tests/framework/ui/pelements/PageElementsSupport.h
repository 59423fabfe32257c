#pragma once
// Fixtures of the page-element tests: a page form with an action list and a
// bar manager, a page root, a recording UI service and a small editor.

#include "../elements/UiTestSupport.h"

#include "framework/ui/actions/TKvActionList.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/widgets/bars/KvBarManager.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <memory>

class KvElementsTestForm : public KvTestPageForm {
  Q_OBJECT
 public:
  explicit KvElementsTestForm(const QString& name = QStringLiteral("Strona1"))
      : KvTestPageForm(name), actions(new TKvActionList(this)), bars(new KvBarManager(this)) {}
  QObject* GetPageActionList() override { return actions; }
  QObject* GetPageBarManager() override { return bars; }
  TKvActionList* actions;
  KvBarManager* bars;
};

// A scripted window without IKvPage.
class KvScriptedOnlyForm : public QWidget, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvScriptedObject)
 public:
  KvScriptedOnlyForm() {
    auto* box = new QVBoxLayout(this);
    layout = new KvLayoutControl(this);
    box->addWidget(layout);
  }
  IKvScriptingProvider* GetScriptingProvider() override { return &provider; }
  bool IsScriptingProviderExists() override { return true; }
  KvTestScript provider{nullptr};  // records names only
  KvLayoutControl* layout;
};

// An edit control as the editors layer makes them: EditValue and its change signal.
class TKvTestEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QVariant EditValue READ EditValue WRITE SetEditValue)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
 public:
  Q_INVOKABLE explicit TKvTestEdit(QObject* owner = nullptr) : QLineEdit(qobject_cast<QWidget*>(owner)) {
    connect(this, &QLineEdit::textEdited, this, [this] { emit EditValueChanged(); });
  }
  QVariant EditValue() const { return value_; }
  void SetEditValue(const QVariant& v) {
    value_ = v;
    setText(v.toString());
  }
  QString Caption() const { return caption_; }
  void SetCaption(const QString& c) { caption_ = c; }
  // What typing does.
  void Type(const QString& text) {
    value_ = text;
    setText(text);
    emit EditValueChanged();
  }
 signals:
  void EditValueChanged();

 private:
  QVariant value_;
  QString caption_;
};

// Installs a recording UI service for a test; restores the former one.
class KvRecordingUi {
 public:
  KvRecordingUi() {
    auto s = std::make_unique<KvScriptedUiService>();
    service = s.get();
    previous_ = KvUiService::uninstall();
    KvUiService::install(std::move(s));
  }
  ~KvRecordingUi() {
    KvUiService::uninstall();
    if (previous_) KvUiService::install(std::move(previous_));
  }
  KvScriptedUiService* service;

 private:
  std::unique_ptr<KvUiService> previous_;
};

void KvRegisterElementsTestClasses();

// A page of elements on its test form: add elements, then compose and show.
struct KvElementsTestPage {
  TKvUITestPage page;
  KvElementsTestForm form{QStringLiteral("Klienci")};
  KvElementsTestPage() {
    KvRegisterElementsTestClasses();
    page.SetName("Klienci");
  }
  void compose() {
    page.Compose(form.layout->root());
    form.show();
    QApplication::processEvents();
  }
  template <class T>
  T* add(TKvUIContainer* parent, const QString& name, const QString& caption = {}) {
    auto* e = new T();
    parent->AddElement(e);
    e->SetName(name);
    if constexpr (requires { e->SetCaption(caption); })
      if (!caption.isEmpty()) e->SetCaption(caption);
    return e;
  }
};
