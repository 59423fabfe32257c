// Fields: typed values and texts, exact decimals, formats, get/set text
// events, calculated and lookup fields, old values.

#include "KvDataSetFixture.h"

#include "platform/base/KvFormatSettings.h"
#include "platform/db/dataset/KvFieldKinds.h"

// Puts typed values and texts into dataset fields and checks what comes back as a value, as edit
// text and as display text. The tests with a dataset build an in-memory one, open it and go
// through edit and post, because a field takes values only while its record is being edited.
// Decimals travel as KvDecimal, which one test also exercises alone. Expected texts that hold a
// separator are mostly put together from kvFormatSettings(), since display text follows those
// settings while KvDecimal::toString writes a dot.
TEST(KvField, DecimalsKeepEveryDigit) {
  auto ds = kvPeople({{1, "a", bcd("0.1"), kvNull()}});
  KvField* amount = ds->fieldByName("amount");
  EXPECT_EQ(amount->asBCD().toString(), QStringLiteral("0.1"));
  ds->edit();
  // The number has 22 significant digits, more than a double can hold, so a detour through
  // floating point anywhere between setValue and asBCD would change its tail.
  amount->setValue(bcd("12345678901234567890.12"));
  ds->post();
  EXPECT_EQ(amount->asBCD().toString(), QStringLiteral("12345678901234567890.12"));
  EXPECT_EQ(amount->value().value<KvDecimal>().toString(), QStringLiteral("12345678901234567890.12"));
  ds->edit();
  amount->setAsString(QStringLiteral("0,30"));  // the settings' separator (Polish)
  ds->post();
  EXPECT_EQ(amount->asBCD().toString(), QStringLiteral("0.30"));
  EXPECT_EQ(amount->asString(), QString("0") + kvFormatSettings().decimalSeparator + "30");
  // The argument of currency counts ten-thousandths: 3000 is 0.3000, equal in value to the 0.30
  // stored although the scales differ.
  EXPECT_EQ(amount->asCurrency(), KvDecimal::currency(3000));
  ds->edit();
  EXPECT_THROW(amount->setAsString(QStringLiteral("abc")), EKvConvertError);
  // The refused text leaves the record in edit, so the field can be written again at once. Empty
  // text is no conversion error here: it clears the decimal to null.
  amount->setAsString(QString());
  EXPECT_TRUE(amount->isNull());
}

TEST(KvField, BcdArithmeticHelpers) {
  struct Case {
    const char* text;
    int places;
    const char* rounded;
  };
  // Halves round away from zero on both sides, so 1.005 gives 1.01 and -1.005 gives -1.01. A carry
  // may lengthen the number (9.999 to 10.00), missing places are padded (12 to 12.00), and a
  // result of zero loses its minus sign.
  for (const Case& c : {Case{"1.005", 2, "1.01"}, Case{"-1.005", 2, "-1.01"}, Case{"9.999", 2, "10.00"},
                        Case{"0.4", 0, "0"}, Case{"12", 2, "12.00"}, Case{"-0.001", 2, "0.00"}}) {
    EXPECT_EQ(KvDecimal::fromString(QString::fromLatin1(c.text))->rounded(c.places).toString(), QString::fromLatin1(c.rounded)) << c.text;
  }
  EXPECT_EQ(KvDecimal::compare(*KvDecimal::fromString("1.50"), *KvDecimal::fromString("1.5")), 0);
  EXPECT_EQ(KvDecimal::compare(*KvDecimal::fromString("-2"), *KvDecimal::fromString("-10")), 1);
  // Scales have to be aligned before digits are compared: the bare digits 9 and 1 would put 0.09
  // above 0.1.
  EXPECT_EQ(KvDecimal::compare(*KvDecimal::fromString("0.09"), *KvDecimal::fromString("0.1")), -1);
  // Exponent notation and empty text come back as an empty optional, so callers must check the
  // result before dereferencing it unless the text is known to be a plain number.
  EXPECT_FALSE(KvDecimal::fromString("1e5").has_value());
  EXPECT_FALSE(KvDecimal::fromString("").has_value());
  EXPECT_EQ(KvDecimal::fromString("-0.00")->toString(), QStringLiteral("0.00"));
  // As a double the sum is 0.30000000000000004; cut to 15 significant digits it becomes 0.3, with
  // no trailing zeros.
  EXPECT_EQ(KvDecimal::fromDouble15(0.1 + 0.2).toString(), QStringLiteral("0.3"));
  EXPECT_EQ(QVariant::fromValue(*KvDecimal::fromString("2.25")).toString(), QStringLiteral("2.25"));
}

