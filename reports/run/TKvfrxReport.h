#pragma once
// One run of a report definition: its template, the data sets bound to it,
// the variables handed to the engine and the template's own script. It
// prepares the template into pages (with the wait window and its abort),
// and prints or exports the pages. It lives for one operation, or as long as
// the preview window that owns it.

#include "reports/run/KvReportRunTypes.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

class KvPreparedReport;
class KvPrinterCatalogue;
class QPrinter;
class TKvCustomProvider;
class TKvReport;
class TKvReportScript;
class TKvReportTemplate;
class TKvReportVariables;
class TfrxDBDataset;

class TKvfrxReport : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString ReportName READ ReportName)
  Q_PROPERTY(int ReportVersion READ ReportVersion)
 public:
  // Variables " Custom" (a category), "Imie" and "Nazwisko" (Null).
  TKvfrxReport(QObject* owner, TKvReport* report);
  ~TKvfrxReport() override;

  // The definition's Name as an identifier (names the settings keys).
  QString ReportName() const { return reportName_; }
  int ReportVersion() const { return version_; }
  void SetReportVersion(int v) { version_ = v; }
  TKvReport* Report() const;
  // The caption: the report's title and the base of its saved pages' name.
  QString Title() const { return title_; }
  void SetTitle(const QString& v) { title_ = v; }

  // Providers bound to this run (not owned; gone ones are left out).
  QList<TKvCustomProvider*> ProviderList() const;
  void AddProvider(TKvCustomProvider* provider);

  bool IsDesigning() const { return designing_; }
  void SetDesigning(bool v) { designing_ = v; }
  bool IsLoading() const { return loading_; }

  // The template (a new one until LoadTemplate ran).
  TKvReportTemplate* Template() const { return template_.get(); }
  // The definition's template bytes (empty: a new template); raises for bytes
  // that are no template of ours.
  void LoadTemplate();
  // Writes the template back into the definition, uncompressed.
  void SaveTemplate(bool compressed);
  void SetTemplate(std::unique_ptr<TKvReportTemplate> report);

  // The values handed to the engine; a Null one asks GetValue.
  TKvReportVariables* Variables() const { return variables_; }
  // What the engine cannot find itself: "Imie" and "Nazwisko" (any case)
  // from the logged-in user, then a variable of the template's script.
  std::optional<QVariant> GetValue(const QString& name) const;

  // The data sets handed to the engine. Made ones are freed with the run;
  // enabled ones (scripts' own) are only used.
  TfrxDBDataset* AddDataSet();
  void EnableDataSet(TfrxDBDataset* dataSet);
  QList<TfrxDBDataset*> EnabledDataSets() const;
  // Whether the rows of every bound data set are still there (a report can
  // be prepared again).
  bool DataAtHand() const;

  // The template's script as compiled for this run (nullptr without one).
  TKvReportScript* Script() const { return script_.get(); }

  // Prepares afresh: the script compiled and its main block run, the data
  // sets bound, the wait window with its abort shown. nullptr when the user
  // aborted (nothing else happens). Raises on template and data errors.
  std::unique_ptr<KvPreparedReport> Prepare();
  // Shows the wait window while preparing (off in tests that count calls).
  bool ShowProgress() const { return showProgress_; }
  void SetShowProgress(bool v) { showProgress_ = v; }

  // Prepares and writes a file; returns the files written (nothing when
  // aborted). "Nieobsługiwany typ eksportu [%s]" before preparing.
  QStringList ExportToFile(const QString& fileName, TKvReportExportType type,
                           KvReportExportOptions options);
  // Prepares and prints without a dialog on the named printer (any case) or
  // the default one; "Nie znaleziono drukarki %s (%s)" before preparing.
  bool PrintToPrinter(const QString& printerName);

  // The printers the program prints on; tests install a catalogue of their
  // own and set up each printer (a PDF file) before it prints.
  struct Printing {
    std::function<std::unique_ptr<KvPrinterCatalogue>()> catalogue;
    std::function<void(QPrinter& printer, const QString& name)> setup;
  };
  static Printing SetPrinting(Printing printing);

  // The creator written into PDF files: "Imie Nazwisko", the surname alone
  // without a first name.
  static QString PdfCreator();

 private:
  void saveDocument(const KvPreparedReport& report) const;

  QPointer<TKvReport> report_;
  QString reportName_;
  QString title_;
  int version_ = 0;
  bool designing_ = false;
  bool loading_ = false;
  bool showProgress_ = true;
  std::unique_ptr<TKvReportTemplate> template_;
  TKvReportVariables* variables_;
  QList<QPointer<TKvCustomProvider>> providers_;
  QList<QPointer<TfrxDBDataset>> dataSets_;  // in the order added
  std::unique_ptr<TKvReportScript> script_;
};
