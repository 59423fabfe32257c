/*
 * Holds the settings of a dataset definition as separate property objects that report changes back
 * to it. Many setters go through setRule, which stores a differing value and calls markModified;
 * that passes the change to the dataset held in the base class. Setters with conditions or side
 * effects are defined in the source file and call markModified themselves. The default text in a
 * KV_PROP_D line matches the initial value of its member, as 400 does for DetailDelay, so the two
 * have to be changed together.
 */
#pragma once
// The five option objects of a dataset definition: advisory locks and the
// version check, update behaviour, the business-object identity, listen/notify
// and the master-detail link. Each knows its definition and applies the
// modification rule to it.

#include "framework/core/model/KvDefTypes.h"
#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"

#include <QtCore/QUuid>

class TKvDataSet;

// Base of the option objects: the owning definition.
class TKvDataSetOptions : public TPersistent {
  Q_OBJECT
 public:
  // The dataset may be null: changes are then stored without marking anything.
  explicit TKvDataSetOptions(TKvDataSet* dataSet);
  TKvDataSet* DataSet() const { return dataSet_; }

 protected:
  // Called after the new value is stored, so that the dataset sees the new state when it is told
  // of the change.
  void markModified();
  // T is deduced from both arguments, so field and value must have the same type. The comparison
  // keeps a repeated value from marking an untouched definition.
  template <class T>
  void setRule(T& field, const T& value) {
    if (field == value) return;
    field = value;
    markModified();
  }

 private:
  // A borrowed pointer fixed at construction; no setter moves the options to another dataset.
  TKvDataSet* dataSet_;
};

// Settings for record locking and version checks. Active and CheckVersion place conditions on the
// dataset when switched on; CheckLock has none.
class TKvAdvisoryLockOptions : public TKvDataSetOptions {
  Q_OBJECT
  KV_PROP_D(bool, Active, "False", "", "Czy blokowanie rekordów i sprawdzanie wersji aktywne")
  KV_PROP_D(bool, CheckLock, "False", "", "Czy sprawdzać blokowanie rekordów")
  KV_PROP_D(bool, CheckVersion, "False", "", "Czy sprawdzać wersję rekordu (czy został zaktualizowany)")
  KV_PROP(QString, VersionField, "", "Kolumna tabeli definiująca wersję rekordu, np. data_aktualizacji")
 public:
  explicit TKvAdvisoryLockOptions(TKvDataSet* dataSet) : TKvDataSetOptions(dataSet) {}
  bool Active() const { return active_; }
  // Throws EKvError when switched on for a dataset without UpdateTableName, except during loading
  // or assigning. Switching off skips that check.
  void SetActive(bool value);
  bool CheckLock() const { return checkLock_; }
  void SetCheckLock(bool value) { setRule(checkLock_, value); }
  bool CheckVersion() const { return checkVersion_; }
  // While the schema is being designed, switching on needs a version column or VersionField, the
  // refresh mode rmAll and a default arFetchRow statement. Set those first, or EKvError is thrown.
  void SetCheckVersion(bool value);
  QString VersionField() const { return versionField_; }
  void SetVersionField(const QString& value) { versionField_ = value; }
  void Assign(const QObject* source) override;

 private:
  bool active_ = false;
  bool checkVersion_ = false;
  bool checkLock_ = false;
  // A filled name meets the version-column condition of SetCheckVersion when the dataset has
  // neither of the two standard columns.
  QString versionField_;
};

// Update, refresh and lock behaviour. FastUpdates acts as a preset: the modes can still be changed
// afterwards, and the flag then stays on.
class TKvUpdateOptions : public TKvDataSetOptions {
  Q_OBJECT
  KV_PROP_D(bool, FastUpdates, "False", "", "")
  KV_PROP_D(KvUpd::TFDLockMode, LockMode, "lmNone", "", "")
  KV_PROP_D(KvUpd::TFDRefreshMode, RefreshMode, "rmOnDemand", "", "")
  KV_PROP_D(KvUpd::TUpdateMode, UpdateMode, "upWhereKeyOnly", "", "")
 public:
  explicit TKvUpdateOptions(TKvDataSet* dataSet) : TKvDataSetOptions(dataSet) {}
  bool FastUpdates() const { return fastUpdates_; }
  // Switching it on also sets lmNone, rmManual and upWhereKeyOnly.
  void SetFastUpdates(bool value);
  KvUpd::TFDLockMode LockMode() const { return lockMode_; }
  void SetLockMode(KvUpd::TFDLockMode value) { setRule(lockMode_, value); }
  KvUpd::TFDRefreshMode RefreshMode() const { return refreshMode_; }
  void SetRefreshMode(KvUpd::TFDRefreshMode value) { setRule(refreshMode_, value); }
  KvUpd::TUpdateMode UpdateMode() const { return updateMode_; }
  void SetUpdateMode(KvUpd::TUpdateMode value) { setRule(updateMode_, value); }
  void Assign(const QObject* source) override;

 private:
  bool fastUpdates_ = false;
  // The default differs from the rmManual that fast updates set, so on a fresh object switching
  // FastUpdates on changes this mode, while the other two already have the required values.
  KvUpd::TFDRefreshMode refreshMode_ = KvUpd::rmOnDemand;
  KvUpd::TUpdateMode updateMode_ = KvUpd::upWhereKeyOnly;
  KvUpd::TFDLockMode lockMode_ = KvUpd::lmNone;
};

