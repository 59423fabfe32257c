/*
 * Turns a connection into lines of text and shows them in a read-only memo. Description is static
 * and needs no window; describe only puts its result into the memo, replacing the former text.
 */
#include "shell/forms/TkvConnectionInfoForm.h"

#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionDef.h"
#include "platform/db/conn/KvConnectionManager.h"

#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

TkvConnectionInfoForm::TkvConnectionInfoForm(QWidget* parent)
    : TKvBaseForm(QStringLiteral("kvConnectionInfoForm"), parent) {
  setWindowTitle(QStringLiteral("Informacje o połączeniu z DBMS"));
  auto* layout = new QVBoxLayout(this);
  m_info = new QPlainTextEdit(this);
  m_info->setObjectName(QStringLiteral("cxmInfo"));
  m_info->setReadOnly(true);
  m_info->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(m_info);
}

void TkvConnectionInfoForm::describe(const KvConnection* connection) { m_info->setPlainText(Description(connection)); }

QString TkvConnectionInfoForm::Description(const KvConnection* c) {
  // A null connection is valid input and gives this single line.
  if (!c) return QStringLiteral("Brak połączenia");
  QStringList lines;
  lines << QStringLiteral("ConnectionName=") + c->connectionName();
  lines << QStringLiteral("ConnectionDefName=") + c->connectionDefName();
  lines << QStringLiteral("Connected=") + (c->connected() ? QStringLiteral("True") : QStringLiteral("False"));
  if (c->connected()) lines << QStringLiteral("ServerPID=%1").arg(c->pid());
  // The definition as used (or as it will be), the password never included.
  KvConnectionDef def = c->activeDefinition();
  // Without active parameters the definition is put together here: first the one stored under the
  // connection's definition name, if found, then the connection's own parameters. That order lets
  // the connection's values win over stored ones.
  if (def.params().isEmpty()) {
    if (const KvConnectionDef* d = KvConnectionManager::instance().definitions().find(c->connectionDefName())) def = *d;
    for (const auto& p : const_cast<KvConnection*>(c)->params().params()) def.setValue(p.first, p.second);
  }
  lines << def.toSafeText();
  return lines.join(QLatin1Char('\n'));
}
