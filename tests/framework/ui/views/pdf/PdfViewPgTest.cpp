// The PDF view on a page over the test server: each record shows its own
// document, a null field shows none, bytes that are no PDF are named and
// kept, and posting leaves the stored bytes as they were.

#include "KvFixturePageForm.h"
#include "KvPgTableFixture.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/views/KvDocumentFieldLink.h"
#include "framework/ui/views/pdf/TKvPDFViewer.h"
#include "framework/ui/views/pdf/TKvUIPDFView.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

// A PDF of `pages` pages, each with a box of the colour.
QByteArray makePdf(int pages, const QColor& colour) {
  // The writer opens with its first page already begun, so newPage() is called from the second
  // round on: two pages need one call. At 72 dots per inch one painter unit is one point, which
  // lets the 500 by 700 box cover most of a page and dominate the viewport later.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);
  QPainter painter(&writer);
  for (int i = 0; i < pages; ++i) {
    if (i) writer.newPage();
    painter.fillRect(QRect(20, 20, 500, 700), colour);
  }
  // Ending the painter completes the PDF in the buffer; bytes taken before this would lack the
  // closing part of the document.
  painter.end();
  return buffer.data();
}

// Lower-case hex, the same form in which PostgreSQL's md5() returns its result, so the two can be
// compared as strings.
QString md5(const QByteArray& b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex()); }

// Composes the view as soon as it is built, so the names must be set before Compose(). The view is
// declared after the form and is therefore destroyed before it.
struct KvPdfPage {
  KvPdfPage() {
    view.SetName(QStringLiteral("pdfKarta"));
    view.SetDataset(QStringLiteral("Produkty"));
    view.SetField(QStringLiteral("karta"));
    view.Compose(form.layout->root());
    form.show();
    QApplication::processEvents();
  }
  TKvPDFViewer* viewer() const { return view.Viewer(); }
  KvDataSet* ds() const { return view.CurrentProvider()->DataSet(); }
  // Share of the viewport's sampled pixels close to the colour.
  double share(const QColor& c) const {
    // Lets pending paint and render events run before the grab, which is why the tests can call
    // this repeatedly while they wait for a page to appear.
    QApplication::processEvents();
    const QImage img = viewer()->viewport()->grab().toImage();
    int hit = 0, all = 0;
    // Every fourth pixel in both directions is enough: a 400 by 400 viewport gives 100 * 100 =
    // 10000 samples. The inner loop counts each sample in its step expression, whether it matches
    // or not.
    for (int y = 0; y < img.height(); y += 4)
      for (int x = 0; x < img.width(); x += 4, ++all) {
        const QColor p = img.pixelColor(x, y);
        // Each channel may differ by up to 29, so a red of 200 accepts 171 to 229. That leaves
        // room for smoothing and colour rounding while red and green stay distinct.
        if (qAbs(p.red() - c.red()) < 30 && qAbs(p.green() - c.green()) < 30 && qAbs(p.blue() - c.blue()) < 30) ++hit;
      }
    // An image without pixels counts as no match instead of dividing by zero.
    return all ? double(hit) / all : 0;
  }
  KvFixturePageForm form;
  TKvUIPDFView view;
};

}  // namespace

class PdfViewPg : public KvPgViewTest {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    pg.start(QStringLiteral("PDF_ADMIN"), QStringLiteral("pdf"), QStringLiteral("id integer PRIMARY KEY, nazwa text, karta bytea, ilosc integer"), {});
    red = makePdf(2, QColor(200, 20, 20));
    green = makePdf(3, QColor(20, 160, 20));
    // The rows are inserted here and not by start() because the documents are bound as byte
    // parameters. Each record is one case: two red pages, null, three green pages, and RTF text in
    // place of a PDF. The table name is filled in by arg().
    admin->execSQL(QStringLiteral("INSERT INTO public.%1 VALUES (1, 'czerwony', :a, 1), (2, 'pusty', NULL, 2), "
                                  "(3, 'zielony', :b, 3), (4, 'zepsuty', :c, 4)").arg(table),
                   {red, green, QByteArray("{\\rtf1 to nie jest PDF}")});
    def = pg.define(QStringLiteral("Produkty"), QStringLiteral("SELECT * FROM %1 ORDER BY id"),
                    {{"id", KvDef::ftInteger, "", false, "", KvDef::pfInKey | KvDef::pfInWhere | KvDef::pfInUpdate},
                     {"nazwa", KvDef::ftWideString, "", false, "", KvDef::pfInUpdate},
                     {"karta", KvDef::ftBlob, "", false, "", KvDef::pfInUpdate},
                     {"ilosc", KvDef::ftInteger, "", false, "", KvDef::pfInUpdate}});
  }
  void TearDown() override {
    page.reset();
    pg.finish();
  }
  // The reference stays valid until the next open() or TearDown(), since the fixture owns the
  // page.
  KvPdfPage& open() {
    page = std::make_unique<KvPdfPage>();
    return *page;
  }
  QByteArray red, green;
  std::unique_ptr<KvPdfPage> page;
};

