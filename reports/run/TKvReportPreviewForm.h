#pragma once
// The preview window of a report run: the prepared pages with "Drukuj"
// (Ctrl+P, print dialog), "Zapisz" (prepared pages, .kvrp), "Eksportuj"
// (PDF, XLSX, tekst), zoom (page width, whole page, 50-400 %), find (Ctrl+F,
// F3), "Ustawienia strony" (prepares again while the run's rows are at hand)
// and the page navigator. It owns its run, so closing it frees the run.
//
// Placement and zoom live under Reports\<ReportName>\PreviewForm: restored
// value by value until the first missing one (the window state alone may be
// missing), written when the window closes; settings errors are ignored.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class KvPreparedReport;
class KvReportPreview;
class QAction;
class QComboBox;
class QLineEdit;
class QToolBar;
class TKvfrxReport;

class TKvReportPreviewForm : public QWidget {
  Q_OBJECT
 public:
  TKvReportPreviewForm(std::unique_ptr<TKvfrxReport> run, std::unique_ptr<KvPreparedReport> pages,
                       QWidget* parent = nullptr);
  ~TKvReportPreviewForm() override;

  TKvfrxReport* Run() const { return run_.get(); }
  KvReportPreview* Preview() const { return preview_; }
  const KvPreparedReport* Pages() const;
  QToolBar* ToolBar() const { return toolBar_; }
  // The action of a tool button by its caption ("Drukuj", "Zapisz", ...).
  QAction* Action(const QString& caption) const;

  // The window whose placement is restored and stored (the modal dialog);
  // none for a docked preview, which keeps its zoom only.
  void SetWindow(QWidget* window) { window_ = window; }
  void RestorePlacement();
  void StorePlacement();

  // Paper (mm, portrait), orientation and margins (mm) for every page of
  // the template, then the report prepared again.
  struct PageSetup {
    double paperWidth = 210, paperHeight = 297;
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;
  };
  PageSetup CurrentPageSetup() const;
  void ApplyPageSetup(const PageSetup& setup);

  // The commands of the tool bar.
  void PrintWithDialog();
  void SaveToFile();
  void Export(const QString& kind);  // "PDF", "XLSX", "Tekst"
  void PageSetupDialog();

 signals:
  void closeRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showPages(std::unique_ptr<KvPreparedReport> pages);
  void updateNavigator();
  void runCommand(const std::function<void()>& command);
  QString settingsPath() const;

  std::unique_ptr<TKvfrxReport> run_;
  std::shared_ptr<KvPreparedReport> pages_;
  KvReportPreview* preview_;
  QToolBar* toolBar_;
  QComboBox* zoom_;
  QLineEdit* pageEdit_;
  QAction* pageSetup_ = nullptr;
  QWidget* window_ = nullptr;
  bool stored_ = false;
};
