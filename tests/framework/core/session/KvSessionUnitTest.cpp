// Rules without the server: the digest, the password cipher (with the
// RFC 8439 test vector), flavours, switches and alert texts.

#include "framework/core/routines/KvCrypt.h"
#include "framework/core/session/KvLoginSwitches.h"
#include "framework/core/session/KvSqlFlavour.h"
#include "framework/core/session/TKvCustomEvent.h"
#include "platform/base/KvError.h"

#include <gtest/gtest.h>

namespace {

// The last text has letters outside ASCII, so it also fixes how characters become bytes before
// hashing. Another encoding would pass the ASCII cases and fail only there.
TEST(KvCrypt, MD5HexFollowsThePublishedDigest) {
  EXPECT_EQ(MD5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_EQ(MD5Hex(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_EQ(MD5Hex(QStringLiteral("The quick brown fox jumps over the lazy dog")),
            QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"));
  EXPECT_EQ(MD5Hex(QStringLiteral("Zażółć gęślą jaźń")), QStringLiteral("25af8716284fc8efbab13dbb3b517085"));
}

// The text has 114 bytes, more than one 64-byte block, so the test also covers the step of the
// block counter from 1 to 2.
TEST(KvCrypt, ChaCha20MatchesRfc8439) {
  QByteArray key;
  for (int i = 0; i < 32; ++i) key.append(static_cast<char>(i));
  const QByteArray nonce = QByteArray::fromHex("000000000000004a00000000");
  const QByteArray plain =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would "
      "be it.";
  const QByteArray expected = QByteArray::fromHex(
      "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0bf91b65c5524733ab8f593dabcd62b3571639d624e65152ab"
      "8f530c359f0861d807ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab77937365af90bbf74a35be6b40b8eedf2785e42"
      "874d");
  // Hex text makes a mismatch readable in the test output.
  EXPECT_EQ(kvChaCha20(key, nonce, 1, plain).toHex(), expected.toHex());
  // The cipher XORs data with a key stream, so the same call with the same key, nonce and counter
  // turns the result back into the text.
  EXPECT_EQ(kvChaCha20(key, nonce, 1, expected), plain);
  // A key of 31 bytes must be refused, not padded to 32.
  EXPECT_THROW(kvChaCha20(key.left(31), nonce, 1, plain), EKvError);
}

// The samples cover an empty text, a single character, letters outside ASCII and a text longer
// than one cipher block: 70 characters take 140 bytes.
TEST(KvCrypt, PasswordRoundTripWithAFreshNonceEachTime) {
  const QString key = QStringLiteral("Ab3De6Gh9K");
  const QString texts[] = {QString(), QStringLiteral("a"), QStringLiteral("Hasło ze spacją i ąę"),
                           QString(70, QLatin1Char('x'))};
  for (const QString& t : texts) {
    const QString value = EncryptHexString(t, key);
    EXPECT_TRUE(value.startsWith(QStringLiteral("KV2:"))) << value.toStdString();
    EXPECT_TRUE(kvIsCurrentPasswordFormat(value));
    // Four characters of prefix, then two hex digits a byte: 40 fixed bytes and two for each
    // character. An empty text gives 84 characters and "a" gives 88.
    EXPECT_EQ(value.size(), 4 + 2 * (24 + 2 * t.size() + 16));
    EXPECT_EQ(DecryptHexString(value, key), t);
    // Lower-casing changes the prefix as well as the digits, so both must be read without regard
    // to case.
    EXPECT_EQ(DecryptHexString(value.toLower(), key), t);
    // Each value has its own nonce: equal texts never share a key stream.
    EXPECT_NE(EncryptHexString(t, key), value);
  }
  const QString value = EncryptHexString(QStringLiteral("tajne"), key);
  // Another key, a changed digit or a cut value is refused, not read as garbage.
  EXPECT_THROW(DecryptHexString(value, QStringLiteral("Ab3De6Gh9L")), EKvError);
  QString changed = value;
  // Index 10 lies behind the four-character prefix, among the hex digits. The choice between 0 and
  // 1 makes sure that the digit really changes, whatever the random nonce produced.
  changed[10] = changed[10] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
  EXPECT_THROW(DecryptHexString(changed, key), EKvError);
  // Cutting to 30 characters leaves 26 digits, or 13 bytes, fewer than the 40 that even an empty
  // text needs.
  EXPECT_THROW(DecryptHexString(value.left(30), key), EKvError);
  EXPECT_THROW(DecryptHexString(QStringLiteral("KV2:zz00"), key), EKvError);
  // An empty key is refused in both directions, so a missing key cannot pass unnoticed.
  EXPECT_THROW(DecryptHexString(value, QString()), EKvError);
  EXPECT_THROW(EncryptHexString(QStringLiteral("x"), QString()), EKvError);
}

TEST(KvCrypt, ValuesOfTheEarlierFormatStillRead) {
  // Made by the earlier format (ChaCha20, fixed nonce, four digits a character);
  // the digits come from an independent implementation.
  const QString key = QStringLiteral("Ab3De6Gh9K");
  struct Case {
    const char* hex;
    QString text;
  };
  // Five characters take 20 digits. Both texts have "a" in second place and both values have ABB3
  // there, which is the effect of the fixed nonce.
  const Case cases[] = {{"6F3BABB3C0A20371A4A0", QStringLiteral("tajne")},
                        {"533BABB3D9A22F70AEA0FBF1FD704C1DACEEF0EF17F57E8E5F13CD90A9D856241F19C149E82C9F40",
                         QStringLiteral("Hasło ze spacją i ąę")},
                        {"", QString()}};
  for (const Case& c : cases) {
    const QString hex = QString::fromLatin1(c.hex);
    // These values have no prefix, and that is how they are told from the current format.
    // DecryptHexString reads both formats through the same call.
    EXPECT_FALSE(kvIsCurrentPasswordFormat(hex));
    EXPECT_EQ(DecryptHexString(hex, key), c.text);
    EXPECT_EQ(DecryptHexString(hex.toLower(), key), c.text);
    EXPECT_EQ(DecryptHexString(hex + QStringLiteral("AB"), key), c.text);  // an incomplete group is not used
  }
  // Unlike the current format, this one cannot detect a wrong key: the call returns other text and
  // does not throw. Callers cannot take a successful return as proof of the key.
  EXPECT_NE(DecryptHexString(QStringLiteral("6F3BABB3C0A20371A4A0"), QStringLiteral("Ab3De6Gh9L")), QStringLiteral("tajne"));
  // Digits that are not hex and an empty key still throw in this format.
  EXPECT_THROW(DecryptHexString(QStringLiteral("zz00"), key), EKvError);
  EXPECT_THROW(DecryptHexString(QStringLiteral("6F3BABB3C0A20371A4A0"), QString()), EKvError);
}

// Vdq needs the whole name, in any case, so "vdq2" is not accepted, while "Kavrin_Demo" shows that
// a longer name can still be Kavrin. The fallback turns None into Kavrin and leaves a recognised
// flavour alone.
TEST(KvSqlFlavour, ChosenByTheDatabaseName) {
  EXPECT_EQ(kvSqlFlavourOf(QStringLiteral("VDQ")), KvSqlFlavour::Vdq);
  EXPECT_EQ(kvSqlFlavourOf(QStringLiteral("vdq")), KvSqlFlavour::Vdq);
  EXPECT_EQ(kvSqlFlavourOf(QStringLiteral("vdq2")), KvSqlFlavour::None);
  EXPECT_EQ(kvSqlFlavourOf(QStringLiteral("Kavrin_Demo")), KvSqlFlavour::Kavrin);
  EXPECT_EQ(kvSqlFlavourOf(QStringLiteral("kavrin")), KvSqlFlavour::Kavrin);
  EXPECT_EQ(kvSqlFlavourOf(QStringLiteral("postgres")), KvSqlFlavour::None);
  EXPECT_EQ(kvSqlFlavourWithFallback(QStringLiteral("postgres")), KvSqlFlavour::Kavrin);
  EXPECT_EQ(kvSqlFlavourWithFallback(QStringLiteral("Vdq")), KvSqlFlavour::Vdq);
}

TEST(KvLoginSwitches, ValuesFollowTheExactSwitch) {
  const QString prog = QStringLiteral("kavrin");
  // The first element is the program name, as in a normal argument list. passwordGiven separates a
  // password that was not given from one that was given but is empty.
  auto s = kvParseLoginSwitches({prog, QStringLiteral("-login"), QStringLiteral("JAN")});
  EXPECT_EQ(s.login, QStringLiteral("JAN"));
  EXPECT_FALSE(s.passwordGiven);
  EXPECT_TRUE(s.password.isEmpty());

  // Both "-" and "/" introduce a switch. "x y" stays one value because the list is already split
  // into arguments.
  s = kvParseLoginSwitches({prog, QStringLiteral("/login"), QStringLiteral("jan"), QStringLiteral("-password"),
                            QStringLiteral("x y"), QStringLiteral("/NoSpellCheck"), QStringLiteral("-TERMINAL")});
  EXPECT_EQ(s.login, QStringLiteral("jan"));
  EXPECT_TRUE(s.passwordGiven);
  EXPECT_EQ(s.password, QStringLiteral("x y"));
  EXPECT_TRUE(s.noSpellCheck);
  EXPECT_TRUE(s.terminal);

  // Another case is the switch, but gives no value.
  s = kvParseLoginSwitches({prog, QStringLiteral("-LOGIN"), QStringLiteral("JAN")});
  EXPECT_TRUE(s.login.isEmpty());
  // "/page" switches on without a value; "-page" gives one.
  EXPECT_TRUE(kvParseLoginSwitches({prog, QStringLiteral("/page"), QStringLiteral("X")}).page.isEmpty());
  EXPECT_EQ(kvParseLoginSwitches({prog, QStringLiteral("-page"), QStringLiteral("X")}).page, QStringLiteral("X"));
  // A switch as the last parameter has no value.
  EXPECT_TRUE(kvParseLoginSwitches({prog, QStringLiteral("-login")}).login.isEmpty());
  EXPECT_FALSE(kvParseLoginSwitches({prog, QStringLiteral("login")}).noSpellCheck);
}

// The fields are split at colons: object name, pid, a third field not checked here, session id,
// kind letter, key field and key value. U stands for an update.
TEST(TKvCustomEvent, ParsesSevenFields) {
  const TKvCustomEvent e(QStringLiteral("tab:12:x:34:U:id:7"));
  EXPECT_TRUE(e.Valid());
  EXPECT_EQ(e.ObjectName(), QStringLiteral("tab"));
  EXPECT_EQ(e.PID(), 12);
  EXPECT_EQ(e.SessionID(), 34);
  EXPECT_EQ(e.Kind(), ekUpdate);
  EXPECT_EQ(e.KeyFields(), QStringLiteral("id"));
  EXPECT_EQ(e.Keys().toString(), QStringLiteral("7"));
  // Each bad text breaks one rule: an unknown kind letter, six fields where seven are needed, and
  // a pid that is not a number. They are reported through Valid(), not by an exception.
  EXPECT_FALSE(TKvCustomEvent(QStringLiteral("tab:12:x:34:X:id:7")).Valid());
  EXPECT_FALSE(TKvCustomEvent(QStringLiteral("tab:12:x:34:U:id")).Valid());
  EXPECT_FALSE(TKvCustomEvent(QStringLiteral("tab:a:x:34:U:id:7")).Valid());
}

}  // namespace
