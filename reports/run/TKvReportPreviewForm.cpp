/*
 * A preview window that shows prepared pages and prints, saves, exports or re-prepares them. It
 * owns the run and shares the pages with the KvReportPreview widget; showPages swaps in a new set
 * and updates the navigator. Toolbar commands that can fail go through runCommand, which keeps
 * exceptions out of Qt's event handling. Page setup changes the run's template and prepares again,
 * so it needs a run whose data is still at hand. Placement and zoom are kept in the user's
 * settings under the report's name, with the outer window supplied through SetWindow.
 */
#include "reports/run/TKvReportPreviewForm.h"

#include "framework/ui/gui/KvEventBoundary.h"
#include "platform/base/KvUiService.h"
#include "platform/os/KvSettings.h"
#include "platform/os/KvSettingsKey.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/output/KvReportPdf.h"
#include "platform/report/output/KvReportPrint.h"
#include "platform/report/output/KvReportText.h"
#include "platform/report/output/KvReportXlsx.h"
#include "platform/report/preview/KvReportPreview.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "platform/widgets/dialogs/KvModalRun.h"
#include "reports/run/TKvfrxReport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtGui/QIntValidator>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Percentages, in the order of the zoom box, where they follow two fixed entries; the box index is
// therefore the array index plus 2.
const double kZooms[] = {50, 75, 100, 150, 200, 300, 400};

struct Paper {
  const char* name;
  double width, height;
};
// Portrait sizes in millimetres. PageSetupDialog uses the position in this table as the index in
// its paper box, so both must keep the same order.
const Paper kPapers[] = {{"A4", 210, 297}, {"A3", 297, 420}, {"A5", 148, 210}, {"Letter", 215.9, 279.4},
                         {"Legal", 215.9, 355.6}};

// Delphi's window states by ordinal.
enum { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

}  // namespace

