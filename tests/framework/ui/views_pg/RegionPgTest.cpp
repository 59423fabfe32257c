// The identification region on the test server: the title of the current
// record, the favourites and flag glyphs the user sees, marks kept per user
// and business object (two objects on one oid, two users), two clicks that
// restore the table, an oid past 2^31 - 1, and what composing refuses.

#include "KvFixturePageForm.h"
#include "KvPgTableFixture.h"
#include "KvSessionTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/session/TUser.h"
#include "framework/ui/views/region/TKvIdentificationRegionView.h"
#include "framework/ui/views/region/TKvUIIdentificationRegionView.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSet.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace {

// Marks are stored per business object under its GUID; two values let a test tell the rows of two
// objects apart even when their record oids are equal.
const char* const kGuidA = "{6F1E2B40-0000-4000-8000-0000000000A1}";
const char* const kGuidB = "{6F1E2B40-0000-4000-8000-0000000000B2}";

// Sets up six records, the data set Kontrahenci over them and two users. Regions made by region()
// share one form, and marks() checks the mark tables directly, so a test can compare what the
// region shows with what is stored.
class RegionPg : public KvPgViewTest {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    // The ids are 1 to 5 and 3000000000. As the data set is ordered by id, the large one is always
    // the last record. It lies above the signed 32-bit limit of 2147483647 but below 2^32, so it
    // still fits an oid.
    pg.start(QStringLiteral("REGION_ADMIN"), QStringLiteral("kontrahenci"),
             QStringLiteral("id bigint PRIMARY KEY, nazwa text NOT NULL"),
             {QStringLiteral("INSERT INTO %1 SELECT g, 'Firma ' || g FROM generate_series(1, 5) g"),
              QStringLiteral("INSERT INTO %1 VALUES (3000000000, 'Firma duża')")});
    def = defineObject(QStringLiteral("Kontrahenci"), QStringLiteral("Kontrahent"), QString::fromLatin1(kGuidA), true);
    session = std::make_unique<KvSessionFixture>(QStringLiteral("kavrin_test"));
    user1 = session->addUser(KvSessionFixture::uniqueName(QStringLiteral("R1")), QStringLiteral("x"));
    user2 = session->addUser(KvSessionFixture::uniqueName(QStringLiteral("R2")), QStringLiteral("x"));
    // Marks are read and written for the current user, so this must be set before a region is
    // composed.
    CurrentUser()->SetUzytkownikID(user1);
    form = std::make_unique<KvFixturePageForm>();
    form->reuseProviders = true;
  }
  // The views go before the form whose layout they were composed into.
  void TearDown() override {
    views.clear();
    form.reset();
    // The session is null when SetUp ended before creating it.
    if (session) {
      // The mark tables are not part of this fixture's own table, so both users' rows are removed
      // by hand. This has to come before the session is reset, because the deletes run on its
      // admin connection.
      for (const char* t : {"ulubione", "flagi"})
        session->admin().execSQL(QStringLiteral("DELETE FROM kavrin.%1 WHERE pracownik_id IN (%2, %3)")
                                     .arg(QLatin1String(t))
                                     .arg(user1)
                                     .arg(user2));
      session.reset();
    }
    // The current user is shared state; without this the next test would start as user1.
    CurrentUser()->SetUzytkownikID(0);
    pg.finish();
  }
  // Defines a further data set over the same table, so that two business objects can show the same
  // records. The oid is the id cast to oid, read as an unsigned 32-bit field; without it the data
  // set serves the refusal tests.
  TKvDataSet* defineObject(const QString& name, const QString& bo, const QString& guid, bool withOid) {
    TKvDataSet* d = pg.define(name,
                              withOid ? QStringLiteral("SELECT id, nazwa, id::oid AS oid FROM %1 ORDER BY id")
                                      : QStringLiteral("SELECT id, nazwa FROM %1 ORDER BY id"),
                              withOid ? QList<KvPgTableFixture::Column>{{"id", KvDef::ftLargeint},
                                                                       {"nazwa", KvDef::ftWideString},
                                                                       {"oid", KvDef::ftLongWord}}
                                      : QList<KvPgTableFixture::Column>{{"id", KvDef::ftLargeint},
                                                                       {"nazwa", KvDef::ftWideString}});
    d->BusinessObjectOptions()->SetBusinessObjectName(bo);
    // This template supplies the <boid> part of a region title: for record 1 it yields "Firma 1".
    d->BusinessObjectOptions()->SetBusinessObjectIdentifier(QStringLiteral("<nazwa>"));
    d->BusinessObjectOptions()->SetGUID(guid);
    return d;
  }
  // Composes and shows a region. With the default title, <bo> becomes the object name, <boid> the
  // filled identifier and <id> the field value, so record 1 reads "Kontrahent Firma 1 (nr 1)".
  TKvUIIdentificationRegionView* region(const QString& dataset, bool favorites = true, bool flag = true,
                                        const QString& title = QStringLiteral("<bo> <boid> (nr <id>)")) {
    auto* v = new TKvUIIdentificationRegionView();
    v->SetName(QStringLiteral("Region") + dataset);
    v->SetDataset(dataset);
    v->SetTitle(title);
    v->SetShowFavorites(favorites);
    v->SetShowFlag(flag);
    // Ownership is taken before Compose, so the region is freed even if composing throws.
    views.emplace_back(v);
    v->Compose(form->layout->root());
    form->show();
    // Lets pending layout and paint events run before a test reads positions, texts or pixels.
    QApplication::processEvents();
    return v;
  }
  // Counts the rows of one user for one business object over all oids, so 0 means unmarked and 1
  // means a single marked record.
  int marks(const char* table, const char* guid, int user) {
    return session->admin()
        .execSQLScalar(QStringLiteral("SELECT count(*) FROM kavrin.%1 WHERE bo = '%2'::uuid AND pracownik_id = %3")
                           .arg(QLatin1String(table), QLatin1String(guid))
                           .arg(user))
        .toInt();
  }
  // Pixels of the button's glyph that are drawn in colour (not grey).
  static int colouredPixels(QToolButton* b) {
    // Grabs the button as it is painted, so the test judges the visible glyph and not a state
    // flag.
    const QImage img = b->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        // Neighbouring channels must differ by more than 24, which lets slight tints pass as grey:
        // (200, 180, 170) has differences of 20 and 10 and is not counted, (255, 200, 0) is.
        if (std::abs(c.red() - c.green()) > 24 || std::abs(c.green() - c.blue()) > 24) ++n;
      }
    return n;
  }

  // Members are destroyed in reverse order, which gives views, form, session: the same order as in
  // TearDown.
  std::unique_ptr<KvSessionFixture> session;
  int user1 = 0, user2 = 0;
  std::unique_ptr<KvFixturePageForm> form;
  std::vector<std::unique_ptr<TKvUIIdentificationRegionView>> views;
};

