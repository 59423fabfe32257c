/*
 * Turns a template and its data sets into prepared pages, then prints them or writes them to a
 * file. ExportToFile and PrintToPrinter both check their target first and then go through Prepare,
 * which installs the script, binds the data sets, fills the variables and runs the engine with
 * hooks back into this object. The compiled script is kept between preparations and dropped
 * whenever the template is replaced. A null result from Prepare means there are no pages, and
 * callers stop there without output.
 */
#include "reports/run/TKvfrxReport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"
#include "platform/base/KvUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/report/engine/KvReportEngine.h"
#include "platform/report/output/KvReportPdf.h"
#include "platform/report/output/KvReportPrint.h"
#include "platform/report/output/KvReportText.h"
#include "platform/report/output/KvReportXlsx.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "platform/report/template/TKvReportVariables.h"
#include "reports/definitions/TKvReport.h"
#include "reports/run/KvReportTempFiles.h"
#include "reports/run/TKvReportScript.h"
#include "reports/run/TfrxDBDataset.h"
#include "reports/template/KvReportTemplateBytes.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaEnum>
#include <QtPrintSupport/QPrinter>


namespace {

// One setting for the whole process, created on first use and shared by every run.
TKvfrxReport::Printing& printing() {
  static TKvfrxReport::Printing p;
  return p;
}

// The wait window of one preparation; its abort ends the preparation.
class PrepareWait {
 public:
  explicit PrepareWait(bool show) {
    if (show) token_ = KvUiService::instance().waitBegin(QStringLiteral("Przygotowywanie raportu..."), true);
  }
  ~PrepareWait() {
    if (token_) KvUiService::instance().waitEnd(*token_);
  }
  PrepareWait(const PrepareWait&) = delete;
  PrepareWait& operator=(const PrepareWait&) = delete;
  // False when the user aborted.
  bool pump() {
    // The first row asks at once, then every 50 ms.
    if (!token_ || (timer_.isValid() && timer_.elapsed() < 50)) return true;
    // Restarting the timer only when the service is asked keeps the calls rare: with rows at 0, 20
    // and 60 ms it is asked at 0 and 60. An abort is therefore noticed at the next row that is
    // due.
    timer_.start();
    return !KvUiService::instance().waitPump(*token_, 0);
  }

 private:
  std::optional<int> token_;
  QElapsedTimer timer_;
};

// Binds a data set under one name at most: the component name is tried first, and the user name
// only if the template does not know the first.
void bind(KvReportEngine& engine, const TKvReportTemplate& report, TfrxDBDataset& d) {
  KvReportDataBinding b;
  b.dataSet = d.DataSet();
  b.rangeBegin = d.RangeBegin();
  b.rangeEnd = d.RangeEnd();
  b.rangeEndCount = d.RangeEndCount();
  b.adapter = d.Adapter();
  // By the component name or the user name; a data set the template does not
  // print is left out.
  for (const QString& name : {d.Name(), d.UserName()})
    if (!name.isEmpty() && report.FindDataSet(name)) {
      engine.bindDataSet(name, b);
      return;
    }
}

}  // namespace

// Without a definition the names stay empty and the version 0. The two variables start as Null so
// that Prepare fills them through GetValue; the variables object is freed as a Qt child of the
// run.
TKvfrxReport::TKvfrxReport(QObject* owner, TKvReport* report)
    : QObject(owner), report_(report), template_(TKvReportTemplate::CreateNew()),
      variables_(new TKvReportVariables(this)) {
  if (report) {
    reportName_ = ToIdentifier(report->Name());
    title_ = report->ReportName();
    version_ = report->Version();
  }
  variables_->AddVariable(QStringLiteral(" Custom"), QStringLiteral("Imie"), kvNull());
  variables_->AddVariable(QStringLiteral(" Custom"), QStringLiteral("Nazwisko"), kvNull());
}

TKvfrxReport::~TKvfrxReport() {
  // The script goes first because its engine was given the data sets and template components as
  // plain pointers. Only data sets parented to this run are deleted; enabled ones with another
  // owner are left alone.
  script_.reset();
  for (const QPointer<TfrxDBDataset>& d : dataSets_)
    if (d && d->parent() == this) delete d.data();
}

