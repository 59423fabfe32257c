/*
 * Checks how SQL text with named parameters and macros is made ready for the server. Two passes
 * over the text are tested first: one turns :name into $n and lists the names, the other puts
 * macro values in place of &name and !name and expands {…} escapes. Both have to leave quoted text
 * and SQL comments as they are. The values are tested next: a macro value becomes a literal inside
 * the statement, while a parameter stays outside it and is passed as a type oid with encoded
 * bytes.
 */
#include "platform/base/KvDecimal.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/conn/KvMacro.h"
#include "platform/db/conn/KvParam.h"
#include "platform/db/conn/KvSqlPreprocessor.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

namespace {

struct ParamCase {
  const char* sql;
  const char* expected;
  // Expected names in the order of their $n, spelled as at first use: :p1, :P1, :x gives p1 and x.
  QStringList params;
};

}  // namespace

TEST(KvSqlPreprocessor, ParametersBecomePositional) {
  // The C++ literals double each backslash. The first E'' case reads E'\' :no' to the parser: the
  // backslash keeps the quote inside the string, so :no is still text. Without the E, 'a\' ends at
  // that quote and :yes after it is a parameter.
  const ParamCase cases[] = {
      {"SELECT * FROM t WHERE a = :P1 AND b = :P2", "SELECT * FROM t WHERE a = $1 AND b = $2", {"P1", "P2"}},
      {"SELECT :p1, :P1, :x", "SELECT $1, $1, $2", {"p1", "x"}},  // names compare without case
      {"SELECT :a::int, x::text", "SELECT $1::int, x::text", {"a"}},
      {"SELECT ':no', 'it''s :no'", "SELECT ':no', 'it''s :no'", {}},
      {"SELECT E'\\' :no', :yes", "SELECT E'\\' :no', $1", {"yes"}},
      {"SELECT e'a\\\\' , :yes", "SELECT e'a\\\\' , $1", {"yes"}},
      {"SELECT 'a\\' , :yes", "SELECT 'a\\' , $1", {"yes"}},  // standard strings: \ is plain
      {"SELECT \"col:no\" FROM \"t\"\"x:no\"", "SELECT \"col:no\" FROM \"t\"\"x:no\"", {}},
      {"SELECT 1 -- :no\n, :yes", "SELECT 1 -- :no\n, $1", {"yes"}},
      {"SELECT /* :no /* :nested */ :no */ :yes", "SELECT /* :no /* :nested */ :no */ $1", {"yes"}},
      {"DO $$ BEGIN x := :no; END $$", "DO $$ BEGIN x := :no; END $$", {}},
      {"SELECT $f$ :no $f$, :yes", "SELECT $f$ :no $f$, $1", {"yes"}},
      {"SELECT $1, a$b, :yes", "SELECT $1, a$b, $1", {"yes"}},
      {"SELECT arr[1:2], :yes", "SELECT arr[1:2], $1", {"yes"}},
      {"INSERT INTO t VALUES(:ŻÓŁW, :żółw)", "INSERT INTO t VALUES($1, $1)", {"ŻÓŁW"}},
      {"SELECT x := 1", "SELECT x := 1", {}},
      {"SELECT ':unterminated", "SELECT ':unterminated", {}},
  };
  for (const auto& c : cases) {
    // The SQL is read as UTF-8 because one case needs letters outside ASCII: :ŻÓŁW and :żółw must
    // fold to one name and share $1.
    const auto r = KvSqlPreprocessor::bindParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(r.sql, QString::fromUtf8(c.expected)) << c.sql;
    EXPECT_EQ(r.params, c.params) << c.sql;
  }
}