// Field values of the current record, by field name, for identifier texts.
struct KvRecordField {
  // Matched against the identifier text as it stands, so case matters, and the name is given
  // without angle brackets.
  QString name;
  QString value;
};

// Identity of a business object: its texts, its page and a GUID. The identifier is a template
// whose placeholders are filled from the field values of a record.
class TKvBusinessObjectOptions : public TKvDataSetOptions {
  Q_OBJECT
  KV_PROP(QString, BusinessObjectIdentifier, "",
          "Identyfikator obiektu biznesowego np. \"<numr>/<rok>\" (nazwy kolumn) [<boid>]")
  KV_PROP(QString, BusinessObjectName, "", "Nazwa obiektu biznesowego np. \"Arkusz KZD\" [<bo>]")
  KV_PROP(QString, BusinessObjectPage, "TPageName", "Edytor obiektu biznesowego - nazwa strony")
  KV_PROP(QString, GUID, "", "Unikalny identyfikator obiektu biznesowego")
 public:
  // Draws a fresh random GUID, so a new object has an identity before a stored one is set.
  explicit TKvBusinessObjectOptions(TKvDataSet* dataSet);
  QString BusinessObjectIdentifier() const { return identifier_; }
  void SetBusinessObjectIdentifier(const QString& value) { setRule(identifier_, value); }
  QString BusinessObjectName() const { return name_; }
  void SetBusinessObjectName(const QString& value) { setRule(name_, value); }
  QString BusinessObjectPage() const { return page_; }
  void SetBusinessObjectPage(const QString& value) { setRule(page_, value); }
  // Upper-case braced text; setting parses a braced GUID without marking.
  QString GUID() const;
  void SetGUID(const QString& value);
  void Assign(const QObject* source) override;
  // Answers true for every property, so empty texts are stored as well.
  bool IsStored(const QMetaProperty& property) const override;

  // The identifier of the current record: every "<name>" of a field replaced
  // by the field's value, fields in order; empty without a record.
  QString GetBusinessObjectIdentifierString(const QList<KvRecordField>* record) const;

 private:
  QString identifier_;
  QString name_;
  QUuid guid_;
  QString page_;
};

// A single switch. Changing it through the setter marks the dataset; Assign copies it without
// marking.
class TKvListenNotifyOptions : public TKvDataSetOptions {
  Q_OBJECT
  KV_PROP_D(bool, Active, "False", "", "")
 public:
  explicit TKvListenNotifyOptions(TKvDataSet* dataSet) : TKvDataSetOptions(dataSet) {}
  bool Active() const { return active_; }
  void SetActive(bool value) { setRule(active_, value); }
  void Assign(const QObject* source) override;

 private:
  bool active_ = false;
};

// Link from a detail dataset to its master. The master is held by name, not by pointer, and this
// class does not check that a dataset of that name exists.
class TKvMasterDetailsOptions : public TKvDataSetOptions {
  Q_OBJECT
  KV_PROP_D(int, DetailDelay, "400", "", "Opóźnienie odświeżania detali")
  KV_PROP(QString, DetailFields, "",
          "Kolumna(y) w obiekcie biznesowym która zostanie wypełnione wartością z kolumn(y) MasterFields "
          "nadrzędnego obiektu bieznesowego. Przydatne gdy parametr zapytania nie ma odpowiadającej kolumny w tabeli")
  KV_PROP_D(bool, DetailOptimize, "False", "",
            "Czy detale mają być zawsze odświeżane TFDFetchOptions.DetailOptimize (jeżeli false detale są zawsze "
            "odświeżane - np. jeżeli wywołano Refresh dla MD)")
  KV_PROP(QString, MasterDataSet, "TDatasetName",
          "Identyfikator nadrzędnego obiektu biznesowego Master. Jeżeli puste wówczas obiekt nie jest połączony "
          "relacjami M/D lub jest Masterem")
  KV_PROP(QString, MasterFields, "",
          "Kolumna(y) w nadrzędnym obiekcie biznesowym za pomocą którego odbywać się będzie połączenie tabel")
  KV_PROP_D(bool, DetailServerCascade, "False", "", "")
 public:
  explicit TKvMasterDetailsOptions(TKvDataSet* dataSet) : TKvDataSetOptions(dataSet) {}
  int DetailDelay() const { return detailDelay_; }
  void SetDetailDelay(int value) { setRule(detailDelay_, value); }
  QString DetailFields() const { return detailFields_; }
  void SetDetailFields(const QString& value) { setRule(detailFields_, value); }
  bool DetailOptimize() const { return detailOptimize_; }
  void SetDetailOptimize(bool value) { setRule(detailOptimize_, value); }
  QString MasterDataSet() const { return masterDataSet_; }
  void SetMasterDataSet(const QString& value) { setRule(masterDataSet_, value); }
  QString MasterFields() const { return masterFields_; }
  void SetMasterFields(const QString& value) { setRule(masterFields_, value); }
  bool DetailServerCascade() const { return detailServerCascade_; }
  void SetDetailServerCascade(bool value) { setRule(detailServerCascade_, value); }
  void Assign(const QObject* source) override;
  // Whether the definition stores the object at all.
  bool HasLink() const { return !detailFields_.isEmpty() || !masterDataSet_.isEmpty() || !masterFields_.isEmpty(); }

 private:
  QString masterDataSet_;
  QString masterFields_;
  QString detailFields_;
  bool detailOptimize_ = false;
  // Not considered by HasLink, and neither are the two flags: a changed delay alone does not make
  // a link.
  int detailDelay_ = 400;
  bool detailServerCascade_ = false;
};
