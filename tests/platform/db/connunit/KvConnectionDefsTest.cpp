/*
 * Checks how connection definitions get from INI text to libpq parameters and to printable text,
 * and how server messages are trimmed. One INI text feeds the parsing, mapping and file tests, so
 * a change to it reaches all three. The masking test builds its definition by hand, and the file
 * test writes the text to a temporary directory to compare its bytes later.
 */
#include "platform/db/conn/KvConnectionDefs.h"
#include "platform/db/conn/KvDbError.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

QString valueOf(const KvLibpqParams& p, const char* key) {
  for (const auto& kv : p)
    if (kv.first == key) return QString::fromUtf8(kv.second);
  return QStringLiteral("<none>");
}

// Packs the awkward input into one text: a byte order mark, CRLF ends, both comment signs, a
// password containing a semicolon, a line without an equals sign, and a last heading that differs
// from the first just in case. The semicolon after \xBF also ends that escape; a hex digit there
// would be read as part of it.
const char* kIni =
    "\xEF\xBB\xBF; connection definitions\r\n"
    "[BAZA PRODUKCYJNA]\r\n"
    "DriverID=PG\r\n"
    "Server=db.example\r\n"
    "Port=5433\r\n"
    "Database=vdq\r\n"
    "User_Name=jan\r\n"
    "Password=s3cret;x\r\n"
    "PGAdvanced=application_name=Other;sslmode=prefer\r\n"
    "MetaDefSchema=kavrin\r\n"
    "\r\n"
    "# second\r\n"
    "[Test]\r\n"
    "DriverID=PG\r\n"
    "Database=kavrin_test\r\n"
    "EncryptedPassword=0A1B\r\n"
    "TestDatabase=1\r\n"
    "line without key\r\n"
    "[baza produkcyjna]\r\n"
    "LoginTimeout=7\r\n";

}  // namespace

TEST(KvConnectionDefs, ParsesSectionsKeysAndComments) {
  KvConnectionDefs defs;
  defs.loadFromText(QString::fromUtf8(kIni));
  // Two names for three headings: the repeated one merges and the first spelling stays.
  EXPECT_EQ(defs.names(), (QStringList{"BAZA PRODUKCYJNA", "Test"}));
  const KvConnectionDef& prod = defs.get(QStringLiteral("baza produkcyjna"));
  EXPECT_EQ(prod.driverId(), "PG");
  EXPECT_EQ(prod.value("server"), "db.example");
  EXPECT_EQ(prod.password(), "s3cret;x");
  EXPECT_EQ(prod.value("MetaDefSchema"), "kavrin");  // unknown keys kept as given
  EXPECT_EQ(prod.value("LoginTimeout"), "7");       // a repeated section adds to the first
  const KvConnectionDef& test = defs.get(QStringLiteral("TEST"));
  EXPECT_TRUE(test.hasParam("EncryptedPassword"));
  EXPECT_TRUE(test.hasParam("testdatabase"));
  EXPECT_FALSE(test.hasParam("Password"));
  EXPECT_FALSE(defs.isConnectionDef("nope"));
  EXPECT_THROW(defs.get("nope"), KvDbError);
}

TEST(KvConnectionDefs, MapsToLibpqWithApplicationNameKavrin) {
  KvConnectionDefs defs;
  defs.loadFromText(QString::fromUtf8(kIni));
  const KvLibpqParams p = defs.get("BAZA PRODUKCYJNA").toLibpq();
  EXPECT_EQ(valueOf(p, "host"), "db.example");
  EXPECT_EQ(valueOf(p, "port"), "5433");
  EXPECT_EQ(valueOf(p, "dbname"), "vdq");
  EXPECT_EQ(valueOf(p, "user"), "jan");
  EXPECT_EQ(valueOf(p, "password"), "s3cret;x");
  // The 7 comes from the repeated section at the end of the text, so this also relies on the
  // merge.
  EXPECT_EQ(valueOf(p, "connect_timeout"), "7");
  EXPECT_EQ(valueOf(p, "sslmode"), "prefer");
  EXPECT_EQ(valueOf(p, "application_name"), "Kavrin");  // whatever PGAdvanced says
  EXPECT_EQ(valueOf(p, "client_encoding"), "UTF8");
  EXPECT_EQ(valueOf(p, "MetaDefSchema"), "<none>");
  // Without a password libpq's password or service file may supply it.
  const KvLibpqParams t = defs.get("Test").toLibpq();
  EXPECT_EQ(valueOf(t, "password"), "<none>");
  EXPECT_EQ(valueOf(t, "host"), "<none>");
}

TEST(KvConnectionDefs, SafeTextNeverHoldsAPassword) {
  KvConnectionDef d("X");
  d.setValue("Password", "topsecret");
  d.setValue("EncryptedPassword", "ABCDEF0123");
  // Mixed case and blanks around the key and the equals sign must not let a password slip past the
  // masking.
  d.setValue("PGAdvanced", "sslmode=require;password=other1; sslpassword = klucz2;PassWord=other3");
  d.setValue("Server", "h");
  const QString text = d.toSafeText();
  for (const char* secret : {"topsecret", "ABCDEF0123", "other1", "klucz2", "other3"})
    EXPECT_FALSE(text.contains(secret)) << secret << " in " << text.toStdString();
  EXPECT_TRUE(text.contains("Server=h"));
  // Masking keeps the order and case of the keys but drops the blanks: " sslpassword = klucz2"
  // becomes "sslpassword=***".
  EXPECT_TRUE(text.contains("sslmode=require;password=***;sslpassword=***;PassWord=***")) << text.toStdString();
}

TEST(KvConnectionDefs, FileLoadErrorNamesTheFileAndRunTimeAdditionsAreNotSaved) {
  KvConnectionDefs defs;
  try {
    defs.loadFromFile("/nonexistent/ADConnectionDefs.ini");
    FAIL() << "no error";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.text().contains("/nonexistent/ADConnectionDefs.ini"));
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("ADConnectionDefs.ini");
  {
    // The inner scope closes the file, which flushes the buffered text before loadFromFile reads
    // it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kIni);
  }
  defs.loadFromFile(path);
  KvConnectionDef added("RUNTIME");
  added.setValue("Database", "x");
  defs.add(added);
  EXPECT_TRUE(defs.isConnectionDef("runtime"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Comparing raw bytes also catches a rewrite that would just change line ends or drop the byte
  // order mark.
  EXPECT_EQ(f.readAll(), QByteArray(kIni));
  KvConnectionDefs again;
  again.loadFromFile(path);
  EXPECT_FALSE(again.isConnectionDef("RUNTIME"));
}

TEST(KvDbError, CleanTextDropsSeverityPrefixes) {
  // The blanks after the prefix and the final newline go too, while the inner quotes stay.
  EXPECT_EQ(KvDbError::cleanText("ERROR:  relation \"x\" does not exist\n"), "relation \"x\" does not exist");
  EXPECT_EQ(KvDbError::cleanText("FATAL:  terminating connection"), "terminating connection");
  // The prefix is also recognised in Polish, as a server with localised messages sends it.
  EXPECT_EQ(KvDbError::cleanText("BŁĄD:  składnia"), "składnia");
}