// The run may be null: the title is then empty and page setup disabled. showPages is called near
// the end because it uses the page field and the page setup action, which must exist by then.
TKvReportPreviewForm::TKvReportPreviewForm(std::unique_ptr<TKvfrxReport> run, std::unique_ptr<KvPreparedReport> pages,
                                           QWidget* parent)
    : QWidget(parent), run_(std::move(run)), preview_(new KvReportPreview(this)), toolBar_(new QToolBar(this)),
      zoom_(new QComboBox(this)), pageEdit_(new QLineEdit(this)) {
  setWindowTitle(run_ ? run_->Title() : QString());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar_);
  layout->addWidget(preview_, 1);

  QAction* print = toolBar_->addAction(QStringLiteral("Drukuj"), this, [this] { runCommand([this] { PrintWithDialog(); }); });
  print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  // With this context the shortcut works while the focus is inside a widget that holds the action.
  // Adding the action to the form as well makes Ctrl+P work from the pages, not just from the
  // toolbar, and keeps it apart from other previews in the same main window.
  print->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(print);
  toolBar_->addAction(QStringLiteral("Zapisz"), this, [this] { runCommand([this] { SaveToFile(); }); });
  auto* exportMenu = new QMenu(this);
  for (const QString& kind : {QStringLiteral("PDF"), QStringLiteral("XLSX"), QStringLiteral("Tekst")})
    exportMenu->addAction(kind, this, [this, kind] { runCommand([this, kind] { Export(kind); }); });
  QAction* exportAction = toolBar_->addAction(QStringLiteral("Eksportuj"));
  exportAction->setMenu(exportMenu);
  // The export action has no handler of its own, so a click must open the menu at once.
  if (auto* b = qobject_cast<QToolButton*>(toolBar_->widgetForAction(exportAction)))
    b->setPopupMode(QToolButton::InstantPopup);
  toolBar_->addSeparator();

  zoom_->addItem(QStringLiteral("Szerokość strony"));
  zoom_->addItem(QStringLiteral("Cała strona"));
  for (double z : kZooms) zoom_->addItem(QStringLiteral("%1 %").arg(z));
  toolBar_->addWidget(zoom_);
  // The activated signal comes from a user's choice alone, so RestorePlacement can set the index
  // without changing the zoom again. Index 4, for example, is kZooms[2], or 100 %.
  connect(zoom_, &QComboBox::activated, this, [this](int i) {
    if (i == 0) preview_->setZoomMode(KvReportPreview::zmPageWidth);
    else if (i == 1) preview_->setZoomMode(KvReportPreview::zmWholePage);
    else preview_->setZoom(kZooms[i - 2]);
  });
  QAction* find = toolBar_->addAction(QStringLiteral("Znajdź"), this, [this] {
    // Sends the canvas the key press a user would make, so the button and Ctrl+F start the same
    // search.
    QKeyEvent e(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QCoreApplication::sendEvent(preview_->canvas(), &e);
  });
  find->setToolTip(QStringLiteral("Znajdź (Ctrl+F, F3)"));
  pageSetup_ = toolBar_->addAction(QStringLiteral("Ustawienia strony"), this, [this] { runCommand([this] { PageSetupDialog(); }); });
  toolBar_->addSeparator();

  toolBar_->addAction(QStringLiteral("Pierwsza"), this, [this] { preview_->setCurrentPage(0); });
  toolBar_->addAction(QStringLiteral("Poprzednia"), this, [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
  // The field counts pages from 1 and the preview from 0: typing 3 goes to index 2. returnPressed
  // is not emitted while the validator finds the text unacceptable, so an empty field or 0 does
  // nothing.
  pageEdit_->setValidator(new QIntValidator(1, 999999, pageEdit_));
  pageEdit_->setMaximumWidth(60);
  toolBar_->addWidget(pageEdit_);
  connect(pageEdit_, &QLineEdit::returnPressed, this, [this] { preview_->setCurrentPage(pageEdit_->text().toInt() - 1); });
  toolBar_->addAction(QStringLiteral("Następna"), this, [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
  toolBar_->addAction(QStringLiteral("Ostatnia"), this, [this] { preview_->setCurrentPage(preview_->pageCount() - 1); });
  connect(preview_, &KvReportPreview::currentPageChanged, this, [this] { updateNavigator(); });

  showPages(std::move(pages));
  // Focus given to the form goes on to the pages, so keys work there without a click.
  setFocusProxy(preview_->canvas());
}

TKvReportPreviewForm::~TKvReportPreviewForm() {
  // For a form whose placement nobody stored, such as a docked one. The body runs before QWidget
  // deletes the children, so preview_ can still give its zoom.
  if (!stored_) StorePlacement();
}

const KvPreparedReport* TKvReportPreviewForm::Pages() const { return pages_.get(); }

// Finds toolbar actions by exact caption, or returns nullptr. PDF, XLSX and Tekst sit in the
// export menu and are not found here.
QAction* TKvReportPreviewForm::Action(const QString& caption) const {
  for (QAction* a : toolBar_->actions())
    if (a->text() == caption) return a;
  return nullptr;
}

void TKvReportPreviewForm::showPages(std::unique_ptr<KvPreparedReport> pages) {
  pages_ = std::shared_ptr<KvPreparedReport>(std::move(pages));
  preview_->setReport(pages_);
  pageSetup_->setEnabled(run_ && run_->DataAtHand());
  updateNavigator();
}

void TKvReportPreviewForm::updateNavigator() {
  pageEdit_->setText(QString::number(preview_->currentPage() + 1));
  // Checked again at each page change, since the run's data may have gone while the window stayed
  // open.
  if (pageSetup_) pageSetup_->setEnabled(run_ && run_->DataAtHand());
}

// An exception must not travel through Qt's signal delivery, so whatever a command throws ends
// here and is reported.
void TKvReportPreviewForm::runCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (...) {
    KvEventBoundary::Report(std::current_exception());
  }
}

void TKvReportPreviewForm::PrintWithDialog() {
  if (!pages_) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(pages_->title);
  QPrintDialog dialog(&printer, kvDialogParent());
  // The upper limit is at least 1, which keeps the range valid for a report without pages.
  dialog.setMinMax(1, std::max(1, pages_->pageCount()));
  if (kvRunModal(&dialog) != QDialog::Accepted) return;
  KvPreparedReport chosen;
  chosen.title = pages_->title;
  // The printer counts pages from 1 and gives 0 when no range was chosen, which means all pages
  // here. For pages 2 to 4 of 10, from is 1 and to is 4, so indexes 1, 2 and 3 are printed. A last
  // page beyond the report is cut to its page count.
  const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
  const int to = printer.toPage() > 0 ? std::min(printer.toPage(), pages_->pageCount()) : pages_->pageCount();
  for (int i = from; i < to; ++i) chosen.pages << pages_->pages[i];
  // The range is already applied in chosen, which carries just the selected pages and the title.
  kvPrintPages(chosen, printer);
}

void TKvReportPreviewForm::SaveToFile() {
  if (!pages_) return;
  QString name = KvUiService::instance().saveFileName(QStringLiteral("Zapisz"),
                                                     QStringLiteral("Przygotowany raport (*.kvrp)|*.kvrp"));
  if (name.isEmpty()) return;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".kvrp");
  pages_->saveToFile(name);
}

void TKvReportPreviewForm::Export(const QString& kind) {
  if (!pages_) return;
  QString filter, extension;
  // PDF and XLSX are matched by name; any other kind falls through to text.
  if (kind == QLatin1String("PDF")) filter = QStringLiteral("PDF|*.pdf"), extension = QStringLiteral("pdf");
  else if (kind == QLatin1String("XLSX")) filter = QStringLiteral("XLSX|*.xlsx"), extension = QStringLiteral("xlsx");
  else filter = QStringLiteral("Tekst|*.txt"), extension = QStringLiteral("txt");
  QString name = KvUiService::instance().saveFileName(QStringLiteral("Eksportuj"), filter);
  if (name.isEmpty()) return;
  // The suffix is added only when the name has none. The kind decides the format, not the name: a
  // PDF export to "a.dat" still writes a PDF.
  if (QFileInfo(name).suffix().isEmpty()) name += QLatin1Char('.') + extension;
  if (extension == QLatin1String("pdf")) {
    KvPdfOptions o;
    o.creator = TKvfrxReport::PdfCreator();
    kvExportPdf(*pages_, name, o);
  } else if (extension == QLatin1String("xlsx")) {
    kvExportXlsx(*pages_, name);
  } else {
    kvExportText(*pages_, name);
  }
}

TKvReportPreviewForm::PageSetup TKvReportPreviewForm::CurrentPageSetup() const {
  PageSetup s;
  const QList<TKvReportPage*> pages = run_ && run_->Template() ? run_->Template()->ReportPages() : QList<TKvReportPage*>();
  // Without a run, template or page the defaults of PageSetup are returned.
  if (pages.isEmpty()) return s;
  // The first page stands for the whole template: later pages with other sizes or margins do not
  // show up in the dialog.
  const TKvReportPage* p = pages.first();
  s.paperWidth = p->PaperWidth();
  s.paperHeight = p->PaperHeight();
  s.landscape = p->Orientation() == KvReportEnums::poLandscape;
  s.left = p->LeftMargin();
  s.top = p->TopMargin();
  s.right = p->RightMargin();
  s.bottom = p->BottomMargin();
  return s;
}

void TKvReportPreviewForm::ApplyPageSetup(const PageSetup& s) {
  if (!run_ || !run_->DataAtHand()) return;
  // Every report page gets the same paper, orientation and margins, so differences between pages
  // are lost. The change is made in the run's template in memory and is not saved to the
  // definition here.
  for (TKvReportPage* p : run_->Template()->ReportPages()) {
    p->SetPaperWidth(s.paperWidth);
    p->SetPaperHeight(s.paperHeight);
    p->SetOrientation(s.landscape ? KvReportEnums::poLandscape : KvReportEnums::poPortrait);
    p->SetLeftMargin(s.left);
    p->SetTopMargin(s.top);
    p->SetRightMargin(s.right);
    p->SetBottomMargin(s.bottom);
  }
  // When preparing is aborted there are no new pages, and the earlier ones stay on view.
  if (std::unique_ptr<KvPreparedReport> pages = run_->Prepare()) showPages(std::move(pages));
}

void TKvReportPreviewForm::PageSetupDialog() {
  if (!run_ || !run_->DataAtHand()) return;
  const PageSetup current = CurrentPageSetup();
  QDialog dialog(kvDialogParent());
  dialog.setWindowTitle(QStringLiteral("Ustawienia strony"));
  auto* form = new QFormLayout(&dialog);
  auto* paper = new QComboBox(&dialog);
  int chosen = -1;
  for (const Paper& p : kPapers) {
    paper->addItem(QString::fromLatin1(p.name));
    // Half a millimetre of tolerance absorbs rounded sizes: 209.9 x 297.1 is still recognised as
    // A4.
    if (qAbs(p.width - current.paperWidth) < 0.5 && qAbs(p.height - current.paperHeight) < 0.5) chosen = paper->count() - 1;
  }
  // A size outside the table gets an entry of its own after the listed papers, so opening the
  // dialog and pressing OK does not change it.
  if (chosen < 0) {
    paper->addItem(QStringLiteral("%1 x %2 mm").arg(current.paperWidth).arg(current.paperHeight));
    chosen = paper->count() - 1;
  }
  paper->setCurrentIndex(chosen);
  form->addRow(QStringLiteral("Papier"), paper);
  auto* orientation = new QComboBox(&dialog);
  orientation->addItems({QStringLiteral("Pionowa"), QStringLiteral("Pozioma")});
  orientation->setCurrentIndex(current.landscape ? 1 : 0);
  form->addRow(QStringLiteral("Orientacja"), orientation);
  auto margin = [&](const QString& caption, double value) {
    auto* box = new QDoubleSpinBox(&dialog);
    // The range is set before the value because a QDoubleSpinBox clamps to its current range,
    // which by default ends at 99.99. A margin above 100 mm is shown as 100.
    box->setRange(0, 100);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    form->addRow(caption, box);
    return box;
  };
  QDoubleSpinBox* left = margin(QStringLiteral("Lewy margines"), current.left);
  QDoubleSpinBox* top = margin(QStringLiteral("Górny margines"), current.top);
  QDoubleSpinBox* right = margin(QStringLiteral("Prawy margines"), current.right);
  QDoubleSpinBox* bottom = margin(QStringLiteral("Dolny margines"), current.bottom);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (kvRunModal(&dialog) != QDialog::Accepted) return;
  // Starts from the current setup, so the paper size survives when the extra entry stays selected:
  // with five listed papers that entry has index 5 and fails the test below.
  PageSetup s = current;
  if (paper->currentIndex() < int(std::size(kPapers))) {
    s.paperWidth = kPapers[paper->currentIndex()].width;
    s.paperHeight = kPapers[paper->currentIndex()].height;
  }
  s.landscape = orientation->currentIndex() == 1;
  s.left = left->value();
  s.top = top->value();
  s.right = right->value();
  s.bottom = bottom->value();
  ApplyPageSetup(s);
}

QString TKvReportPreviewForm::settingsPath() const {
  // Reports with the same name share one entry: a report named Faktura uses
  // Reports\Faktura\PreviewForm.
  return QStringLiteral("Reports\\%1\\PreviewForm").arg(run_ ? run_->ReportName() : QString());
}

void TKvReportPreviewForm::RestorePlacement() {
  try {
    std::optional<KvSettingsKey> key = KvSettings::user().openKey(settingsPath(), true);
    if (!key) return;
    const std::optional<int> left = key->readInteger(QStringLiteral("Left"));
    if (!left) return;
    const std::optional<int> top = key->readInteger(QStringLiteral("Top"));
    if (!top) return;
    const std::optional<int> width = key->readInteger(QStringLiteral("Width"));
    if (!width) return;
    const std::optional<int> height = key->readInteger(QStringLiteral("Height"));
    if (!height) return;
    // Geometry goes first and the state after it, so that leaving the maximised state returns to
    // the stored rectangle.
    if (window_) window_->setGeometry(*left, *top, *width, *height);
    if (const std::optional<int> state = key->readInteger(QStringLiteral("WindowState")); state && window_) {
      if (*state == wsMaximized) window_->setWindowState(Qt::WindowMaximized);
      else if (*state == wsMinimized) window_->setWindowState(Qt::WindowMinimized);
    }
    const std::optional<double> zoom = key->readDouble(QStringLiteral("Zoom"));
    if (!zoom || *zoom <= 0) return;
    // The setting holds a fraction and the preview takes a percentage: 1.5 becomes 150.
    preview_->setZoom(*zoom * 100);
    // The zoom box follows only when it lists the value. A zoom of 120 % is applied to the pages,
    // but the box keeps its entry.
    const int i = zoom_->findText(QStringLiteral("%1 %").arg(*zoom * 100));
    if (i >= 0) zoom_->setCurrentIndex(i);
  } catch (...) {
    // The placement is a convenience: a settings error leaves the window as it is.
  }
}

void TKvReportPreviewForm::StorePlacement() {
  // Set before anything can fail, so the destructor does not repeat an attempt that ended in an
  // error.
  stored_ = true;
  try {
    std::optional<KvSettingsKey> key = KvSettings::user().openKey(settingsPath(), true);
    if (!key) return;
    if (window_) {
      // For a maximised or minimised window the normal rectangle is saved; otherwise restoring it
      // later would give a window of full-screen size. The state is written as a separate value.
      const QRect g = window_->isMaximized() || window_->isMinimized() ? window_->normalGeometry() : window_->geometry();
      key->writeInteger(QStringLiteral("Left"), g.left());
      key->writeInteger(QStringLiteral("Top"), g.top());
      key->writeInteger(QStringLiteral("Width"), g.width());
      key->writeInteger(QStringLiteral("Height"), g.height());
      key->writeInteger(QStringLiteral("WindowState"),
                        window_->isMaximized() ? wsMaximized : window_->isMinimized() ? wsMinimized : wsNormal);
    }
    // Stored as a fraction, 150 % as 1.5, which RestorePlacement multiplies by 100 again.
    key->writeDouble(QStringLiteral("Zoom"), preview_->zoom() / 100);
  } catch (...) {
  }
}

void TKvReportPreviewForm::closeEvent(QCloseEvent* event) {
  // Tells the host first: the modal dialog accepts on this signal. A docked form is then deleted
  // by Qt once the close event is accepted.
  emit closeRequested();
  QWidget::closeEvent(event);
}
