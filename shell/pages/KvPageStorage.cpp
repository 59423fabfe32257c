// The page's own storage: its row in the pages table and XML files.
#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/persistence/KvBlob.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvTransactionGuard.h"
#include "shell/pages/TKvUICustomPage.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

namespace {

const QString kFileFilter = QStringLiteral("(*.xml)|*.XML");

// The two texts differ in schema and in the produkcja column. :P6 stands only in the first, which
// is why SaveToRDBMS binds it for the Vdq flavour alone. RETURNING hands back the key of the new
// row.
QString insertSql(const KvPersistenceContext& c) {
  return c.Choose(
      QStringLiteral("INSERT INTO kavrin.kavrin_strony(strona_opis, strona, sesja_id, aktywny, produkcja, nazwa, klasa, "
                     "kavrin_klient_id) VALUES (:P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9) RETURNING strona_id"),
      QStringLiteral("INSERT INTO _kavrin.kavrin_strony(strona_opis, strona, sesja_id, aktywny, nazwa, klasa, "
                     "kavrin_klient_id) VALUES (:P2, :P3, :P4, :P5, :P7, :P8, :P9) RETURNING strona_id"));
}

// The row has to match both the id and the client. If it does not, no row changes, and SaveToRDBMS
// reports that as an error.
QString updateSql(const KvPersistenceContext& c) {
  return c.Choose(
      QStringLiteral("UPDATE kavrin.kavrin_strony SET strona_opis = :P2, strona = :P3, sesja_id = :P4, aktywny = :P5, "
                     "produkcja = :P6, nazwa = :P7, klasa = :P8 WHERE strona_id = :P1 AND kavrin_klient_id = :P9"),
      QStringLiteral("UPDATE _kavrin.kavrin_strony SET strona_opis = :P2, strona = :P3, sesja_id = :P4, aktywny = :P5, "
                     "nazwa = :P7, klasa = :P8 WHERE strona_id = :P1 AND kavrin_klient_id = :P9"));
}

}  // namespace

// An ID of -1 marks a page that has no row yet and leads to an insert; with another ID the
// existing row is updated.
bool TKvUICustomPage::SaveToRDBMS() {
  const auto& ctx = KvPersistenceContext::Current();
  const bool insert = ID() == -1;
  KvCommand cmd(&ctx.Connection(), insert ? insertSql(ctx) : updateSql(ctx));
  cmd.setExecMode(amCancelDialog);
  cmd.paramByName(QStringLiteral("P2")).setAsString(Caption());
  // The page itself becomes the strona value, which TKvUIApp::GetPageFromDatabaseByName later
  // reads back into a fresh object.
  ObjectToParam(cmd.paramByName(QStringLiteral("P3")), this, true, kpmBlob);
  cmd.paramByName(QStringLiteral("P4")).setAsInteger(ctx.sessionId);
  cmd.paramByName(QStringLiteral("P5")).setAsBoolean(Active());
  if (ctx.flavour == KvSqlFlavour::Vdq) cmd.paramByName(QStringLiteral("P6")).setAsBoolean(Production());
  cmd.paramByName(QStringLiteral("P7")).setAsString(Name());
  // Loading creates the page from this class name through KvClassRegistry, so the class has to be
  // registered there.
  cmd.paramByName(QStringLiteral("P8")).setAsString(QString::fromLatin1(metaObject()->className()));
  cmd.paramByName(QStringLiteral("P9")).setAsInteger(ctx.clientId);
  if (!insert) cmd.paramByName(QStringLiteral("P1")).setAsInteger(ID());

  // One transaction: a save cancelled after the server ran it leaves nothing.
  KvTransactionGuard tx(ctx.Connection());
  int id = ID();
  if (insert) {
    const KvResult r = cmd.open();
    if (r.rowCount() != 1) RaiseKvErrorMsg(QStringLiteral("Serwer nie zwrócił identyfikatora zapisanego wiersza"));
    id = r.value(0, QStringLiteral("STRONA_ID")).toInt();
  } else if (cmd.execute() != 1) {
    RaiseKvError(QStringLiteral("Nie zapisano strony [%s]: w tabeli kavrin_strony nie ma wiersza %d klienta %d"),
                 {Name(), ID(), ctx.clientId});
  }
  tx.commit();
  // The page takes its id and loses its modified mark only after the commit. Had the id been set
  // earlier, a failed insert would turn the next save into an update of a row that does not exist.
  SetID(id);
  SetModified(false);
  return true;
}

void TKvUICustomPage::SaveToFile() {
  const QString path = KvUiService::instance().saveFileName({}, kFileFilter, Name() + QStringLiteral(".xml"));
  if (path.isEmpty()) return;
  // "abc" becomes "abc.xml", while "abc.XML" stays as it is.
  QString file = path;
  if (!file.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) file += QStringLiteral(".xml");
  TKvXMLStreamer streamer(nullptr, KvFileIgnore());
  const QByteArray xml = streamer.ToXml(this);
  // Written aside and renamed, so a failed save leaves the old file whole.
  // Unbuffered: a write that fails (a full disk) is seen here, before the
  // rename, and not only in the flush of commit.
  QSaveFile out(file);
  // The tests run from left to right, so commit replaces the old file only after the open and a
  // complete write; a short write counts as a failure.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(xml) != xml.size() || !out.commit())
    RaiseKvError(QStringLiteral("Nie można zapisać pliku [%s]"), {file});
}

void TKvUICustomPage::LoadFromFile() {
  // The destructor marks the page on the way out, also when reading throws. It is declared before
  // the loading scope and so runs after that scope has ended.
  struct ModifiedAtEnd {
    TKvUICustomPage* page;
    ~ModifiedAtEnd() { page->SetModified(true); }
  } modifiedAtEnd{this};
  KvSchemaLoading loading;
  const QString path = KvUiService::instance().openFileName({}, kFileFilter);
  if (path.isEmpty()) return;
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) RaiseKvError(QStringLiteral("Nie można otworzyć pliku [%s]"), {path});
  TKvXMLStreamer streamer(nullptr, KvFileIgnore());
  streamer.FromXml(this, in.readAll());
}
