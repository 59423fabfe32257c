#pragma once
// Menu entries: a page entry opens its page through the page opener, a report
// entry previews its report and shows the preview as a page. Entries have no
// children.

#include "framework/ui/menu/TKvGUIMenuCompositeBase.h"

#include <functional>

class QWidget;

class TKvGUIMenuComponent : public TKvGUIMenuCompositeBase {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvGUIMenuComponent(QObject* owner = nullptr) : TKvGUIMenuCompositeBase(owner) {}

  QString ClassDescription() const override { return QStringLiteral("Komponent"); }
  bool CanOpenInTab() const { return GetCanOpenInTab(); }
  int GetCount() const override { return -1; }
  bool CanAddChildNode(TKvGUIMenuCompositeBase*, bool) override { return false; }
  TKvGUIMenuCompositeBase* Add(TKvGUIMenuCompositeBase* node) override;
  void Remove(TKvGUIMenuCompositeBase* node) override;
  TKvGUIMenuCompositeBase* GetChild(int) const override { return nullptr; }
  bool HasChildren() const override { return false; }
  int GetDefaultIconImageIndex() const override;
  int GetDefaultLargeIconImageIndex() const override;
  void Compose(QObject* barManager, QObject* itemLinks) override;
  void Open() override {}
};

class TKvGUIMenuPage : public TKvGUIMenuComponent, public IKvGUIMenuPage {
  Q_OBJECT
  Q_INTERFACES(IKvGUIMenuPage)
  KV_PROP(QString, PageName, "TPageName", "Strona")
 public:
  Q_INVOKABLE explicit TKvGUIMenuPage(QObject* owner = nullptr) : TKvGUIMenuComponent(owner) {}
  QString ClassDescription() const override { return QStringLiteral("Strona"); }
  bool GetCanOpenInTab() const override { return true; }
  QString PageName() const { return pageName_; }
  void SetPageName(const QString& value) { pageName_ = value; }
  // 160 without a page, 157 when the user may show it, else 161.
  int GetDefaultIconImageIndex() const override;
  void Open() override;
  void Assign(const QObject* source) override;

 private:
  QString pageName_;
};

class TKvGUIReport : public TKvGUIMenuComponent, public IKvGUIMenuReport {
  Q_OBJECT
  Q_INTERFACES(IKvGUIMenuReport)
  KV_PROP(QString, ReportName, "TReportName", "Raport")
 public:
  Q_INVOKABLE explicit TKvGUIReport(QObject* owner = nullptr) : TKvGUIMenuComponent(owner) {}
  QString ClassDescription() const override { return QStringLiteral("Raport"); }
  bool GetCanOpenInTab() const override { return true; }
  QString ReportName() const { return reportName_; }
  void SetReportName(const QString& value) { reportName_ = value; }
  // 162 without a report, 156 when the user may preview it, else 159.
  int GetDefaultIconImageIndex() const override;
  void Open() override;
  void Assign(const QObject* source) override;

  // Previews a report by name and answers its preview form (nullptr: none).
  // The report layer installs it at start-up.
  using Previewer = std::function<QWidget*(const QString& reportName)>;
  static void SetPreviewer(Previewer previewer);

 private:
  QString reportName_;
};
