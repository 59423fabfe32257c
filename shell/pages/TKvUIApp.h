#pragma once
// The page cache: every page definition loaded so far, as the children of
// one container. A missing page is read from the pages table by name on first
// use and stays until the program ends (nothing evicts or reloads it).
// Scripts see the cache as PAGES; the designer edits the cached pages.

#include "framework/ui/elements/TKvUIContainer.h"

#include <QtCore/QStringList>

class TKvUICustomPage;

class TKvUIApp : public TKvUIContainer {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvUIApp(QObject* owner = nullptr);
  ~TKvUIApp() override;

  TKvUIContainerValidatorClass GetValidatorClass() const override;

  // The cached page of that name (without regard to case), else the active
  // production page read from the database; nullptr when there is none.
  TKvUICustomPage* FindPageByName(const QString& name);
  // The cached page of that name, without reading.
  TKvUICustomPage* FindCachedPage(const QString& name) const;
  // Reads the page row of the current client (the vdq flavour also by the
  // production flag), makes a page of the class the row names, reads it and
  // adds it to the cache. nullptr when no row matches. A page whose stored
  // form fails to read is not cached (the next request reads it again).
  TKvUICustomPage* GetPageFromDatabaseByName(const QString& name, bool production, bool active);
  // Loads every page of the client into the cache.
  void GetAllPagesFromDatabase();
  // Appends the distinct page names of the client's pages.
  void GetAllPagesNamesFromDatabase(QStringList& names);
};

// The one page cache.
TKvUIApp* UIApp();
