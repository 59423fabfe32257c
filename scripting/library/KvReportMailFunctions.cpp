/*
 * Script calls for reports and mail are turned into calls on the report and mail interfaces, or on
 * the desktop's mail composer. Each handler reads its arguments by position, unpacks script lists
 * into plain Qt lists and passes everything on in one call. Report content travels as bytes: it is
 * read from the script's stream, and designing writes the result back to the same stream. A
 * missing report or mail interface ends the call with the "unsupported function" error.
 */
#include "scripting/library/KvReportMailFunctions.h"

#include "framework/core/KvExceptions.h"
#include "platform/base/KvUiService.h"
#include "platform/os/KvMailComposer.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptLists.h"
#include "platform/script/KvScriptStreams.h"
#include "scripting/IKvScriptMail.h"
#include "scripting/IKvScriptReports.h"
#include "scripting/library/KvLibraryArgs.h"

#include <QtCore/QRegularExpression>

using namespace KvLibrary;

namespace {

// Accepts three kinds of script list and gives their objects in list order. A null list counts as
// empty, entries without an object are skipped, and another kind of object raises an error naming
// its class. Positions in the result can therefore differ from those in the script's list.
QList<QObject*> objectsOf(QObject* list) {
  QList<QObject*> out;
  if (!list) return out;
  if (auto* l = qobject_cast<KvScriptList*>(list)) {
    for (const KvScriptValue& v : l->items())
      if (QObject* o = KvSv::toObject(v)) out << o;
    return out;
  }
  if (auto* s = qobject_cast<KvScriptStringList*>(list)) {
    for (int i = 0; i < s->count(); ++i)
      if (QObject* o = s->object(i)) out << o;
    return out;
  }
  if (auto* l = qobject_cast<KvScriptObjectList*>(list)) {
    for (int i = 0; i < l->count(); ++i)
      if (QObject* o = l->at(i)) out << o;
    return out;
  }
  // RaiseKvError has to throw: there is no value to return after it, here or at the end of
  // textsOf.
  RaiseKvError(QStringLiteral("Obiekt [%s] nie jest listą"), {QString::fromLatin1(list->metaObject()->className())});
}

// Stricter than objectsOf, as attachments need texts: a null list means no attachments, and a list
// of another kind raises an error.
QStringList textsOf(QObject* list) {
  if (!list) return {};
  if (auto* s = qobject_cast<KvScriptStringList*>(list)) return s->toStringList();
  RaiseKvError(QStringLiteral("Obiekt [%s] nie jest listą tekstów"),
               {QString::fromLatin1(list->metaObject()->className())});
}

// The function name goes into the error text, so the script's author sees which call had no report
// layer behind it.
IKvScriptReports& reports(const char* function) {
  IKvScriptReports* r = IKvScriptReports::instance();
  if (!r) unsupported(QLatin1String(function));
  return *r;
}

}  // namespace

namespace KvReportMailFunctions {

QString mailText(const QString& text) {
  QString s = text;
  // Scripts can write a line break as a backslash and an n inside a plain string: the four
  // characters a\nb become a, CR, LF, b. Real line breaks already in the text are not touched.
  return s.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
}

void install(KvScriptEngine& e) {
  const QString none;
  addFunction(e, QStringLiteral("procedure DesignReport(AStream : TStream; AfrxDataSetsList : TObjectList)"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                // The report layer is looked up first, so without one the error comes before the
                // stream is read.
                IKvScriptReports& r = reports("DesignReport");
                QObject* stream = a.object(0);
                const QByteArray before = KvScriptStreams::read(stream);
                const QByteArray after = r.design(before, objectsOf(a.object(1)));
                // Reached only if design() returns; an exception from it leaves the script's
                // stream without a write.
                KvScriptStreams::write(stream, after);
                return {};
              });
  addFunction(e, QStringLiteral("procedure PreviewReport(AStream : TStream; AfrxDataSetsList : TObjectList)"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                IKvScriptReports& r = reports("PreviewReport");
                r.preview(KvScriptStreams::read(a.object(0)), objectsOf(a.object(1)));
                return {};
              });
  addFunction(e,
              QStringLiteral("function SendMail(Server: String; Port: Integer; UserField, PasswordField, FromField, "
                             "ToField, CcField, BccField, SubjectField, CompanyField, TextField: String; FileNames: "
                             "TStringList): String"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                // Checked before any argument is read, so a program without a mail layer reports
                // the function as unsupported even for a bad attachment list.
                IKvScriptMail* mail = IKvScriptMail::instance();
                if (!mail) unsupported(QStringLiteral("SendMail"));
                // The indexes below follow the order of parameters in the declaration above; a new
                // parameter in the middle shifts all the later ones.
                KvMailMessage m;
                m.server = text(a, 0);
                m.port = int(integer(a, 1));
                m.user = text(a, 2);
                m.password = text(a, 3);
                m.from = text(a, 4);
                m.to = text(a, 5);
                m.cc = text(a, 6);
                m.bcc = text(a, 7);
                m.subject = text(a, 8);
                m.company = text(a, 9);
                m.body = mailText(text(a, 10));
                m.attachments = textsOf(a.object(11));
                // The text returned by the mail layer becomes the script's result as it is.
                return mail->send(m);
              });
  addFunction(e,
              QStringLiteral("function SendMail2(ToField, CcField, BccField, SubjectField, TextField: String; "
                             "FileNames: TStringList; ConfirmReading: boolean): String"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                KvComposedMail m;
                // Addresses split at "," and ";", trimmed, empty ones dropped (a
                // blank or empty recipient is no address for the mail program).
                auto split = [](const QString& s) {
                  // "a@x; ,b@x" splits into three parts; the middle one is blank after trimming,
                  // so two addresses remain.
                  QStringList out;
                  for (const QString& part : s.split(QRegularExpression(QStringLiteral("[,;]"))))
                    if (!part.trimmed().isEmpty()) out << part.trimmed();
                  return out;
                };
                m.to = split(text(a, 0));
                m.cc = split(text(a, 1));
                m.bcc = split(text(a, 2));
                m.subject = text(a, 3);
                m.body = mailText(text(a, 4));
                m.attachments = textsOf(a.object(5));
                // Failure to start the mail program is told to the user in a message; the script
                // gets an empty text in both cases.
                if (!kvComposeMail(m)) KvUiService::instance().showError(QStringLiteral("Nie można uruchomić programu pocztowego"));
                return QString();
              });
}

}  // namespace KvReportMailFunctions
