#pragma once
// A table of clients on the test server, its data source definition and a
// page form whose providers come from the provider factory, as a composed
// page hands them out. Shared by the page-element and editor tests that run
// on PostgreSQL.

#include "../pelements/PageElementsSupport.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class KvConnection;
class TKvCustomProvider;
class TKvDataSet;

// The page form: one provider per data source name, made by the factory, and the
// provider actions of its list bound to them after composing.
class KvPgPageForm : public KvElementsTestForm {
  Q_OBJECT
 public:
  explicit KvPgPageForm(const QString& name = QStringLiteral("StronaKlienci")) : KvElementsTestForm(name) {}
  QObject* GetProviderByDatasetName(const QString& name, const QString& statement, bool activate) override;
  // Gives every provider action of the action list the provider of its data source.
  void BindProviderActions();
  // Types text as keys (letters outside ASCII too).
  static void Type(QWidget* target, const QString& text);

 private:
  QHash<QString, QObject*> providers_;
};

class KvUiPg : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A data source over a SELECT (the update table is the clients' table).
  TKvDataSet* define(const QString& name, const QString& select, const QString& updateTable = {});
  // A data source of all the clients.
  TKvDataSet* defineClients(const QString& name);
  // The id column of the clients as the key the server numbers.
  static void Keyed(TKvCustomProvider* provider);
  void exec(const QString& sql);
  QVariant scalar(const QString& sql);
  // The clients' names on the server, in id order, joined by commas.
  QString serverNames();

  QString table;  // "public.klienci_<n>": id, nazwa, miasto
  KvConnection* admin = nullptr;
  std::function<bool(const QString&)> previousCheck;
};

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
