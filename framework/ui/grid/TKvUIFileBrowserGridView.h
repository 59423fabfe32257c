#pragma once
// A table grid view over stored files: records with the file's name
// ("nazwa", no folder), its content ("plik") and its size in bytes
// ("rozmiar"). Files dropped on the grid are added as records, and a click
// on the text of a hyperlink cell writes the record's file into the
// temporary folder and opens it with the desktop. It accepts dropped files
// from the start. Composed in a page, it puts itself into a borderless group
// with a button row above the grid: "Nowy" adds a file chosen in a file
// dialog, "Usuń" is the standard delete of the data source.

#include "framework/ui/grid/TKvUIGridView.h"

#include <QtCore/QPointer>

class TKvUIActionButton;

class TKvUIFileBrowserGridView : public TKvUIGridView {
  Q_OBJECT
 public:
  // The kinds of file browser (one so far).
  enum TKvFileBrowserViewType { fbtGridView };
  Q_ENUM(TKvFileBrowserViewType)

 private:
  KV_PROP_D(TKvFileBrowserViewType, BrowserType, "fbtGridView", "", "")
  KV_PROP_D(bool, CanScan, "False", "", "")

 public:
  Q_INVOKABLE explicit TKvUIFileBrowserGridView(QObject* owner = nullptr);

  // Stored and copied; nothing else reads them.
  TKvFileBrowserViewType BrowserType() const { return browserType_; }
  void SetBrowserType(TKvFileBrowserViewType v) { browserType_ = v; }
  bool CanScan() const { return canScan_; }
  void SetCanScan(bool v);

  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;
  QString GetClassDescription() const override { return QStringLiteral("FileBrowserView"); }

  // The buttons of the row above the grid (nullptr until composed in a page).
  TKvUIActionButton* AddButton() const;
  TKvUIActionButton* DeleteButton() const;
  // Asks for a file and adds it as a record; a failure cancels the record
  // and is shown.
  void AddFileFromDialog();

 private:
  // Puts the view into a group with the button row, in the view's place
  // among its parent's children, and composes the group.
  QObject* ComposeWrapped(QObject* owner);

  bool composing_ = false;
  QPointer<QObject> wrapper_;
  QPointer<QObject> addButton_;
  QPointer<QObject> deleteButton_;
  TKvFileBrowserViewType browserType_ = fbtGridView;
  bool canScan_ = false;
};

// The stored files of a file-list grid: adding a dropped file as a record and
// writing a record's file where it can be opened.
namespace KvGridFileList {
// The name part of a stored name: what follows the last folder separator
// ("/" or "\"); empty for a name that is only folders, "." or "..".
QString namePart(const QString& storedName);
// Appends a record for the file (its name part, contents and size) and posts
// it; raises what the data set or the file raises (the record then stays
// being appended).
void addFile(class KvDataSet* dataSet, const QString& path);
// Writes the current record's "plik" into `folder` under the name part of its
// "nazwa", replacing a file of that name; the path written (empty when the
// record names no file).
QString writeFile(class KvDataSet* dataSet, const QString& folder);
}  // namespace KvGridFileList
