/*
 * Finds page definitions by name and keeps the loaded ones as child elements, so later requests
 * get the same object. FindPageByName searches the children and goes to the database only on a
 * miss. GetPageFromDatabaseByName then creates the class named in the row, fills it from the blob
 * and adds it once that has succeeded. GetAllPagesFromDatabase takes the same path for each name,
 * while GetAllPagesNamesFromDatabase leaves the cache alone.
 */
#include "shell/pages/TKvUIApp.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/persistence/KvBlob.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "shell/pages/KvPageValidators.h"
#include "shell/pages/TKvUICustomPage.h"

#include <memory>

TKvUIApp::TKvUIApp(QObject* owner) : TKvUIContainer(owner) {}
TKvUIApp::~TKvUIApp() = default;

TKvUIContainerValidatorClass TKvUIApp::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIAppValidator>();
}

TKvUICustomPage* TKvUIApp::FindCachedPage(const QString& name) const {
  // The cast skips children that are not pages.
  for (int i = 0; i < Count(); ++i)
    if (auto* page = qobject_cast<TKvUICustomPage*>(GetChild(i)))
      if (page->Name().compare(name, Qt::CaseInsensitive) == 0) return page;
  return nullptr;
}

TKvUICustomPage* TKvUIApp::FindPageByName(const QString& name) {
  if (TKvUICustomPage* page = FindCachedPage(name)) return page;
  return GetPageFromDatabaseByName(name, true, true);
}

// The cache is not consulted here; FindPageByName does that before calling.
TKvUICustomPage* TKvUIApp::GetPageFromDatabaseByName(const QString& name, bool production, bool active) {
  KvSchemaLoading loading;
  const auto& ctx = KvPersistenceContext::Current();
  KvCommand cmd(&ctx.Connection(),
                ctx.Choose(QStringLiteral("SELECT * FROM kavrin.kavrin_strony WHERE nazwa = :P1 AND produkcja = :P2 "
                                          "AND aktywny = :P3 AND kavrin_klient_id = :P4"),
                           QStringLiteral("SELECT * FROM _kavrin.kavrin_strony WHERE nazwa = :P1 AND aktywny = :P3 "
                                          "AND kavrin_klient_id = :P4")));
  cmd.setExecMode(amBlocking);
  cmd.paramByName(QStringLiteral("P1")).setAsString(name);
  // :P2 occurs only in the first text, so it is bound only for the flavour that uses it.
  if (ctx.flavour == KvSqlFlavour::Vdq) cmd.paramByName(QStringLiteral("P2")).setAsBoolean(production);
  cmd.paramByName(QStringLiteral("P3")).setAsBoolean(active);
  cmd.paramByName(QStringLiteral("P4")).setAsInteger(ctx.clientId);
  const KvResult r = cmd.open();
  if (r.rowCount() == 0) return nullptr;

  const QString className = r.value(0, QStringLiteral("klasa")).toString();
  // The pointer owns the page until release, so an error while reading deletes it. An unregistered
  // class gives null and ends in the same error as a class that is not a page.
  std::unique_ptr<QObject> made(KvClassRegistry::CanCreate(className) ? KvClassRegistry::Create(className) : nullptr);
  auto* page = qobject_cast<TKvUICustomPage*>(made.get());
  if (!page)
    throw EKvException(QStringLiteral("Nie znaleziono klasy ") + className + QStringLiteral("\r\n") +
                       QStringLiteral("Uzupełnij plik uKvRegisterClasses"));
  {
    // The enclosing block ends this scope before the setters below run.
    KvElementReadScope reading(page);
    LoadObjectFromBlobField(r.value(0, QStringLiteral("strona")), page);
  }
  // These values are set after the blob is read, so the row and the arguments win over what the
  // blob held. The modified flag is cleared last, so that no setter before it can leave the page
  // marked.
  page->SetID(r.value(0, QStringLiteral("strona_id")).toInt());
  page->SetActive(active);
  page->SetProduction(production);
  page->SetName(name);
  page->SetPageVersion(r.value(0, QStringLiteral("wersja")).toInt());
  page->SetModified(false);
  // Cached only now that it read: a damaged page is read again next time.
  made.release();
  page->setParent(this);
  AddElement(page);
  return page;
}

void TKvUIApp::GetAllPagesFromDatabase() {
  const auto& ctx = KvPersistenceContext::Current();
  KvCommand cmd(&ctx.Connection(),
                ctx.Choose(QStringLiteral("SELECT nazwa, aktywny, produkcja FROM kavrin.kavrin_strony WHERE aktywny "
                                          "and produkcja AND kavrin_klient_id = :P1"),
                           QStringLiteral("SELECT nazwa, aktywny FROM _kavrin.kavrin_strony WHERE kavrin_klient_id = "
                                          ":P1")));
  cmd.setExecMode(amBlocking);
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(ctx.clientId);
  const KvResult r = cmd.open();
  QStringList names;
  for (int i = 0; i < r.rowCount(); ++i) names.append(r.value(i, QStringLiteral("NAZWA")).toString());
  // Names already cached cost no query. The second text also lists inactive pages, but
  // FindPageByName asks for active ones, so a name with only an inactive row adds nothing. An
  // error in one page ends the loop, and the pages before it stay cached.
  for (const QString& name : names) FindPageByName(name);
}

void TKvUIApp::GetAllPagesNamesFromDatabase(QStringList& names) {
  const auto& ctx = KvPersistenceContext::Current();
  KvCommand cmd(&ctx.Connection(),
                ctx.Choose(QStringLiteral("SELECT DISTINCT nazwa FROM kavrin.kavrin_strony WHERE aktywny and produkcja "
                                          "AND kavrin_klient_id = :P1"),
                           QStringLiteral("SELECT DISTINCT nazwa FROM _kavrin.kavrin_strony WHERE kavrin_klient_id = "
                                          ":P1")));
  cmd.setExecMode(amBlocking);
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(ctx.clientId);
  const KvResult r = cmd.open();
  // Existing entries of names are kept, and DISTINCT does not compare against them, so a caller
  // that wants only this result passes an empty list.
  for (int i = 0; i < r.rowCount(); ++i) names.append(r.value(i, QStringLiteral("NAZWA")).toString());
}

TKvUIApp* UIApp() {
  static TKvUIApp* app = new TKvUIApp();  // with every cached page, to the end of the program
  return app;
}
