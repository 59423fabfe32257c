/*
 * Checks a registry-like tree of keys and typed values that is kept in an INI file. The fixture
 * gives a test its own file in a temporary folder; key() opens or creates a key, and reread()
 * writes the tree out and loads a copy. Many tests then run the same checks on the live tree and
 * on the reread one, so a difference between memory and file shows up. The last test works on the
 * per-user tree, which is process-wide and has to be put back at the end.
 */
#include "platform/os/KvSettings.h"

#include "platform/base/KvError.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include "KvQtPrint.h"

#include <cmath>
#include <limits>

namespace {

class KvSettingsTest : public ::testing::Test {
 protected:
  // The order of these members matters: the file name needs the folder, and the tree needs the
  // file name. Destruction runs backwards, so the tree is gone before its folder is removed.
  QTemporaryDir dir;
  QString file = dir.filePath("Kavrin.ini");
  std::unique_ptr<KvSettings> tree = std::make_unique<KvSettings>(file);

  KvSettingsKey key(const QString& path) {
    // Passing true creates the key when it does not exist. Failure throws because the ASSERT
    // macros only work in functions that return void, and an exception fails the test just as
    // well.
    auto k = tree->openKey(path, true);
    if (!k) throw std::runtime_error("key not opened");
    return *k;
  }

  // The tree as a fresh run sees it: written out, then read from a copy of the
  // file (QSettings shares parsed files by name within a process).
  std::unique_ptr<KvSettings> reread() {
    EXPECT_TRUE(tree->sync());
    // The counter gives a new name per copy, as QFile::copy refuses to overwrite an existing file.
    const QString copy = dir.filePath(QStringLiteral("copy%1.ini").arg(++copies));
    EXPECT_TRUE(QFile::copy(file, copy));
    return std::make_unique<KvSettings>(copy);
  }
  int copies = 0;
};

TEST_F(KvSettingsTest, PathsAndValueNamesCompareWithoutCaseKeepingTheFirstSpelling) {
  key("Forms\\MyForm").writeInteger("Height", 460);
  key("FORMS\\myform").writeInteger("HEIGHT", 500);  // same key, same value
  key("forms\\Other").writeInteger("Width", 1);

  auto reopened = reread();

  // Run on the live tree first and then on the one loaded from the file.
  for (auto* t : {tree.get(), reopened.get()}) {
    auto k = t->openKey("forms/MYFORM", false);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->path(), "Forms\\MyForm");
    // The second write went to the same value, so 500 replaced 460 while the name kept its first
    // spelling, "Height".
    EXPECT_EQ(k->readInteger("height"), 500);
    EXPECT_EQ(k->valueNames(), QStringList{"Height"});
    EXPECT_EQ(t->rootKey().keyNames(), QStringList{"Forms"});
    EXPECT_EQ(t->openKey("Forms", false)->keyNames(), (QStringList{"MyForm", "Other"}));
  }
}

TEST_F(KvSettingsTest, KeyPathsAcceptBothSeparatorsAndSkipEmptyNames) {
  key("Grids\\{A}").writeString("x", "1");
  // Empty names between separators are dropped, so "/grids//{a}/" is split into grids and {a} and
  // finds the same key as "Grids\{A}".
  for (const char* path : {"Grids\\{A}", "Grids/{A}", "\\Grids\\{A}\\", "/grids//{a}/", "GRIDS\\/{A}"}) {
    auto k = tree->openKey(path, false);
    ASSERT_TRUE(k) << path;
    EXPECT_EQ(k->readString("X"), "1");
  }
  EXPECT_FALSE(tree->openKey("Grids\\{B}", false));
  // The failed open above, without the create flag, must not have left the key behind.
  EXPECT_FALSE(tree->keyExists("Grids\\{B}"));
  EXPECT_TRUE(tree->keyExists("grids"));
}

