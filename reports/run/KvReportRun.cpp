/*
 * Turns a report definition into output: Preview, ExportReport and Print make a TKvfrxReport for
 * the definition, pass it through PrepareFrxReport and then show, export or print it. Design binds
 * its data sets separately and saves the edited template back. Preview branches on the
 * definition's Destination and keeps provider controls disabled just while the pages are made, so
 * they work again before a window opens. The designer and the modal shower are process-wide hooks
 * that callers may replace.
 */
#include "reports/run/KvReportRun.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "platform/report/template/TKvReportVariables.h"
#include "platform/widgets/dialogs/KvModalRun.h"
#include "reports/definitions/KvReportAccess.h"
#include "reports/definitions/TKvReport.h"
#include "reports/run/KvReportBinding.h"
#include "reports/run/TKvReportPreviewForm.h"
#include "reports/run/TKvfrxReport.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QDialog>
#include <QtWidgets/QVBoxLayout>


namespace KvReportRun {

namespace {

// The function-local static is built on first use, so a designer can be installed during start-up
// whatever the order of static initialisation. It stays empty until SetDesigner fills it, hence
// the checks before each call.
Designer& designer() {
  static Designer d;
  return d;
}

ModalShower& shower() {
  static ModalShower s;
  return s;
}

// The program's modal showing: the window inside a dialog.
void showModal(TKvReportPreviewForm& form) {
  QDialog dialog(kvDialogParent());
  dialog.setWindowTitle(form.windowTitle());
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(&form);
  // The window must be set first: RestorePlacement applies the stored geometry to it and skips
  // that step without one.
  form.SetWindow(&dialog);
  form.RestorePlacement();
  // Closing the inner form emits closeRequested, which ends the dialog and lets kvRunModal return.
  QObject::connect(&form, &TKvReportPreviewForm::closeRequested, &dialog, &QDialog::accept);
  kvRunModal(&dialog);
  // Stored while the dialog still exists, as its geometry is read here. This also marks the form
  // as stored, so its destructor does not write again.
  form.StorePlacement();
  form.SetWindow(nullptr);
  // The layout made the dialog the form's parent, and a QDialog deletes its children. The form
  // belongs to the caller (a stack object in ShowModal), so it must be detached before the dialog
  // goes out of scope.
  layout->removeWidget(&form);
  form.setParent(nullptr);
}

// DisableControls on the providers now, EnableControls on every path out.
class ControlsOff {
 public:
  explicit ControlsOff(const QList<TKvCustomProvider*>* providers) {
    if (!providers) return;
    for (TKvCustomProvider* p : *providers)
      if (p) {
        p->DisableControls();
        providers_ << p;
      }
  }
  ~ControlsOff() { release(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;
  // Clearing the list makes a second call harmless: after an early release the destructor finds
  // nothing to enable. Errors are swallowed because this also runs from the destructor, and one
  // failing provider must not keep the rest disabled.
  void release() {
    for (const QPointer<TKvCustomProvider>& p : providers_)
      if (p) {
        try {
          p->EnableControls();
        } catch (...) {
        }
      }
    providers_.clear();
  }

 private:
  // QPointer turns null when a provider is deleted while the report is prepared, and release then
  // skips it.
  QList<QPointer<TKvCustomProvider>> providers_;
};

// An error of preparing, as the preview shows it; the abort stays silent.
void showPrepareError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EKvAbort&) {
  } catch (const EKvError& e) {
    KvUiService::instance().showError(e.message());
  } catch (const std::exception& e) {
    KvUiService::instance().showError(QString::fromUtf8(e.what()));
  }
}

}  // namespace

// The swap leaves the previous designer in the parameter, so a caller can put it back later.
Designer SetDesigner(Designer d) {
  std::swap(designer(), d);
  return d;
}

Designer CurrentDesigner() { return designer(); }

ModalShower SetModalShower(ModalShower s) {
  std::swap(shower(), s);
  return s;
}

void PrepareFrxReport(TKvfrxReport& run, const QList<TKvCustomProvider*>* providers) {
  KvReportBinding::BindDatasets(run, providers);
  run.LoadTemplate();
  // A run without a definition gets no variables or version. Categories are skipped, so just named
  // values are copied; a later change to the definition's variables does not reach this run.
  if (TKvReport* report = run.Report()) {
    const TKvReportVariables* vars = report->Variables();
    for (int i = 0; i < vars->Count(); ++i) {
      const TKvReportVariable* v = vars->Variable(i);
      if (!v->IsCategory()) run.Variables()->SetValue(v->Name(), v->Value());
    }
    run.SetReportVersion(report->Version());
  }
}

bool Preview(TKvReport& report, const QList<TKvCustomProvider*>* providers, QWidget** previewForm, PreviewMode mode) {
  // Cleared before the access check, so the caller holds nullptr even when that check throws. The
  // check stands outside the try blocks, and its error goes to the caller instead of being shown
  // here.
  if (previewForm) *previewForm = nullptr;
  KvCheckReportAccess(report);
  auto run = std::make_unique<TKvfrxReport>(nullptr, &report);
  switch (report.Destination()) {
    case KvReportTypes::redMail: return true;
    case KvReportTypes::redExcel: {
      QString name = KvUiService::instance().saveFileName(QString(), QStringLiteral("XLSX|*.xlsx"));
      if (name.isEmpty()) return false;
      // "sales" becomes "sales.xlsx", while a name with a suffix, such as "sales.xls", is kept as
      // typed.
      if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".xlsx");
      ControlsOff off(providers);
      try {
        PrepareFrxReport(*run, providers);
        run->ExportToFile(name, retExcel, KvSets::reoOpenAfterExport | KvSets::reoShowProgress);
      } catch (...) {
        // Controls come back before the message is shown, so they are live while it is open.
        off.release();
        showPrepareError(std::current_exception());
        return false;
      }
      return true;
    }
    case KvReportTypes::redPreview: break;
  }
  std::unique_ptr<KvPreparedReport> pages;
  {
    // The inner scope ends ControlsOff before the preview opens; otherwise a modal preview would
    // keep the providers' controls disabled until it closed.
    ControlsOff off(providers);
    try {
      PrepareFrxReport(*run, providers);
      pages = run->Prepare();
    } catch (...) {
      off.release();
      showPrepareError(std::current_exception());
      return false;
    }
  }
  if (!pages) return true;  // aborted by the user: nothing shown
  if (mode == PreviewMode::Docked) {
    // The form takes over run and pages, and WA_DeleteOnClose frees all of them when the window
    // closes.
    auto* form = new TKvReportPreviewForm(std::move(run), std::move(pages));
    form->setAttribute(Qt::WA_DeleteOnClose);
    // A tab has no placement of its own: the zoom comes back.
    form->RestorePlacement();
    if (previewForm) *previewForm = form;
    return true;
  }
  ShowModal(std::move(run), std::move(pages));
  return true;
}

