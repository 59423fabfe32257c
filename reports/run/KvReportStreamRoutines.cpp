/*
 * Lets scripts design and preview a template held as bytes, with no report definition behind it.
 * Both routines load the template and check the script's objects with dataSetsOf; design then
 * returns the edited template as new bytes, and preview builds a run by hand and shows its pages
 * modally. The install function adds the accessors that move bytes in and out of script streams,
 * then installs the routines themselves.
 */
#include "reports/run/KvReportStreamRoutines.h"

#include "framework/core/KvExceptions.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "platform/script/KvScriptStreams.h"
#include "reports/run/KvReportRun.h"
#include "reports/run/TKvReportPreviewForm.h"
#include "reports/run/TKvfrxReport.h"
#include "reports/run/TfrxDBDataset.h"
#include "reports/template/KvReportTemplateBytes.h"

namespace {

// Keeps the order of the objects. A single object of another class raises with its class name, so
// no partial list is used.
QList<TfrxDBDataset*> dataSetsOf(const QList<QObject*>& objects) {
  QList<TfrxDBDataset*> out;
  for (QObject* o : objects) {
    auto* d = qobject_cast<TfrxDBDataset*>(o);
    if (!d)
      throw EKvException(QStringLiteral("Obiekt [%1] nie jest zbiorem danych raportu (TfrxDBDataset)")
                             .arg(QString::fromLatin1(o->metaObject()->className())));
    out << d;
  }
  return out;
}

}  // namespace

QByteArray KvReportStreamRoutines::design(const QByteArray& report, const QList<QObject*>& dataSets) {
  std::unique_ptr<TKvReportTemplate> t = KvLoadReportTemplate(report);
  const QList<TfrxDBDataset*> sets = dataSetsOf(dataSets);
  const KvReportRun::Designer designer = KvReportRun::CurrentDesigner();
  if (!designer) throw EKvException(QStringLiteral("Projektant raportów jest niedostępny"));
  designer(*t, sets);
  // Saved whatever the designer answered, so the caller gets a full template even when nothing was
  // changed.
  return KvSaveReportTemplate(*t);
}

void KvReportStreamRoutines::preview(const QByteArray& report, const QList<QObject*>& dataSets) {
  // With no definition there is nothing for PrepareFrxReport to bind or copy, so template, title
  // and data sets are set directly. The title comes from the template and becomes the window
  // caption.
  auto run = std::make_unique<TKvfrxReport>(nullptr, nullptr);
  run->SetTemplate(KvLoadReportTemplate(report));
  run->SetTitle(run->Template()->Title());
  for (TfrxDBDataset* d : dataSetsOf(dataSets)) run->EnableDataSet(d);
  std::unique_ptr<KvPreparedReport> pages = run->Prepare();
  // No pages means the user aborted preparing; nothing is shown and no error is raised.
  if (!pages) return;
  KvReportRun::ShowModal(std::move(run), std::move(pages));
}

void KvReportStreamRoutines::install() {
  // The static initialiser runs once per process, so repeated calls do not add the stream
  // accessors twice.
  static const bool streams = [] {
    KvScriptStreams::add({[](QObject* o, QByteArray* out) {
                            auto* s = qobject_cast<KvScriptStream*>(o);
                            if (!s) return false;
                            *out = s->all();
                            return true;
                          },
                          [](QObject* o, const QByteArray& bytes) {
                            auto* s = qobject_cast<KvScriptStream*>(o);
                            if (!s) return false;
                            if (auto* m = qobject_cast<KvScriptMemoryStream*>(o)) {
                              m->setBytes(bytes);
                            } else {
                              // Emptied before writing, or a shorter template would leave the old
                              // tail: 60 bytes written over 100 would keep the last 40.
                              s->setSize(0);
                              s->setPosition(0);
                              s->write(bytes);
                            }
                            // Rewound so that the script's next read starts at the beginning of
                            // the template.
                            s->setPosition(0);
                            return true;
                          }});
    return true;
  }();
  (void)streams;
  IKvScriptReports::install(std::make_unique<KvReportStreamRoutines>());
}