TEST_F(KvSettingsTest, NamesMayHoldSeparatorsAndPercentSigns) {
  // These names clash with INI syntax or with any escaping of it. "a/b" and "%2F" in particular
  // must remain two names, so the list below has to come back with all eleven entries.
  const QStringList names = {"a/b", "a\\b", "100%", "%", "%%", "%2F", "", " spaced ", "zażółć", "a=b;c", "[General]"};
  auto k = key("Odd");
  for (const QString& n : names) k.writeString(n, "v:" + n);
  // A key name holding '/' is reachable through the list of names.
  auto slashKey = tree->openKey(QStringList{"Reports", "A/B"}, true);
  ASSERT_TRUE(slashKey);
  // The list form takes each element as one whole name, while the string form would split "A/B"
  // into two keys.
  slashKey->writeInteger("n", 7);
  const QStringList keyNames = {"..", ".", " lead", "trail ", "%41", "Zażółć"};
  for (const QString& n : keyNames) ASSERT_TRUE(tree->openKey(QStringList{"Names", n}, true));

  auto reopened = reread();

  for (auto* t : {tree.get(), reopened.get()}) {
    auto odd = t->openKey("odd", false);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->valueNames().size(), names.size());
    for (const QString& n : names) EXPECT_EQ(odd->readString(n), "v:" + n) << n.toStdString();
    EXPECT_EQ(t->openKey("Reports", false)->keyNames(), QStringList{"A/B"});
    EXPECT_EQ(t->openKey(QStringList{"reports", "a/b"}, false)->readInteger("N"), 7);
    // "A/B" is a single name, so there must be no key A under Reports.
    EXPECT_FALSE(t->keyExists("Reports\\A"));
    EXPECT_EQ(t->openKey("Names", false)->keyNames(), (QStringList{" lead", "%41", ".", "..", "trail ", "Zażółć"}));
  }
  // A handle deletes a subkey of a key whose name holds '/'.
  EXPECT_TRUE(tree->openKey(QStringList{"Reports", "A/B"}, false)->openKey("C", true));
  EXPECT_TRUE(tree->openKey(QStringList{"Reports", "A/B"}, false)->deleteKey("c"));
  EXPECT_FALSE(tree->openKey(QStringList{"Reports", "A/B"}, false)->hasSubKeys());
  // Likewise a delete must not take "A" for a part of "A/B".
  EXPECT_FALSE(tree->openKey("Reports", false)->deleteKey("A"));
}

