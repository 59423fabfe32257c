#pragma once
// A statement of a dataset definition: its SQL, what it is for, and whether
// it is the default of its command type, the "show all" one and active.

#include "framework/core/model/KvDefTypes.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "framework/core/model/TKvDataSetCollection.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>

class TKvStatement : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP_D(bool, Active, "True", "", "Czy zapytanie aktywne")
  KV_PROP_D(bool, All, "False", "", "Czy zapytanie pokazuje wszystkie możliwe rekordy")
  KV_PROP_D(KvUpd::TFDUpdateRequest, CommandType, "arNone", "", "")
  KV_PROP_D(KvDef::TFDPhysCommandKind, CommandKind, "skUnknown", "", "")
  KV_PROP_D(bool, Default, "False", "", "")
  KV_PROP(QString, GUID, "", "")
  KV_PROP(QStringList, SQL, "TStrings", "")
  KV_PROP(QString, SQLText, "", "")
  KV_PROP(QString, Title, "", "Nazwa zapytania używana w filtrach OWL")

 public:
  Q_INVOKABLE TKvStatement();
  ~TKvStatement() override;

  bool Active() const { return active_; }
  void SetActive(bool value);
  bool All() const { return all_; }
  // Asks while designing whether Title becomes "Wszystkie".
  void SetAll(bool value);
  TFDActionRequest CommandType() const { return commandType_; }
  void SetCommandType(TFDActionRequest value);
  KvDef::TFDPhysCommandKind CommandKind() const { return commandKind_; }
  void SetCommandKind(KvDef::TFDPhysCommandKind value);
  bool Default() const { return default_; }
  // Setting it clears it on the other statements of the same command type.
  void SetDefault(bool value);
  // Upper-case braced text; setting parses a braced GUID (EKvConvertError
  // otherwise, the GUID unchanged) without notification.
  QString GUID() const;
  void SetGUID(const QString& value);
  QStringList SQL() const { return sql_; }
  void SetSQL(const QStringList& lines);
  QString SQLText() const;
  void SetSQLText(const QString& text);
  QString Title() const { return title_; }
  void SetTitle(const QString& value);

  void Assign(const QObject* source) override;
  bool IsStored(const QMetaProperty& property) const override;

 private:
  void notify() { Changed(false); }

  TFDActionRequest commandType_ = KvUpd::arNone;
  KvDef::TFDPhysCommandKind commandKind_ = KvDef::skUnknown;
  bool default_ = false;
  QStringList sql_;
  QUuid guid_;
  bool all_ = false;
  bool active_ = true;
  QString title_;
};

class TKvStatements : public TKvDataSetCollection, public IKvStatements {
  Q_OBJECT
  Q_INTERFACES(IKvStatements)
 public:
  explicit TKvStatements(QObject* owner = nullptr);
  TKvStatement* Items(int index) const { return static_cast<TKvStatement*>(TCollection::Items(index)); }
  TKvStatement* Add() { return static_cast<TKvStatement*>(TCollection::Add()); }
  // A statement whose SQL is the text as one line; isDefault through the setter.
  TKvStatement* Add(const QString& sqlText, bool isDefault);
  // The first statement that is Default, Active and of that command type.
  TKvStatement* FindDefault(TFDActionRequest commandType) const override;
  // The first statement that is All and Active.
  TKvStatement* FindAll() const;
};
