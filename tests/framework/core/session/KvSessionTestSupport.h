#pragma once
// Helpers of the session tests: a recording UI service, a private settings
// tree, an administrator connection and rows made with unique names (client,
// user, permission, parameter) so tests run in any order.

#include "framework/core/session/KvSqlFlavour.h"
#include "framework/core/session/TKvDaneLogowania.h"
#include "platform/base/KvHeadlessUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionDef.h"
#include "support/KvTestPg.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>

class KvRecordingUi : public KvHeadlessUiService {
 public:
  struct Message {
    QString text;
    TMsgDlgType type;
  };
  QList<Message> messages;
  std::deque<TModalResult> answers;  // for messageDialog; default button when empty
  QStringList taskTitles;
  std::deque<TModalResult> taskAnswers;  // for taskDialog; its default when empty
  int waits = 0;

  QStringList texts() const;
  TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons, TMsgDlgBtn def,
                             const QString&) override;
  std::function<void()> whileTaskShown;  // runs while a task dialog is up (a timer's work)
  TModalResult taskDialog(const KvTaskDialogSpec& spec) override {
    taskTitles << spec.title;
    if (whileTaskShown) whileTaskShown();
    if (taskAnswers.empty()) return spec.defaultResult;
    const TModalResult r = taskAnswers.front();
    taskAnswers.pop_front();
    return r;
  }
  int waitBegin(const QString&, bool) override { return ++waits; }
  bool waitPump(int, int) override { return false; }
};

// Installs a recording UI service and a private settings tree for a scope.
class KvSessionTestScope {
 public:
  KvSessionTestScope();
  ~KvSessionTestScope();
  KvRecordingUi& ui() { return *m_ui; }
  const QString& folder() const { return m_dirPath; }

 private:
  QTemporaryDir m_dir;
  QString m_dirPath;
  KvRecordingUi* m_ui = nullptr;
  std::unique_ptr<KvUiService> m_previousUi;
};

// The test server's definition of a database.
KvConnectionDef kvSessionDef(const QString& name, const QString& database);
// "[name]" INI text of a definition (for ADConnectionDefs.ini files).
QString kvSessionDefIni(const KvConnectionDef& def);

// Rows of one test in one flavour.
class KvSessionFixture {
 public:
  explicit KvSessionFixture(const QString& database);
  ~KvSessionFixture();

  KvSqlFlavour flavour() const { return kvSqlFlavourOf(m_database); }
  const QString& database() const { return m_database; }
  KvConnection& admin() { return *m_admin; }

  // A unique upper-case name with a prefix.
  static QString uniqueName(const QString& prefix);

  // A client (active, login allowed unless said otherwise); returns its id.
  int addClient(bool active = true, bool loginAllowed = true);
  // A client with this id when missing (login allowed, active).
  void ensureClient(int id);
  // A user; returns its id.
  int addUser(const QString& login, const QString& password, bool active = true, bool interactive = true,
              const QString& osAccount = {});
  void grantPermission(int userId, const QString& permission);
  void grantRolePermission(int userId, const QString& permission);
  // A personal parameter (unique name) with a default and optionally the user's value.
  QString addParameter(const QString& type, const QVariant& defaultValue, int userId = 0,
                       const QVariant& userValue = QVariant());
  void setVersion(int client, const QString& module, const QString& version);
  void addTerminal(const QString& symbol);
  void removeTerminal(const QString& symbol);
  // Session rows of a user: (id, pid, address not null).
  struct SessionRow {
    int id;
    int pid;
    bool hasAddress;
    int client;
  };
  QList<SessionRow> sessions(int userId);
  QString storedDigest(int userId);

 private:
  QString m_database;
  std::unique_ptr<KvConnection> m_admin;
};

// Logs the current user out so the next test starts clean.
void kvResetCurrentUser();
