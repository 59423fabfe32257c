/*
 * Implements statements whose setters ignore an equal value and otherwise notify the collection
 * through Changed; the GUID setter is the exception. Two setters reach further: SetDefault clears
 * the flag on sibling statements, and SetAll may ask the user about the title. Assign goes through
 * these setters, so their order there matters. FindDefault and FindAll then pick the active
 * statement to use.
 */
#include "framework/core/model/TKvStatement.h"

#include "framework/core/KvText.h"
#include "framework/core/model/KvGuid.h"
#include "framework/core/model/TKvSchema.h"
#include "platform/base/KvError.h"
#include "platform/base/KvUiService.h"

#include <QtCore/QMetaProperty>

TKvStatement::TKvStatement() : guid_(QUuid::createUuid()) {}

TKvStatement::~TKvStatement() = default;

void TKvStatement::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  notify();
}

void TKvStatement::SetAll(bool value) {
  if (value == all_) return;
  all_ = value;
  // SchemaIfAlive is used so that setting a property never creates the schema. The question is
  // held back while a definition loads, where a stored title follows by itself.
  const TKvSchema* schema = SchemaIfAlive();
  if (schema && schema->IsDesigning() && !schema->IsLoading() &&
      KvUiService::instance().askYesNo(QStringLiteral("Czy zmienić wartość atrybutu Title na \"Wszystkie\"?")))
    SetTitle(QStringLiteral("Wszystkie"));
  notify();
}

void TKvStatement::SetCommandType(TFDActionRequest value) {
  if (value == commandType_) return;
  commandType_ = value;
  notify();
}

void TKvStatement::SetCommandKind(KvDef::TFDPhysCommandKind value) {
  if (value == commandKind_) return;
  commandKind_ = value;
  notify();
}

void TKvStatement::SetDefault(bool value) {
  if (value == default_) return;
  // Siblings are cleared before this statement is set, so two defaults of one command type do not
  // coexist even briefly. The nested call passes false and skips this loop, so it goes one level
  // deep.
  if (value)
    if (TCollection* c = Collection())
      for (TCollectionItem* it : c->ItemList())
        if (auto* s = qobject_cast<TKvStatement*>(it); s && s != this && s->default_ && s->commandType_ == commandType_)
          s->SetDefault(false);
  default_ = value;
  notify();
}

QString TKvStatement::GUID() const { return KvGUIDToString(guid_); }

void TKvStatement::SetGUID(const QString& value) { guid_ = KvStringToGUID(value); }

void TKvStatement::SetSQL(const QStringList& lines) {
  // Compared as joined text, so a list that joins to the same text counts as unchanged and the
  // stored lines stay.
  if (KvStringsText(lines) == KvStringsText(sql_)) return;
  sql_ = lines;
  notify();
}

QString TKvStatement::SQLText() const { return KvStringsText(sql_); }

void TKvStatement::SetSQLText(const QString& text) {
  if (text == SQLText()) return;
  sql_ = KvStringsFromText(text);
  notify();
}

void TKvStatement::SetTitle(const QString& value) {
  if (value == title_) return;
  title_ = value;
  notify();
}

void TKvStatement::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvStatement*>(source);
  if (!s) return;  // nothing happens for another class
  TCollection* c = Collection();
  // The update bracket is closed on the normal path and in the catch block alike; a setter that
  // throws would otherwise leave the collection locked in its update. The GUID is not taken over,
  // so the target keeps its own identity.
  if (c) c->BeginUpdate();
  try {
    SetActive(s->active_);
    SetAll(s->all_);
    SetCommandType(s->commandType_);
    SetCommandKind(s->commandKind_);
    // Needs the command type set above, since siblings are matched by it. If the source is a
    // default in the same collection, the flag moves here and the source loses it.
    SetDefault(s->default_);
    SetName(s->Name());
    SetSQL(sql_ + s->sql_);
    // Comes after SetAll, so the source's title replaces one the user accepted at that prompt.
    SetTitle(s->title_);
  } catch (...) {
    if (c) c->EndUpdate();
    throw;
  }
  if (c) c->EndUpdate();
}

bool TKvStatement::IsStored(const QMetaProperty& property) const {
  const char* n = property.name();
  if (qstrcmp(n, "SQL") == 0) return !sql_.isEmpty();
  // A second view of the same lines as SQL; storing both would write the text twice.
  if (qstrcmp(n, "SQLText") == 0) return false;
  if (qstrcmp(n, "Title") == 0) return !title_.isEmpty();
  return true;
}

TKvStatements::TKvStatements(QObject* owner)
    : TKvDataSetCollection(owner, &TKvStatement::staticMetaObject, FactoryOf<TKvStatement>(), true) {}

TKvStatement* TKvStatements::Add(const QString& sqlText, bool isDefault) {
  TKvStatement* s = Add();
  s->SetSQL({sqlText});
  // The new statement still has command type arNone, so passing true takes the default from
  // another arNone statement and leaves other command types alone.
  s->SetDefault(isDefault);
  return s;
}

TKvStatement* TKvStatements::FindDefault(TFDActionRequest commandType) const {
  for (TCollectionItem* it : ItemList())
    if (auto* s = static_cast<TKvStatement*>(it); s->Default() && s->Active() && s->CommandType() == commandType) return s;
  // Also reached when the command type has a default that is inactive; no other statement stands
  // in for it.
  return nullptr;
}

TKvStatement* TKvStatements::FindAll() const {
  for (TCollectionItem* it : ItemList())
    if (auto* s = static_cast<TKvStatement*>(it); s->All() && s->Active()) return s;
  return nullptr;
}