TEST_F(RegionPg, TheTitleNamesTheCurrentRecordAsPlainText) {
  TKvUIIdentificationRegionView* v = region(QStringLiteral("Kontrahenci"));
  EXPECT_EQ(v->TitleLabel()->text(), QStringLiteral("Kontrahent Firma 1 (nr 1)"));
  // Plain text keeps characters such as < in a record's name from being taken for markup.
  EXPECT_EQ(v->TitleLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(v->TitleLabel()->font().bold());
  TKvCustomProvider* p = v->CurrentProvider();
  // The data set is moved directly, without a call to the region, so the title has to follow the
  // scroll by itself.
  p->DataSet()->next();
  QApplication::processEvents();
  EXPECT_EQ(v->TitleLabel()->text(), QStringLiteral("Kontrahent Firma 2 (nr 2)"));
  EXPECT_EQ(v->TitleString(), QStringLiteral("Kontrahent Firma 2 (nr 2)"));
  // The buttons stand right of the title: flag first, then favourites.
  EXPECT_LT(v->FlagButton()->mapTo(form.get(), QPoint()).x(), v->FavoritesButton()->mapTo(form.get(), QPoint()).x());
  EXPECT_EQ(v->FlagButton()->toolTip(), QStringLiteral("Dodaj / usuń z obiektów oflagowanych"));
  EXPECT_EQ(v->FavoritesButton()->toolTip(), QStringLiteral("Dodaj / usuń z obiektów ulubionych"));
  // A button without focus policy leaves the keyboard focus where it was when clicked.
  EXPECT_EQ(v->FavoritesButton()->focusPolicy(), Qt::NoFocus);
}

// Each click toggles: the first inserts a row, the second deletes it. After each one the table,
// the shown state and the painted pixels have to agree.
TEST_F(RegionPg, TwoClicksRestoreTheTableAndTheGlyphFollows) {
  TKvUIIdentificationRegionView* v = region(QStringLiteral("Kontrahenci"));
  EXPECT_FALSE(v->FavoriteShown());
  EXPECT_EQ(colouredPixels(v->FavoritesButton()), 0);
  v->FavoritesButton()->click();
  EXPECT_EQ(marks("ulubione", kGuidA, user1), 1);
  EXPECT_TRUE(v->FavoriteShown());
  // Only a lower bound is set, since the exact number of coloured pixels depends on how the glyph
  // is rendered.
  EXPECT_GT(colouredPixels(v->FavoritesButton()), 20);
  EXPECT_FALSE(v->FlagShown());  // the flag is a mark of its own
  v->FavoritesButton()->click();
  EXPECT_EQ(marks("ulubione", kGuidA, user1), 0);
  EXPECT_FALSE(v->FavoriteShown());
  EXPECT_EQ(colouredPixels(v->FavoritesButton()), 0);
  // The flag the same way, in its own table.
  v->FlagButton()->click();
  EXPECT_EQ(marks("flagi", kGuidA, user1), 1);
  EXPECT_EQ(marks("ulubione", kGuidA, user1), 0);
  EXPECT_TRUE(v->FlagShown());
  EXPECT_GT(colouredPixels(v->FlagButton()), 20);
  v->FlagButton()->click();
  EXPECT_EQ(marks("flagi", kGuidA, user1), 0);
}

TEST_F(RegionPg, MarksBelongToOneUserAndOneBusinessObject) {
  defineObject(QStringLiteral("Dostawcy"), QStringLiteral("Dostawca"), QString::fromLatin1(kGuidB), true);
  TKvUIIdentificationRegionView* a = region(QStringLiteral("Kontrahenci"));
  TKvUIIdentificationRegionView* b = region(QStringLiteral("Dostawcy"));
  // Both show the record with oid 1.
  a->FavoritesButton()->click();
  // Refreshed first, so that the grey state below comes from a new look at the marks and not from
  // the glyph drawn when b was composed.
  b->UpdateFavoriteGlyph();
  EXPECT_TRUE(a->FavoriteShown());
  EXPECT_FALSE(b->FavoriteShown());
  // The other object's click adds its own row and deletes nothing.
  b->FavoritesButton()->click();
  EXPECT_EQ(marks("ulubione", kGuidA, user1), 1);
  EXPECT_EQ(marks("ulubione", kGuidB, user1), 1);
  // Removes only b's row: the delete has to match the business object as well as the user and the
  // oid.
  b->FavoritesButton()->click();
  EXPECT_EQ(marks("ulubione", kGuidA, user1), 1);
  EXPECT_EQ(marks("ulubione", kGuidB, user1), 0);
  // Another user sees no mark and marks for himself.
  CurrentUser()->SetUzytkownikID(user2);
  // The glyph was last drawn for user1 and is refreshed for the new user.
  a->UpdateFavoriteGlyph();
  EXPECT_FALSE(a->FavoriteShown());
  // For user2 the record is unmarked, so this click has to insert. Had it followed user1's mark,
  // it would have deleted that row instead.
  a->FavoritesButton()->click();
  EXPECT_EQ(marks("ulubione", kGuidA, user2), 1);
  EXPECT_EQ(marks("ulubione", kGuidA, user1), 1);
}

TEST_F(RegionPg, AMarkedRecordIsGreyWhileEditedOrInserted) {
  TKvUIIdentificationRegionView* v = region(QStringLiteral("Kontrahenci"));
  v->FavoritesButton()->click();
  ASSERT_TRUE(v->FavoriteShown());
  TKvCustomProvider* p = v->CurrentProvider();
  p->Edit();
  // Only the display changes here. The stored mark is untouched, which is why the colour returns
  // after Cancel without another click.
  v->UpdateFavoriteGlyph();
  EXPECT_FALSE(v->FavoriteShown());
  EXPECT_EQ(colouredPixels(v->FavoritesButton()), 0);
  p->Cancel();
  v->UpdateFavoriteGlyph();
  EXPECT_TRUE(v->FavoriteShown());
  p->Insert();
  v->UpdateFavoriteGlyph();
  EXPECT_FALSE(v->FavoriteShown());
  // A record being inserted has no values for the title template yet, so the title is a fixed
  // prefix with the object name.
  EXPECT_EQ(v->BuildTitleText(), QStringLiteral("Nowy obiekt: Kontrahent"));
  p->Cancel();
}

TEST_F(RegionPg, AnOidPastTheSignedRangeIsMarkedAsItIs) {
  TKvUIIdentificationRegionView* v = region(QStringLiteral("Kontrahenci"));
  v->CurrentProvider()->DataSet()->last();
  QApplication::processEvents();
  // Stops the test if the region is on another record, since the click below would then mark the
  // wrong oid.
  ASSERT_EQ(v->TitleLabel()->text(), QStringLiteral("Kontrahent Firma duża (nr 3000000000)"));
  v->FavoritesButton()->click();
  // Read as bigint to see the stored number itself. Passed through a signed 32-bit integer,
  // 3000000000 would have become -1294967296. The user has just this one mark, so the query needs
  // no filter on the object.
  EXPECT_EQ(session->admin()
                .execSQLScalar(QStringLiteral("SELECT recoid::bigint FROM kavrin.ulubione WHERE pracownik_id = %1").arg(user1))
                .toLongLong(),
            3000000000LL);
  EXPECT_TRUE(v->FavoriteShown());
}

TEST_F(RegionPg, ComposingRefusesWhatTheRegionCannotShow) {
  defineObject(QStringLiteral("BezOid"), QStringLiteral("Kontrahent"), QString::fromLatin1(kGuidB), false);
  // Without any button no oid is needed; the glyph-less region shows its title.
  TKvUIIdentificationRegionView* plain = region(QStringLiteral("BezOid"), false, false);
  EXPECT_EQ(plain->TitleLabel()->text(), QStringLiteral("Kontrahent Firma 1 (nr 1)"));
  // Composes a throwaway region and returns the message of the exception, or an empty string if
  // composing succeeds, so a missing refusal fails the comparison. setUp runs after the defaults
  // and can therefore replace the data set.
  const auto refusal = [&](const std::function<void(TKvUIIdentificationRegionView&)>& setUp, QObject* owner) {
    auto v = std::make_unique<TKvUIIdentificationRegionView>();
    v->SetName(QStringLiteral("Zly"));
    v->SetDataset(QStringLiteral("BezOid"));
    setUp(*v);
    try {
      v->Compose(owner);
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return QString();
  };
  // The same data set composed above without buttons; asking for the flag is what makes the oid
  // column necessary.
  EXPECT_EQ(refusal([](TKvUIIdentificationRegionView& v) { v.SetShowFlag(true); }, form->layout->root()),
            QStringLiteral("Zdefiniuj kolumnę OID w obiekcie biznesowym (źródle danych) [BezOid]"));
  EXPECT_EQ(refusal([](TKvUIIdentificationRegionView& v) { v.SetDataset(QString()); }, form->layout->root()),
            QStringLiteral("Niezdefiniowana właściwość Dataset [Zly]"));
  // A plain QObject is no layout group, so the region has nowhere to put its controls.
  QObject notAGroup;
  EXPECT_EQ(refusal([](TKvUIIdentificationRegionView&) {}, &notAGroup),
            QStringLiteral("Nie można stworzyć obiektu TKvUIIdentificationRegionView [Zly]"));
  // The order of the next two checks matters: the identifier stays empty while the name is cleared
  // too, so the last message also shows that the name is checked before the identifier.
  def->BusinessObjectOptions()->SetBusinessObjectIdentifier(QString());
  EXPECT_EQ(refusal([](TKvUIIdentificationRegionView& v) { v.SetDataset(QStringLiteral("Kontrahenci")); },
                    form->layout->root()),
            QStringLiteral("Zdefiniuj właściwość BusinessObjectIdentifier dla obiektu biznesowego (źródła danych) [Kontrahenci]"));
  def->BusinessObjectOptions()->SetBusinessObjectName(QString());
  EXPECT_EQ(refusal([](TKvUIIdentificationRegionView& v) { v.SetDataset(QStringLiteral("Kontrahenci")); },
                    form->layout->root()),
            QStringLiteral("Zdefiniuj właściwość BusinessObjectName dla obiektu biznesowego (źródła danych) [Kontrahenci]"));
}

TEST_F(RegionPg, AnEmptyDataSetShowsGreyGlyphs) {
  // Emptied before the region is made, so its data set opens without a single record.
  admin->execSQL(QStringLiteral("DELETE FROM public.%1").arg(table));
  TKvUIIdentificationRegionView* v = region(QStringLiteral("Kontrahenci"));
  EXPECT_FALSE(v->FavoriteShown());
  EXPECT_FALSE(v->FlagShown());
  EXPECT_EQ(colouredPixels(v->FlagButton()), 0);
  // The fields yield empty texts while the fixed parts of the template stay, hence the two spaces
  // and "(nr )".
  EXPECT_EQ(v->TitleLabel()->text(), QStringLiteral("Kontrahent  (nr )"));
}


TEST_F(RegionPg, AMarkAddedTwiceStaysOneRowWithoutError) {
  // A second window (or a double click) adds what the first one just added.
  TKvUIIdentificationRegionView* v = region(QStringLiteral("Kontrahenci"));
  KvConnection* c = v->CurrentProvider()->Connection();
  ASSERT_NE(c, nullptr);
  // Both rounds insert the same user, object and oid. The second has to pass silently and leave
  // the count at one.
  for (int i = 0; i < 2; ++i)
    EXPECT_NO_THROW(c->execSQL(KvRecordMarks::InsertSql(KvRecordMarks::Kind::Favorite),
                               {KvRecordMarks::OidValue(1), user1, QString::fromLatin1(kGuidA)}));
  EXPECT_EQ(marks("ulubione", kGuidA, user1), 1);
  // The rows were inserted past the region, which learns of them only through this refresh.
  v->UpdateFavoriteGlyph();
  EXPECT_TRUE(v->FavoriteShown());
}

}  // namespace