TEST(KvField, TextsByKindAndFormat) {
  KvMemDataSet ds;
  ds.addFieldDef("i", ftInteger);
  ds.addFieldDef("f", ftFloat);
  ds.addFieldDef("b", ftBoolean);
  ds.addFieldDef("d", ftDate);
  ds.addFieldDef("t", ftDateTime);
  ds.addFieldDef("c", ftCurrency);
  ds.open();
  // Values are matched to fields by position, in the order of the addFieldDef calls. The currency
  // is 12.3456, given as 123456 ten-thousandths.
  ds.appendRecord({1234, 2.5, true, QDate(2024, 2, 29), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0)), QVariant::fromValue(KvDecimal::currency(123456))});
  KvField* i = ds.fieldByName("i");
  KvField* f = ds.fieldByName("f");
  EXPECT_EQ(i->displayText(), QStringLiteral("1234"));
  i->setDisplayFormat(QStringLiteral("#,##0"));
  EXPECT_EQ(i->displayText(), QString("1") + kvFormatSettings().thousandSeparator + "234");
  EXPECT_EQ(i->text(), QStringLiteral("1234")) << "the edit text ignores DisplayFormat";
  f->setDisplayFormat(QStringLiteral("0.00"));
  EXPECT_EQ(f->displayText(), QString("2") + kvFormatSettings().decimalSeparator + "50");
  EXPECT_EQ(ds.fieldByName("b")->displayText(), QStringLiteral("True"));
  // The text for true comes first, then the one for false. The same pair is used for input below,
  // where "nie" matches "Nie" regardless of case.
  static_cast<KvBooleanField*>(ds.fieldByName("b"))->setDisplayValues(QStringLiteral("Tak;Nie"));
  EXPECT_EQ(ds.fieldByName("b")->displayText(), QStringLiteral("Tak"));
  // The slash in the format is a placeholder for the settings' date separator, so the expected
  // text cannot contain a fixed slash.
  ds.fieldByName("d")->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
  EXPECT_EQ(ds.fieldByName("d")->displayText(), QString("2024") + kvFormatSettings().dateSeparator + "02" + kvFormatSettings().dateSeparator + "29");
  EXPECT_EQ(ds.fieldByName("t")->asQDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0)));
  EXPECT_EQ(ds.fieldByName("c")->asCurrency(), KvDecimal::currency(123456));
  EXPECT_TRUE(ds.fieldByName("c")->currency());
  EXPECT_EQ(i->alignment(), taRightJustify);

  ds.edit();
  ds.fieldByName("b")->setText(QStringLiteral("nie"));
  EXPECT_FALSE(ds.fieldByName("b")->asBoolean());
  EXPECT_THROW(i->setText(QStringLiteral("12x")), EKvConvertError);
  i->setText(QStringLiteral("  42 "));
  EXPECT_EQ(i->asInteger(), 42);
  i->OnGetText = [](KvField* fld, QString& text, bool display) { text = (display ? "#" : "e") + QString::number(fld->asInteger()); };
  // The handler replaces the built-in parsing and must store the value itself. For "x5" it drops
  // the first character, reads 5 and stores 10; a post that ran it again would not leave 10.
  i->OnSetText = [](KvField* fld, const QString& text) { fld->setValue(text.mid(1).toInt() * 2); };
  EXPECT_EQ(i->displayText(), QStringLiteral("#42"));
  EXPECT_EQ(i->text(), QStringLiteral("e42"));
  i->setText(QStringLiteral("x5"));
  EXPECT_EQ(i->asInteger(), 10);
  ds.post();
  EXPECT_EQ(i->asInteger(), 10);
}