void ShowModal(std::unique_ptr<TKvfrxReport> run, std::unique_ptr<KvPreparedReport> pages) {
  TKvReportPreviewForm form(std::move(run), std::move(pages));
  if (shower()) shower()(form);
  else showModal(form);
}

QStringList ExportReport(TKvReport& report, const QList<TKvCustomProvider*>* providers, const QString& fileName,
                         TKvReportExportType type, KvReportExportOptions options) {
  TKvfrxReport run(nullptr, &report);
  // Declared after run, so it is destroyed first: controls are enabled before the run is freed,
  // also when an error passes through.
  ControlsOff off(providers);
  PrepareFrxReport(run, providers);
  return run.ExportToFile(fileName, type, options);
}

// Takes one item per turn, then skips blanks and at most one ";". For example, Rok 2024;Opis "a
// ""b""" gives four items: Rok, 2024, Opis and a "b".
QStringList PrintParameters(const QString& text) {
  QStringList out;
  const qsizetype n = text.size();
  auto blank = [&](qsizetype i) { return i < n && text.at(i).unicode() >= 1 && text.at(i).unicode() <= 32; };
  qsizetype i = 0;
  while (blank(i)) ++i;
  while (i < n) {
    QString item;
    if (text.at(i) == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (text.at(i) == QLatin1Char('"')) {
          // A doubled quote inside quotes stands for one quote character; a single one closes the
          // item. Without a closing quote the item runs to the end of the text.
          if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text.at(i++);
      }
    } else {
      // A ";" met at once gives an empty item, so a;;b yields a, an empty string and b.
      const qsizetype start = i;
      while (i < n && text.at(i).unicode() > 32 && text.at(i) != QLatin1Char(';')) ++i;
      item = text.mid(start, i - start);
    }
    out << item;
    while (blank(i)) ++i;
    if (i < n && text.at(i) == QLatin1Char(';')) {
      // A ";" as the last character still announces a value: "a;" gives a and an empty string,
      // which lets Print set a variable to empty.
      if (i + 1 == n) out << QString();
      ++i;
      while (blank(i)) ++i;
    }
  }
  return out;
}

bool Print(TKvReport& report, const QString& printerName, const QString& parameters) {
  const QStringList items = PrintParameters(parameters);
  // Items are read as name and value, so a last name without a value is ignored. The values go
  // into the definition first because PrepareFrxReport copies them from there into the run.
  for (qsizetype i = 0; i + 1 < items.size(); i += 2) report.Variables()->SetValue(items[i], items[i + 1]);
  TKvfrxReport run(nullptr, &report);
  PrepareFrxReport(run, nullptr);
  return run.PrintToPrinter(printerName);
}

bool Design(TKvReport& report) {
  if (!designer()) throw EKvException(QStringLiteral("Projektant raportów jest niedostępny"));
  TKvfrxReport run(nullptr, &report);
  run.SetDesigning(true);
  KvReportBinding::BindDesignDatasets(run);
  // A definition without a template skips loading, and the designer starts from the template the
  // run already has.
  if (!report.Report().isEmpty()) run.LoadTemplate();
  // The designer's answer is not used: the template is saved and the definition marked modified
  // either way.
  designer()(*run.Template(), run.EnabledDataSets());
  run.SaveTemplate(false);
  report.MarkModified();
  return true;
}

}  // namespace KvReportRun
