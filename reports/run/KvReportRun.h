#pragma once
// What a report definition does when it runs: preview, export, print and
// design, each on a run of its own (TKvfrxReport).
//
// Preview checks the access rule. A docked preview (the menu's) gets a
// window of its own that owns its run and is freed with it; every other
// caller gets a modal window and the form back as nullptr, the run freed at
// the end. The providers of the list have their controls disabled while the
// report is prepared and enabled again on every path.

#include "reports/run/KvReportRunTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class KvPreparedReport;
class QWidget;
class TKvCustomProvider;
class TKvReport;
class TKvReportPreviewForm;
class TKvReportTemplate;
class TKvfrxReport;
class TfrxDBDataset;

namespace KvReportRun {

enum class PreviewMode { Modal, Docked };

// Binds the data sets, loads the template, hands it the definition's
// variables and version.
void PrepareFrxReport(TKvfrxReport& run, const QList<TKvCustomProvider*>* providers);

// False when a save dialog (redExcel) was cancelled. Docked: previewForm
// receives the window (the caller shows it; closing it frees the run).
// Errors of preparing are shown, and the result is then false.
bool Preview(TKvReport& report, const QList<TKvCustomProvider*>* providers, QWidget** previewForm = nullptr,
             PreviewMode mode = PreviewMode::Modal);
// No access check; errors reach the caller; returns the files written.
QStringList ExportReport(TKvReport& report, const QList<TKvCustomProvider*>* providers, const QString& fileName,
                         TKvReportExportType type, KvReportExportOptions options);
// The parameters set the definition's variables in pairs (name, value);
// no provider list.
bool Print(TKvReport& report, const QString& printerName, const QString& parameters);
// The designer on the template with the design bindings; the template is
// written back uncompressed and the definition marked modified. True.
bool Design(TKvReport& report);

// The parameters of Print as items: split at ";" and, outside double
// quotes, at blanks and control characters; double quotes group a value.
QStringList PrintParameters(const QString& parameters);

// The report designer (a modal window): edits the template in place; false
// when nothing was changed. Installed by the designer layer; tests record.
using Designer = std::function<bool(TKvReportTemplate& report, const QList<TfrxDBDataset*>& dataSets)>;
Designer SetDesigner(Designer designer);
Designer CurrentDesigner();

// Shows a modal preview window and returns when it is closed. The program
// runs it as a modal dialog; tests look at the window and close it.
using ModalShower = std::function<void(TKvReportPreviewForm& form)>;
ModalShower SetModalShower(ModalShower shower);
// A modal preview window of the pages, owning the run until it closes.
void ShowModal(std::unique_ptr<TKvfrxReport> run, std::unique_ptr<KvPreparedReport> pages);

}  // namespace KvReportRun