TEST_F(KvSettingsTest, TypedValuesRoundTripWithinARunAndThroughTheFile) {
  auto k = key("Types");
  // The length is given because the data begins with a zero byte, which would end it as a C
  // string.
  const QByteArray bytes("\0\x01\xff[]\\\n", 7);
  k.writeString("s", "zażółć, \"gęślą\" @jaźń");
  // QSettings uses this very form for byte arrays in INI files, so a string that merely looks like
  // one must come back as a string.
  k.writeString("at", "@ByteArray(x)");
  k.writeString("empty", "");
  k.writeInteger("int", -123456);
  k.writeInteger("max", std::numeric_limits<int>::max());
  k.writeInteger("min", std::numeric_limits<int>::min());
  k.writeBool("yes", true);
  k.writeBool("no", false);
  k.writeDouble("pi", 3.141592653589793);
  k.writeDouble("tiny", 1e-300);
  k.writeBinary("bin", bytes);
  k.writeBinary("nobin", QByteArray());
  // An empty list, a list of one empty string and a list of two empty strings are three different
  // values and must not be merged in the file.
  const QList<QStringList> lists = {{}, {""}, {"a"}, {"a", "b c"}, {"x,y", "\"q\""}, {"", ""}};
  for (int i = 0; i < lists.size(); ++i) k.writeStringList(QString("list%1").arg(i), lists[i]);

  auto reopened = reread();

  for (auto* t : {tree.get(), reopened.get()}) {
    auto r = *t->openKey("types", false);
    EXPECT_EQ(r.readString("s"), "zażółć, \"gęślą\" @jaźń");
    EXPECT_EQ(r.readString("at"), "@ByteArray(x)");
    EXPECT_EQ(r.readString("empty"), "");
    EXPECT_EQ(r.readInteger("int"), -123456);
    EXPECT_EQ(r.readInteger("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(r.readInteger("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(r.readBool("yes"), true);
    // This also proves that a value was found, because an empty optional does not compare equal to
    // false.
    EXPECT_EQ(r.readBool("no"), false);
    EXPECT_EQ(r.readInteger("yes"), 1);  // a Boolean is a registry number
    EXPECT_EQ(r.readDouble("pi"), 3.141592653589793);
    EXPECT_EQ(r.readDouble("tiny"), 1e-300);
    EXPECT_EQ(r.readBinary("bin"), bytes);
    EXPECT_EQ(r.readBinary("nobin"), QByteArray());
    for (int i = 0; i < lists.size(); ++i)
      EXPECT_EQ(r.readStringList(QString("list%1").arg(i)), lists[i]) << i;
  }
}

TEST_F(KvSettingsTest, ReadersAnswerNothingForMissingOrUnreadableValues) {
  auto k = key("Types");
  k.writeString("text", "abc");
  k.writeString("num", " 42 ");
  k.writeString("flag", "True");
  k.writeBinary("bin", "xyz");
  // The readers answer with an optional, so EXPECT_FALSE here means that there is no value, not
  // that the value is false or zero.
  EXPECT_FALSE(k.readString("missing"));
  EXPECT_FALSE(k.readInteger("missing"));
  EXPECT_FALSE(k.readStringList("missing"));
  EXPECT_FALSE(k.readInteger("text"));
  EXPECT_FALSE(k.readBool("text"));
  EXPECT_FALSE(k.readDouble("text"));
  EXPECT_FALSE(k.readBinary("text"));
  EXPECT_FALSE(k.readString("bin"));
  // Blanks around a number are tolerated, and the same text read as a Boolean is true because 42
  // is not zero.
  EXPECT_EQ(k.readInteger("num"), 42);
  EXPECT_EQ(k.readBool("num"), true);
  EXPECT_EQ(k.readBool("flag"), true);
  // A single string reads as a list of one element.
  EXPECT_EQ(k.readStringList("text"), QStringList{"abc"});
}

TEST_F(KvSettingsTest, WriteValueKeepsTheKindOfTheVariant) {
  auto k = key("V");
  k.writeValue("b", true);
  // 2 to the power of 40 does not fit in 32 bits, so it is read back below as the text
  // 1099511627776.
  k.writeValue("i", qint64(1) << 40);
  k.writeValue("d", 0.25);
  k.writeValue("l", QStringList{"a", "b"});
  k.writeValue("y", QByteArray("\0", 1));
  k.writeValue("s", QString("t"));
  auto reopened = reread();
  auto r = *reopened->openKey("V", false);
  EXPECT_EQ(r.readInteger("b"), 1);
  EXPECT_EQ(r.readString("i"), "1099511627776");
  EXPECT_EQ(r.readDouble("d"), 0.25);
  EXPECT_EQ(r.readStringList("l"), (QStringList{"a", "b"}));
  EXPECT_EQ(r.readBinary("y"), QByteArray("\0", 1));
  EXPECT_EQ(r.readString("s"), "t");
}

TEST_F(KvSettingsTest, EmptyKeysSurvive) {
  // The favourites: one empty subkey per item.
  auto fav = key("Favorities");
  // QSettings knows a group only by the entries in it, so a key without values lasts only if the
  // tree leaves some mark in the file. That mark must not appear among the value names, which is
  // checked after rereading.
  ASSERT_TRUE(fav.openKey("dxNavBarItem12", true));
  ASSERT_TRUE(fav.openKey("dxNavBarItem3", true));
  ASSERT_TRUE(tree->openKey("Deep\\Er\\Est", true));
  // A key whose last value and last subkey went stays too.
  auto opts = key("Options");
  opts.writeBool("StatusBarVisible", true);
  EXPECT_TRUE(opts.deleteValue("statusbarvisible"));
  // The second delete answers false because nothing was left to remove.
  EXPECT_FALSE(opts.deleteValue("statusbarvisible"));
  // Only the last name of the path goes. Its parent Deep\Er is now empty, and it must survive as
  // well.
  EXPECT_TRUE(tree->deleteKey("Deep\\Er\\Est"));

  auto again = reread();
  EXPECT_EQ(again->openKey("Favorities", false)->keyNames(), (QStringList{"dxNavBarItem12", "dxNavBarItem3"}));
  EXPECT_TRUE(again->openKey("favorities\\DXNAVBARITEM3", false)->valueNames().isEmpty());
  auto options = again->openKey("Options", false);
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->valueNames().isEmpty());
  EXPECT_TRUE(again->keyExists("Deep\\Er"));
  EXPECT_FALSE(again->keyExists("Deep\\Er\\Est"));
  EXPECT_FALSE(again->openKey("Deep\\Er", false)->hasSubKeys());
}

TEST_F(KvSettingsTest, DeletingAKeyRemovesItsWholeSubtree) {
  // The subtree has values on two levels and two branches, and Forms\Keep is the sibling that the
  // delete must not touch.
  key("Forms\\Page\\{G}\\Layout").writeString("a", "1");
  key("Forms\\Page\\{G}").writeInteger("LayoutVersion", 2);
  key("Forms\\Page\\Filters\\Q1").writeString("sql", "x");
  key("Forms\\Keep").writeInteger("Top", 3);

  EXPECT_TRUE(tree->deleteKey("forms\\PAGE"));
  EXPECT_FALSE(tree->deleteKey("forms\\PAGE"));
  EXPECT_FALSE(tree->deleteKey(""));  // the root stays
  auto reopened = reread();
  for (auto* t : {tree.get(), reopened.get()}) {
    EXPECT_FALSE(t->keyExists("Forms\\Page"));
    EXPECT_FALSE(t->keyExists("Forms\\Page\\{G}\\Layout"));
    EXPECT_EQ(t->openKey("Forms", false)->keyNames(), QStringList{"Keep"});
    EXPECT_EQ(t->openKey("Forms\\Keep", false)->readInteger("Top"), 3);
  }
  // Created again, the key starts empty and takes the new spelling.
  auto fresh = key("FORMS\\page");
  EXPECT_TRUE(fresh.valueNames().isEmpty());
  EXPECT_FALSE(fresh.hasSubKeys());
  // Forms outlived the delete and keeps its old spelling; only the last name was created anew, so
  // the path mixes both.
  EXPECT_EQ(fresh.path(), "Forms\\page");
}

TEST_F(KvSettingsTest, AValueAndASubkeyOfTheSameNameAreIndependent) {
  auto x = key("X");
  x.writeString("A", "value");
  x.openKey("A", true)->writeString("inner", "1");
  x.writeString("B", "value");
  x.openKey("B", true)->writeString("inner", "2");

  // The deletes are crossed: A loses its subkey and B loses its value, and in both cases the other
  // half must remain.
  EXPECT_TRUE(x.deleteKey("a"));
  EXPECT_TRUE(x.deleteValue("b"));
  auto reopened = reread();
  for (auto* t : {tree.get(), reopened.get()}) {
    auto k = *t->openKey("X", false);
    EXPECT_EQ(k.readString("A"), "value");
    EXPECT_FALSE(k.keyExists("A"));
    EXPECT_FALSE(k.valueExists("B"));
    EXPECT_EQ(k.openKey("B", false)->readString("inner"), "2");
  }
}

TEST_F(KvSettingsTest, AHandleOfADeletedKeyFindsNothingAndWritesNothing) {
  auto k = key("Grids\\{V}");
  k.writeInteger("n", 1);
  ASSERT_TRUE(tree->deleteKey("Grids"));
  // A handle finds its key by name at each use, so it reports nothing while the key is gone.
  EXPECT_FALSE(k.exists());
  EXPECT_FALSE(k.readInteger("n"));
  EXPECT_FALSE(k.writeInteger("n", 2));
  // Even with the create flag a handle cannot bring back its own deleted key by way of a subkey.
  EXPECT_FALSE(k.openKey("sub", true));
  EXPECT_FALSE(tree->keyExists("Grids"));
  // Recreated under the same name, the old handle sees the new key.
  key("Grids\\{V}").writeInteger("n", 3);
  EXPECT_EQ(k.readInteger("n"), 3);
}

TEST_F(KvSettingsTest, KeysAndValuesAreListedInRegistryOrder) {
  auto k = key("L");
  for (const char* n : {"beta", "Alpha", "gamma", "ALPHA2", "Delta"}) {
    k.writeInteger(n, 1);
    k.openKey(QString::fromUtf8(n), true);
  }
  // Case is ignored when sorting. By plain character codes ALPHA2 would come before Alpha, and
  // beta after Delta.
  const QStringList sorted = {"Alpha", "ALPHA2", "beta", "Delta", "gamma"};
  EXPECT_EQ(k.valueNames(), sorted);
  EXPECT_EQ(k.keyNames(), sorted);
}

TEST_F(KvSettingsTest, TheFileIsPlainIniBelowSoftwareKavrin) {
  key("Options").writeBool("AutoLogin", true);
  tree->sync();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_TRUE(text.contains("[Software]")) << text.constData();
  // The backslashes are how QSettings writes nested groups in an INI file, and the Boolean is
  // stored as 1.
  EXPECT_TRUE(text.contains("Kavrin\\Options\\AutoLogin=1")) << text.constData();
}

TEST_F(KvSettingsTest, AHandWrittenFileReadsLeniently) {
  const QString hand = dir.filePath("hand.ini");
  QFile f(hand);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Software]\n"
          "Kavrin\\Options\\ScrollBarMode=2\n"
          "Kavrin\\Options\\NoButtonIcons=true\n"
          "Kavrin\\Options\\Skin=\"Office, 2019\"\n"
          "Kavrin\\options\\Shadowed=1\n");
  f.close();
  // Opened directly on the written file. The quotes keep "Office, 2019" one string, as QSettings
  // reads an unquoted comma as a list separator.
  KvSettings t(hand);
  auto k = t.openKey("OPTIONS", false);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->readInteger("scrollbarmode"), 2);
  EXPECT_EQ(k->readBool("NoButtonIcons"), true);
  EXPECT_EQ(k->readString("skin"), "Office, 2019");
  // A second spelling of a key name in the file cannot be reached.
  EXPECT_FALSE(k->valueExists("Shadowed"));
  // The second spelling, "options", must not be listed as another key.
  EXPECT_EQ(t.rootKey().keyNames(), QStringList{"Options"});
}