TEST_F(PdfViewPg, EachRecordShowsItsOwnDocumentAndANullFieldNone) {
  KvPdfPage& p = open();
  ASSERT_NE(p.viewer(), nullptr) << ui.scripted().texts().join('\n').toStdString();
  EXPECT_EQ(p.viewer()->pageCount(), 2);
  // The page count is there at once, but the picture may be drawn later, so the colour is polled
  // for up to five seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.share(QColor(200, 20, 20)) > 0.3; }, 5000));

  p.ds()->next();  // null
  EXPECT_EQ(p.viewer()->pageCount(), 0);
  // Guards against a stale picture: the count could drop to 0 while the red page of the previous
  // record stayed on screen.
  EXPECT_LT(p.share(QColor(200, 20, 20)), 0.01);
  EXPECT_TRUE(p.viewer()->message().isEmpty());

  p.ds()->next();
  EXPECT_EQ(p.viewer()->pageCount(), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.share(QColor(20, 160, 20)) > 0.3; }, 5000));
  EXPECT_EQ(p.viewer()->bytes(), green);
  // Browsing put no record into edit.
  EXPECT_EQ(p.ds()->state(), dsBrowse);
}

TEST_F(PdfViewPg, BytesThatAreNoPdfAreNamedAndKept) {
  KvPdfPage& p = open();
  // The fourth record, whose bytes begin like RTF.
  p.ds()->last();
  EXPECT_EQ(p.viewer()->pageCount(), 0);
  EXPECT_EQ(p.viewer()->message(), QStringLiteral("Pole karta nie zawiera dokumentu PDF"));
  EXPECT_TRUE(ui.scripted().texts().isEmpty());
  // Posting another change of that record leaves its bytes alone.
  p.ds()->edit();
  p.ds()->findField(QStringLiteral("ilosc"))->setAsInteger(40);
  // Post() ends the edit in the dataset and ApplyUpdates() sends it to the server. The queries
  // below read the server's table, so both must come first.
  p.view.CurrentProvider()->Post();
  p.view.CurrentProvider()->ApplyUpdates();
  // convert_from turns the bytea into text, which works here because the stored bytes are plain
  // ASCII.
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT convert_from(karta, 'UTF8') FROM %1 WHERE id = 4")).toString(),
            QStringLiteral("{\\rtf1 to nie jest PDF}"));
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT ilosc FROM %1 WHERE id = 4")).toInt(), 40);
  // The next record shows its document again, without the message.
  p.ds()->first();
  EXPECT_EQ(p.viewer()->pageCount(), 2);
  EXPECT_TRUE(p.viewer()->message().isEmpty());
}

TEST_F(PdfViewPg, PostingKeepsEveryRecordsOwnBytes) {
  KvPdfPage& p = open();
  // Through the null record to the green one, then back, changing another
  // field of each and posting: no document travels to another record.
  for (int id : {1, 2, 3}) {
    // Record numbers start at 1 and the query orders by id, so for these rows the record number
    // equals the id.
    p.ds()->setRecNo(id);
    p.ds()->edit();
    p.ds()->findField(QStringLiteral("ilosc"))->setAsInteger(id * 10);
    p.view.CurrentProvider()->Post();
  }
  // One call sends all three posted changes together, so a document carried over from one record
  // to the next would show up in the checks below.
  p.view.CurrentProvider()->ApplyUpdates();
  // The hash is computed on the server over the stored bytes, so the check does not depend on how
  // the client reads a blob.
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT md5(karta) FROM %1 WHERE id = 1")).toString(), md5(red));
  EXPECT_TRUE(pg.scalar(QStringLiteral("SELECT karta FROM %1 WHERE id = 2")).isNull());
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT md5(karta) FROM %1 WHERE id = 3")).toString(), md5(green));
  // The first three records become 10, 20 and 30, and the fourth keeps its 4: 64 in all.
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT sum(ilosc) FROM %1")).toInt(), 10 + 20 + 30 + 4);
}

TEST_F(PdfViewPg, AFieldThatIsNoBlobShowsNothing) {
  def->Fields();  // the same definition, another field
  page = std::make_unique<KvPdfPage>();
  page->view.SetField(QStringLiteral("nazwa"));
  // The page was built on karta and has the red document loaded, so this also checks that
  // switching to a text field clears it. Unlike bytes that are no PDF, a field of the wrong kind
  // gives no message.
  page->viewer()->SetField(QStringLiteral("nazwa"));
  EXPECT_EQ(page->viewer()->pageCount(), 0);
  EXPECT_TRUE(page->viewer()->message().isEmpty());
  EXPECT_EQ(page->viewer()->DataLink()->BlobField(), nullptr);
}
