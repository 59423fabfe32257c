#pragma once
// A page link: a jump from a source row to another page. It names the target
// page, says how the page shows (the kinds below) and lists commands that tie
// the opened page to the source row (locate it, refresh the source, narrow or
// feed the target's data sources).
//
// OpenPage: prepare the commands, lock the source form, open the page through
// the registered page opener, run the commands, unlock the source form in
// every case. An error ends the opening and is shown in a message box (a
// silent abort shows nothing); the source's pending change is kept.

#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"

#include "framework/core/KvTypes.h"
#include "framework/ui/pagelinks/TKvPageLinkCommand.h"

#include <QtCore/QPointer>

#include <memory>

class KvDataSet;
class QWidget;

class TKvCustomPageLink : public TPersistent {
  Q_OBJECT
  KV_PROP_RO(TKvPageLinkCommandList*, CommandList, "TKvPageLinkCommandList", "Polecenia wykonywane przy otwieraniu strony")
  KV_PROP(QString, Description, "", "Opis")
  KV_PROP_D(bool, LockSourceForm, "True", "", "Blokuj formatkę źródłową podczas otwierania strony")
  KV_PROP_D(bool, OpenInNewPage, "False", "", "Otwieraj nową stronę, także gdy strona jest już otwarta")

 public:
  Q_INVOKABLE explicit TKvCustomPageLink(QObject* parent = nullptr);
  ~TKvCustomPageLink() override;

  TKvPageLinkCommandList* CommandList() const { return commandList_; }
  QString Description() const { return description_; }
  void SetDescription(const QString& value);
  bool LockSourceForm() const { return lockSourceForm_; }
  void SetLockSourceForm(bool value);
  bool OpenInNewPage() const { return openInNewPage_; }
  void SetOpenInNewPage(bool value);

  // The target page.
  QString Page() const { return GetPage(); }
  void SetPage(const QString& value);
  QWidget* SourceForm() const;
  void SetSourceForm(QWidget* form);
  // The source of the latest opening.
  QObject* SourceProvider() const { return sourceProvider_.data(); }
  KvDataSet* SourceDataSet() const;
  bool IsAfterPageCreate() const { return isAfterPageCreate_; }

  virtual QString GetPage() const;
  // Destination key fields (empty here).
  virtual QString GetKeyFieldNames() const;
  // Source key fields (empty here).
  virtual QString GetSourceKeyFieldNames() const;
  virtual void ExecuteCommands(QWidget* form);
  // Called by every setter of the link and of its command parameters.
  virtual void LinkChanged();
  void ExecuteCommandLinks(QWidget* form);

  // Opens the page for the current row of `sourceProvider` (an object that
  // implements IKvLinkSourceProvider, or nullptr); a given `sourceForm`
  // replaces SourceForm, else the one set beforehand stays.
  virtual void OpenPage(QObject* sourceProvider, QWidget* sourceForm);
  void OpenPage(QObject* sourceProvider) { OpenPage(sourceProvider, nullptr); }
  // The same for a source that is a bare data set.
  void OpenPageForDataSet(KvDataSet* sourceDataSet, QWidget* sourceForm);

  void Assign(const QObject* source) override;
  // A new link of the same class with the same settings (no parent).
  std::unique_ptr<TKvCustomPageLink> Clone() const;

 protected:
  // Opens the page through the registered opener.
  virtual QWidget* DoOpenPage();
  void PrepareCommands();
  void SetAfterPageCreate(bool value) { isAfterPageCreate_ = value; }
  void runOpening();
  QString storedPage_;

 private:
  TKvPageLinkCommandList* commandList_ = nullptr;
  QString description_;
  bool lockSourceForm_ = true;
  bool openInNewPage_ = false;
  bool isAfterPageCreate_ = false;
  QPointer<QWidget> sourceForm_;
  QPointer<QObject> sourceProvider_;
  QPointer<KvDataSet> sourceDataSet_;
};