TEST(KvSqlPreprocessor, MacrosAndEscapes) {
  // Stands in for the caller's macro values: WHERE is found without regard to case, T as written,
  // and other names give a null string, which expands to nothing.
  auto render = [](const QString& name) -> QString {
    if (name.compare("WHERE", Qt::CaseInsensitive) == 0) return "WHERE a > 0";
    if (name == "T") return "\"tab\"";
    return {};
  };
  struct Case {
    const char* sql;
    const char* expected;
  };
  // Unknown names expand to nothing, so a wrong match shows as lost text: were the & in flags&mask
  // taken for a macro, the result would be just flags. The {s T} escape gives the text 'T', not
  // the value of macro T.
  const Case cases[] = {
      {"SELECT * FROM t &WHERE", "SELECT * FROM t WHERE a > 0"},
      {"SELECT * FROM !T", "SELECT * FROM \"tab\""},
      {"SELECT * FROM t &UNKNOWN", "SELECT * FROM t "},  // a macro without value writes nothing
      {"SELECT a&&b, a & b, flags&mask, x != y", "SELECT a&&b, a & b, flags&mask, x != y"},
      {"SELECT '&WHERE', \"&WHERE\" -- &WHERE", "SELECT '&WHERE', \"&WHERE\" -- &WHERE"},
      {"SELECT U&'d\\0061t'", "SELECT U&'d\\0061t'"},
      {"VALUES({s T}, {d 2024-02-29}, {e 1.5}, {l true})",
       "VALUES('T', CAST('2024-02-29' AS date), 1.5, TRUE)"},
      {"SELECT {s it's}", "SELECT 'it''s'"},
      {"SELECT '{s T}'", "SELECT '{s T}'"},
      {"SELECT '{1,2}'::int[], ARRAY[1]", "SELECT '{1,2}'::int[], ARRAY[1]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KvSqlPreprocessor::expandMacros(QString::fromUtf8(c.sql), render).sql, QString::fromUtf8(c.expected))
        << c.sql;
  // Names come from both marks in order of first use, and &a adds nothing after &A because they
  // compare without case.
  EXPECT_EQ(KvSqlPreprocessor::macroNames("SELECT &A, !b, &a FROM &C"), (QStringList{"A", "b", "C"}));
}

TEST(KvMacro, TypedValuesNeverChangeTheStatement) {
  struct Case {
    TFDMacroDataType type;
    QVariant value;
    const char* expected;
  };
  // Quotes inside a value are doubled, so it cannot end its own literal. A text with a backslash
  // takes the E'' form with doubled backslashes, and the space in front keeps the E from joining a
  // word before it. An identifier is split at the dot and each part is quoted by itself. An
  // unassigned raw value writes nothing, while a null string value writes NULL.
  const Case cases[] = {
      {mdRaw, QString("a = 1 OR b = 2"), "a = 1 OR b = 2"},
      {mdRaw, QVariant(), ""},
      {mdString, QString("x'); DROP TABLE t; --"), "'x''); DROP TABLE t; --'"},
      {mdString, QString("a\\b"), " E'a\\\\b'"},
      {mdIdentifier, QString("kavrin.my\"tab"), "\"kavrin\".\"my\"\"tab\""},
      {mdInteger, QString(" 42 "), "42"},
      {mdInteger, 7, "7"},
      {mdFloat, 1.25, "1.25"},
      {mdBoolean, true, "TRUE"},
      {mdBoolean, QString("F"), "FALSE"},
      {mdDate, QDate(2024, 2, 29), "CAST('2024-02-29' AS date)"},
      {mdTime, QTime(13, 5, 7, 250), "CAST('13:05:07.250' AS time)"},
      {mdDateTime, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), "CAST('2024-01-02 03:04:05.000' AS timestamp)"},
      {mdUnknown, QString("it's"), "'it''s'"},  // a text of unknown type is a string, never SQL
      {mdUnknown, 12, "12"},
      {mdString, QVariant::fromValue(nullptr), "NULL"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KvMacro("M", c.type, c.value).sql(), QString::fromUtf8(c.expected)) << int(c.type) << " "
                                                                                   << c.value.toString().toStdString();
  // A typed macro has to read the whole text as its type or throw. The second text starts with a
  // valid number, 1e1, so reading just a prefix would let the rest into the statement; the third
  // has the shape of a date but month 13.
  EXPECT_THROW(KvMacro("M", mdInteger, QString("1; DROP TABLE t")).sql(), KvDbError);
  EXPECT_THROW(KvMacro("M", mdFloat, QString("1e1 OR 1=1")).sql(), KvDbError);
  EXPECT_THROW(KvMacro("M", mdDate, QString("2024-13-45")).sql(), KvDbError);
}

// The steps share one list, so each check depends on the values and types left by those before it.
TEST(KvParams, PositionalFillAndAccessors) {
  KvParams ps;
  ps.rebuild({"A", "B"});
  // The second argument demands a value for every parameter. The count is checked before anything
  // is stored, which is why the first parameter is still unbound afterwards.
  EXPECT_THROW(ps.assignValues({1}, true), KvDbError);  // too few values: nothing runs
  EXPECT_FALSE(ps[0].bound());
  ps.assignValues({1}, false);  // the rest keep their values
  EXPECT_TRUE(ps[0].bound());
  EXPECT_TRUE(ps[1].isNull());
  ps.assignValues({1, 2, 3}, true);  // extra values are ignored
  // Names are looked up without case, so b finds B, which took the second of the three values.
  EXPECT_EQ(ps.paramByName("b").asInteger(), 2);
  EXPECT_THROW(ps.paramByName("C"), KvDbError);

  // The typed setter also sets the data type. Reading as a number afterwards converts the stored
  // text and leaves the type alone.
  ps.paramByName("A").setAsString("12.5");
  EXPECT_EQ(ps[0].dataType(), ftString);
  EXPECT_DOUBLE_EQ(ps[0].asFloat(), 12.5);
  ps[0].setText("7");
  EXPECT_EQ(ps[0].dataType(), ftString);  // Text keeps the type
  EXPECT_EQ(ps[0].asInteger(), 7);
  // Clearing makes the value null, and a null reads as empty text.
  ps[0].clear();
  EXPECT_TRUE(ps[0].isNull());
  EXPECT_EQ(ps[0].text(), "");

  // B held 2 at index 1. It matches b without case, so the value moves with the name to index 0,
  // while Z is new and starts unbound.
  ps.rebuild({"b", "Z"});  // values of names that stay are kept
  EXPECT_EQ(ps[0].asInteger(), 2);
  EXPECT_FALSE(ps[1].bound());
  // Types are given by position, and 0 here means ftUnknown.
  ps.assignTypes({0, ftLargeint});
  EXPECT_EQ(ps[0].dataType(), ftUnknown);
  EXPECT_EQ(ps[1].dataType(), ftLargeint);
}

TEST(KvParam, WireFormByType) {
  struct Case {
    TFieldType type;
    QVariant value;
    unsigned oid;
    const char* text;
  };
  // With ftUnknown the oid follows the value's own type: a plain int gives 23, a qlonglong 20. A
  // set data type wins over that, so 42 as ftString goes out as text with oid 0. The long decimal
  // must keep its 22 digits, which a trip through double would lose. A currency value counts
  // ten-thousandths: 123456 is 12.3456 and -5 is -0.0005.
  const Case cases[] = {
      {ftUnknown, 5, 23, "5"},
      {ftUnknown, qlonglong(1) << 40, 20, "1099511627776"},
      {ftUnknown, 0.1, 701, "0.1"},
      {ftUnknown, true, 16, "t"},
      {ftUnknown, QString("x"), 0, "x"},  // the server infers a string's type
      {ftUnknown, QDate(2024, 5, 6), 1082, "2024-05-06"},
      {ftUnknown, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)), 1114, "2024-05-06 07:08:09.010"},
      {ftInteger, QString("12"), 23, "12"},
      {ftFMTBcd, QString("12345678901234567890.12"), 1700, "12345678901234567890.12"},
      {ftBoolean, QString("T"), 16, "t"},
      {ftString, 42, 0, "42"},
      {ftUnknown, QVariant::fromValue(KvDecimal::currency(-5)), 1700, "-0.0005"},
      {ftCurrency, QVariant::fromValue(KvDecimal::currency(123456)), 1700, "12.3456"},
      {ftGuid, QString("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), 2950, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
  };
  for (const auto& c : cases) {
    KvParam p("P");
    p.setDataType(c.type);
    p.setValue(c.value);
    // Starts as true so that the check below proves encode() writes the flag.
    bool null = true;
    EXPECT_EQ(p.oid(), c.oid) << c.value.toString().toStdString();
    EXPECT_EQ(p.encode(&null), QByteArray(c.text)) << c.value.toString().toStdString();
    EXPECT_FALSE(null);
  }
  KvParam bytes("B");
  // The length is given because the data starts with a zero byte, where a C string would end.
  bytes.setAsBlob(QByteArray("\0\x01\xff", 3));
  bool null = true;
  EXPECT_TRUE(bytes.isBinary());
  EXPECT_EQ(bytes.oid(), 17u);
  EXPECT_EQ(bytes.encode(&null), QByteArray("\0\x01\xff", 3));
  KvParam bad("I");
  bad.setDataType(ftInteger);
  // Setting the text is accepted; the conversion to an integer fails later, in encode().
  bad.setValue(QString("1 OR 1=1"));
  EXPECT_THROW(bad.encode(&null), KvDbError);
  KvParam xml("X");  // an XML document passed as text with the server's xml type
  xml.setDataType(ftWideMemo);
  xml.setServerType(142);
  xml.setValue(QString("<Root/>"));
  EXPECT_EQ(xml.oid(), 142u);
  EXPECT_FALSE(xml.isBinary());
  KvParam n("N");
  n.setValue(QVariant::fromValue(nullptr));
  // The null flag carries the answer here; the returned bytes are not looked at.
  n.encode(&null);
  EXPECT_TRUE(null);
}

TEST(KvMacro, ARawValueFromOutsideTheDefinitionIsRefused) {
  KvMacro fromVariable("WHERE_PART", mdRaw, QString("1 = 1; DROP TABLE t"));
  fromVariable.setTrusted(false);
  // A try block instead of EXPECT_THROW, because the text of the error is checked too: it must
  // name the macro.
  try {
    fromVariable.sql();
    FAIL() << "untrusted text became SQL";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.text().startsWith("Makro [WHERE_PART] wstawia tekst SQL bez zmian")) << e.text().toStdString();
  }
  // Null and unassigned values write nothing, typed values stay literals, and
  // the definition's own raw text (trusted) goes in as before.
  fromVariable.setValue(QVariant());
  // The flag is still off, but a null raw value has no text to insert, so nothing is refused.
  EXPECT_EQ(fromVariable.sql(), "");
  KvMacro typed("M", mdString, QString("x'); DROP TABLE t; --"));
  typed.setTrusted(false);
  EXPECT_EQ(typed.sql(), "'x''); DROP TABLE t; --'");
  EXPECT_EQ(KvMacro("M", mdRaw, QString("a = 1")).sql(), "a = 1");
}