TKvReport* TKvfrxReport::Report() const { return report_.data(); }

QList<TKvCustomProvider*> TKvfrxReport::ProviderList() const {
  QList<TKvCustomProvider*> out;
  for (const auto& p : providers_)
    if (p) out << p.data();
  return out;
}

void TKvfrxReport::AddProvider(TKvCustomProvider* provider) {
  if (provider && !ProviderList().contains(provider)) providers_ << provider;
}

void TKvfrxReport::SetTemplate(std::unique_ptr<TKvReportTemplate> report) {
  // The script knows the old template's components by pointer, so it must go before they do. The
  // next Prepare installs one for the new template, which must not be null by then.
  script_.reset();
  template_ = std::move(report);
}

void TKvfrxReport::LoadTemplate() {
  loading_ = true;
  try {
    // The bytes are read before SetTemplate is entered, so bytes that fail to load leave the
    // previous template and script in place.
    SetTemplate(KvLoadReportTemplate(report_ ? report_->Report() : QByteArray()));
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
}

void TKvfrxReport::SaveTemplate(bool compressed) {
  (void)compressed;  // templates are always stored as plain documents
  if (report_ && template_) report_->SetReport(KvSaveReportTemplate(*template_));
}

TfrxDBDataset* TKvfrxReport::AddDataSet() {
  auto* d = new TfrxDBDataset(this);
  dataSets_ << d;
  return d;
}

void TKvfrxReport::EnableDataSet(TfrxDBDataset* dataSet) {
  if (dataSet && !EnabledDataSets().contains(dataSet)) dataSets_ << dataSet;
}

QList<TfrxDBDataset*> TKvfrxReport::EnabledDataSets() const {
  QList<TfrxDBDataset*> out;
  for (const auto& d : dataSets_)
    if (d) out << d.data();
  return out;
}

// Unlike EnabledDataSets, which skips a data set that has been deleted, this counts it as lost
// data. A run without data sets answers true.
bool TKvfrxReport::DataAtHand() const {
  for (const auto& d : dataSets_)
    if (!d || d->RowsGone()) return false;
  return true;
}

// The two user names are tested before the script, so a script variable called "imie" is never
// reached. Without a logged-in user they give Null, which is a known value, whereas nullopt means
// the name is unknown.
std::optional<QVariant> TKvfrxReport::GetValue(const QString& name) const {
  if (name.compare(QLatin1String("Imie"), Qt::CaseInsensitive) == 0)
    return CurrentUser() ? QVariant(CurrentUser()->Imie()) : kvNull();
  if (name.compare(QLatin1String("Nazwisko"), Qt::CaseInsensitive) == 0)
    return CurrentUser() ? QVariant(CurrentUser()->Nazwisko()) : kvNull();
  if (script_) return script_->VariableValue(name);
  return std::nullopt;
}

std::unique_ptr<KvPreparedReport> TKvfrxReport::Prepare() {
  if (!script_) {
    auto script = std::make_unique<TKvReportScript>(this);
    script->Install(*template_);
    // Stored only once Install has succeeded, so after a compile error or a missing procedure the
    // next Prepare tries again. A stored script is reused, and its main block does not run a
    // second time.
    script_ = std::move(script);
  }
  KvReportEngine engine(*template_);
  // Read after the script's main block, so a data set enabled during it is bound as well.
  for (TfrxDBDataset* d : EnabledDataSets())
    if (d->DataSet()) bind(engine, *template_, *d);
  if (CurrentUser()) engine.setConnection(CurrentUser()->Connection());
  for (int i = 0; i < variables_->Count(); ++i) {
    const TKvReportVariable* v = variables_->Variable(i);
    if (v->IsCategory()) continue;
    QVariant value = v->Value();
    // A value set by the caller wins. A Null one is looked up by name, so a script variable of the
    // same name can supply it; if nothing is found, the engine still gets Null.
    if (!value.isValid() || kvIsNull(value)) value = GetValue(v->Name()).value_or(kvNull());
    engine.setVariable(v->Name(), value);
  }
  KvReportHooks& h = engine.hooks();
  h.unknownValue = [this](const QString& name) { return GetValue(name); };
  TKvReportScript* script = script_.get();
  h.scriptEvent = [script](const QString& procedure, QObject* sender) { script->Event(procedure, sender); };
  h.endDocument = [this](KvPreparedReport& r) { saveDocument(r); };
  // Opened after the script is installed, so script errors are raised without a wait window. The
  // hooks refer to this local and to the script, so they are valid only while Prepare runs;
  // leaving it, also by an exception, closes the window.
  PrepareWait wait(showProgress_);
  h.progress = [&wait](int, int) { return wait.pump(); };
  std::unique_ptr<KvPreparedReport> out = engine.prepare();
  if (out && out->title.isEmpty()) out->title = title_;
  return out;
}

void TKvfrxReport::saveDocument(const KvPreparedReport& report) const {
  try {
    const QString path = KvReportTempFiles::DocumentPath(title_, QDateTime::currentDateTime());
    if (!path.isEmpty()) report.saveToFile(path);
  } catch (...) {
    // A copy that cannot be kept is no reason to stop the report.
  }
}

QString TKvfrxReport::PdfCreator() {
  TUser* u = CurrentUser();
  if (!u) return {};
  return u->Imie().isEmpty() ? u->Nazwisko() : u->Imie() + QLatin1Char(' ') + u->Nazwisko();
}

QStringList TKvfrxReport::ExportToFile(const QString& fileName, TKvReportExportType type,
                                       KvReportExportOptions options) {
  QString extension;
  switch (type) {
    case retPDF: extension = QStringLiteral("pdf"); break;
    case retExcel: extension = QStringLiteral("xlsx"); break;
    case retText: extension = QStringLiteral("txt"); break;
    default:
      throw EKvException(QStringLiteral("Nieobsługiwany typ eksportu [%1]")
                             .arg(QString::fromLatin1(QMetaEnum::fromType<TKvReportExportType>().valueToKey(type))));
  }
  const QString target = fileName.isEmpty() ? KvReportTempFiles::ExportPath(extension) : fileName;
  // This stays set on the run after the export and also governs later preparations.
  SetShowProgress(options.testFlag(KvSets::reoShowProgress));
  std::unique_ptr<KvPreparedReport> pages = Prepare();
  if (!pages) return {};
  switch (type) {
    case retPDF: {
      KvPdfOptions o;
      o.creator = PdfCreator();
      o.title = title_;
      kvExportPdf(*pages, target, o);
      break;
    }
    case retExcel: {
      KvXlsxOptions o;
      o.singleSheet = options.testFlag(KvSets::reoSingleSheet);
      kvExportXlsx(*pages, target, o);
      break;
    }
    // Only text can arrive here, as the first switch has already refused other types.
    default: kvExportText(*pages, target); break;
  }
  if (options.testFlag(KvSets::reoOpenAfterExport)) KvUiService::instance().openWithDesktop(target);
  return {target};
}

// Returns the previous setting, so a caller can put it back afterwards with a second call.
TKvfrxReport::Printing TKvfrxReport::SetPrinting(Printing p) {
  std::swap(printing(), p);
  return p;
}

bool TKvfrxReport::PrintToPrinter(const QString& printerName) {
  std::unique_ptr<KvPrinterCatalogue> catalogue =
      printing().catalogue ? printing().catalogue() : KvPrinterCatalogue::system();
  // Resolved before preparing, so an unknown printer is reported without running the report.
  const QString name = kvResolvePrinter(printerName, *catalogue);
  std::unique_ptr<KvPreparedReport> pages = Prepare();
  if (!pages) return false;
  QPrinter printer(QPrinter::HighResolution);
  // Qt switches a printer to PDF output when it is given an empty name, so an empty one is not
  // passed on. The setup function runs after this and can override the printer chosen here.
  if (!name.isEmpty() && printer.outputFormat() == QPrinter::NativeFormat) printer.setPrinterName(name);
  if (printing().setup) printing().setup(printer, name);
  return kvPrintPages(*pages, printer);
}