TEST(KvField, CalculatedAndLookupFields) {
  // Declared ahead of ds so that it is destroyed after it, as the lookup field is handed a raw
  // pointer to this dataset.
  auto towns = std::make_unique<KvMemDataSet>();
  towns->addFieldDef("tid", ftInteger);
  towns->addFieldDef("town", ftWideString, 20);
  towns->open();
  towns->appendRecord({1, "Kraków"});
  towns->appendRecord({2, "Gdańsk"});

  KvMemDataSet ds;
  for (auto [name, type] : {std::pair{"id", ftInteger}, std::pair{"tid", ftInteger}, std::pair{"amount", ftFMTBcd}}) {
    KvField* f = KvField::create(type);
    f->setFieldName(QString::fromLatin1(name));
    f->setDataSet(&ds);
  }
  KvField* doubled = KvField::create(ftFMTBcd);
  doubled->setFieldName("doubled");
  doubled->setFieldKind(fkCalculated);
  doubled->setDataSet(&ds);
  KvField* town = KvField::create(ftWideString);
  town->setFieldName("town");
  town->setFieldKind(fkLookup);
  town->setSize(20);
  // The key field belongs to ds and the lookup key field to towns; the two merely share the name
  // tid.
  town->setKeyFields("tid");
  town->setLookupDataSet(towns.get());
  town->setLookupKeyFields("tid");
  town->setLookupResultField("town");
  town->setLookupCache(true);
  town->setDataSet(&ds);
  int calcCalls = 0;
  ds.OnCalcFields = [&](KvDataSet* d) {
    ++calcCalls;
    // A record may have no amount yet when this runs, for example one just being appended, so null
    // is skipped. Otherwise the field gets the amount at two places: 1.5 becomes 1.50.
    if (!d->fieldByName("amount")->isNull())
      d->fieldByName("doubled")->setValue(QVariant::fromValue(KvDecimal::parse(d->fieldByName("amount")->asBCD().toString()).rounded(2)));
  };
  ds.open();
  EXPECT_EQ(ds.fieldCount(), 5);
  // Three values fill id, tid and amount; the calculated and the lookup field get theirs from the
  // calculation.
  ds.appendRecord({1, 2, bcd("1.5")});
  EXPECT_EQ(town->asString(), QStringLiteral("Gdańsk"));
  EXPECT_EQ(doubled->asBCD().toString(), QStringLiteral("1.50"));
  EXPECT_GT(calcCalls, 0);
  ds.edit();
  ds.fieldByName("tid")->setValue(1);
  EXPECT_EQ(town->asString(), QStringLiteral("Kraków")) << "calculated again on a change while editing";
  // No town has the key 9, so the lookup turns null instead of keeping the town found before.
  ds.fieldByName("tid")->setValue(9);
  EXPECT_TRUE(town->isNull());
  EXPECT_THROW(town->setValue("x"), EKvDatabaseError);
  ds.cancel();
  EXPECT_EQ(town->asString(), QStringLiteral("Gdańsk"));
  ds.close();
  EXPECT_EQ(ds.fieldCount(), 5) << "fields made before open stay";
}

TEST(KvField, OldAndNewValuesAndBlobSize) {
  KvMemDataSet ds;
  ds.addFieldDef("id", ftInteger);
  ds.addFieldDef("memo", ftWideMemo);
  ds.addFieldDef("data", ftBlob);
  ds.open();
  // The length is passed because the data begins with a zero byte, at which a plain C string would
  // end.
  ds.appendRecord({1, QStringLiteral("zażółć"), QByteArray("\x00\x01\x02", 3)});
  KvField* memo = ds.fieldByName("memo");
  EXPECT_TRUE(kvIsNull(memo->oldValue())) << "an inserted row has no old values";
  // Committing makes the inserted row an unmodified one, and its current values become the old
  // values that later edits are compared with.
  ds.commitUpdates();
  EXPECT_EQ(memo->oldValue(), QVariant(QStringLiteral("zażółć")));
  // The size counts UTF-8 bytes, not characters: two ASCII letters and four letters of two bytes
  // each make 10.
  EXPECT_EQ(memo->blobSize(), 10);
  EXPECT_EQ(ds.fieldByName("data")->blobSize(), 3);
  EXPECT_EQ(ds.fieldByName("data")->displayText(), QStringLiteral("(BLOB)"));
  ds.edit();
  memo->setNewValue(QStringLiteral("nowy"));
  EXPECT_EQ(memo->newValue(), QVariant(QStringLiteral("nowy")));
  EXPECT_EQ(memo->oldValue(), QVariant(QStringLiteral("zażółć")));
  ds.post();
  ds.edit();
  memo->setValue(QStringLiteral("trzeci"));
  ds.post();
  EXPECT_EQ(memo->oldValue(), QVariant(QStringLiteral("zażółć"))) << "old values stay those read, over several posts";
  EXPECT_EQ(ds.updateStatus(), usModified);
}
