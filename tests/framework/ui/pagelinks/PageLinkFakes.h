#pragma once
// Fakes of the page-link tests: a provider over an in-memory data set, a
// source form that can be locked, a page opener that records what it opened
// and a target form that records the locate requests it receives.

#include "framework/core/KvIntf.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "framework/ui/pagelinks/KvPageLinkInformation.h"
#include "platform/base/KvHeadlessUiService.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>

class TKvCustomPageLink;

// Everything the fakes did, in order.
inline QStringList& fakeLog() {
  static QStringList log;
  return log;
}

class FakeProvider : public QObject, public IKvLinkSourceProvider {
  Q_OBJECT
  Q_INTERFACES(IKvLinkSourceProvider)
 public:
  FakeProvider();
  KvDataSet* LinkDataSet() override { return &data; }
  void LinkRefreshRecord() override { fakeLog() << QStringLiteral("refreshRecord"); }
  void LinkRefresh() override { fakeLog() << QStringLiteral("refresh"); }
  KvMemDataSet data;  // ID integer, NAME string, KIND integer; rows (7, "a", 1), (8, "b", 2)
};

class FakeSourceForm : public QWidget, public IKvPageLinkSourceForm {
  Q_OBJECT
  Q_INTERFACES(IKvPageLinkSourceForm)
 public:
  using QWidget::QWidget;
  void Lock() override { fakeLog() << QStringLiteral("lock"); }
  void Unlock() override { fakeLog() << QStringLiteral("unlock"); }
};

class FakeTargetForm : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  QList<KV_PAGE_LINK_INFORMATION> locates;

 protected:
  bool event(QEvent* e) override;
};

class FakeOpener : public IKvPageOpener {
 public:
  QWidget* OpenPage(TKvCustomPageLink* link) override;
  QWidget* OpenPageByName(const QString&) override { return nullptr; }
  QWidget* MainForm() override { return mainForm; }

  QWidget* mainForm = nullptr;
  // Forms by page name; reused unless the link opens a new page.
  QMap<QString, QList<QPointer<FakeTargetForm>>> forms;
  std::function<void(TKvCustomPageLink*)> onOpen;  // may raise
  QList<TKvCustomPageLink*> opened;
  ~FakeOpener() override;
};

class MessagesUi : public KvHeadlessUiService {
 public:
  QStringList messages;
  TModalResult messageDialog(const QString& text, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn def,
                             const QString&) override {
    messages << text;
    return KvModalResultOf(def);
  }
};
