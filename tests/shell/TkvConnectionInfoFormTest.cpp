// The connection-information window shows the connection in a read-only memo
// and never its password.

#include "KvShellTestSupport.h"

#include "platform/db/conn/KvConnection.h"
#include "shell/forms/TkvConnectionInfoForm.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// The connection gets a name and parameters but is never opened, so the test needs no server.
TEST(TkvConnectionInfoForm, ShowsTheConnectionInAReadOnlyMemoWithoutThePassword) {
  KvShellTestScope scope;
  KvConnection c;
  c.setConnectionName(QStringLiteral("KVMAINCONNECTION"));
  c.params().setValue(QStringLiteral("DriverID"), QStringLiteral("PG"));
  c.params().setValue(QStringLiteral("Database"), QStringLiteral("vdq"));
  c.params().setValue(QStringLiteral("User_Name"), QStringLiteral("jan"));
  c.params().setValue(QStringLiteral("Password"), QStringLiteral("tajne123"));
  TkvConnectionInfoForm form;
  form.describe(&c);
  form.show();
  // Lets the pending show and layout events run, since the size checks below compare the memo with
  // the laid-out form.
  QApplication::processEvents();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Informacje o połączeniu z DBMS"));
  // The memo is found by its object name, so renaming the widget makes this null; the assertion
  // then stops the test before the pointer is used.
  auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("cxmInfo"));
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_TRUE(memo->isVisible());
  EXPECT_GT(memo->width(), form.width() / 2);
  EXPECT_GT(memo->height(), form.height() / 2);
  const QString text = memo->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("ConnectionName=KVMAINCONNECTION")));
  EXPECT_TRUE(text.contains(QStringLiteral("Database=vdq")));
  EXPECT_TRUE(text.contains(QStringLiteral("User_Name=jan")));
  // Looks for the value and not for the key, so a password shown under some other label fails too.
  EXPECT_FALSE(text.contains(QStringLiteral("tajne123")));
  form.close();
}

}  // namespace