TEST(KvSettingsRoot, ARootWithoutNamesIsRefused) {
  QTemporaryDir dir;
  // The root consists of separators only, so no name is left once empty names are dropped.
  EXPECT_THROW(KvSettings(dir.filePath("x.ini"), "\\/"), EKvError);
}

TEST(KvSettingsUser, TheUserTreeLivesInTheConfigFolderAndCanBeReplaced) {
  QTemporaryDir config;
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  // Takes out the current user tree and keeps it for the end. The next call of user() then builds
  // one from the folder set just above, so the variable has to be set first.
  auto previous = KvSettings::installUser(nullptr);

  EXPECT_EQ(KvSettings::defaultFileName(), config.filePath("Kavrin/Kavrin.ini"));
  EXPECT_EQ(KvSettings::user().fileName(), config.filePath("Kavrin/Kavrin.ini"));
  EXPECT_EQ(KvSettings::user().root(), "Software/Kavrin");
  KvSettings::user().openKey("Options", true)->writeBool("AutoLogin", false);
  EXPECT_TRUE(KvSettings::user().sync());
  EXPECT_TRUE(QFile::exists(config.filePath("Kavrin/Kavrin.ini")));
  EXPECT_EQ(QFileInfo(config.filePath("Kavrin")).permissions() & 0x0077, 0);  // nothing for group and others

  // A test installs its own tree, under a root of its own.
  QTemporaryDir other;
  // Replaces the user tree made above, so the Options key written there must not be visible here.
  KvSettings::installUser(std::make_unique<KvSettings>(other.filePath("t.ini"), "Test\\Root"));
  EXPECT_EQ(KvSettings::user().root(), "Test/Root");
  EXPECT_FALSE(KvSettings::user().keyExists("Options"));

  KvSettings::installUser(std::move(previous));
  // qgetenv gives a null array for an unset variable, so a variable that was not set is removed
  // again instead of being left empty.
  if (saved.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
