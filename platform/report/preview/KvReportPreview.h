#pragma once
// Shows prepared pages: zoom to page width (default), whole page or a
// percentage (Ctrl+wheel, Ctrl++ and Ctrl+-), PgUp/PgDn/Home/End between
// pages, "Strona %1 z %2", and find (Ctrl+F, F3; "Nie znaleziono tekstu").
// Only the pages in view are painted.

#include <QtWidgets/QWidget>

#include <memory>

class KvPreparedReport;
class KvPreviewCanvas;
class QLabel;
class QLineEdit;

class KvReportPreview : public QWidget {
  Q_OBJECT
 public:
  enum ZoomMode { zmPageWidth, zmWholePage, zmPercent };

  explicit KvReportPreview(QWidget* parent = nullptr);
  ~KvReportPreview() override;

  void setReport(std::shared_ptr<const KvPreparedReport> report);
  const KvPreparedReport* report() const { return report_.get(); }

  ZoomMode zoomMode() const { return mode_; }
  void setZoomMode(ZoomMode mode);
  // Percent of the real size (100 = 1 mm on screen is 1 mm at the screen's dpi).
  double zoom() const;
  void setZoom(double percent);
  void zoomIn();
  void zoomOut();

  int pageCount() const;
  int currentPage() const;  // 0-based
  void setCurrentPage(int page);
  QString pageText() const;  // "Strona %1 z %2"

  // Finds the next text containing `text` (any case) after the last hit;
  // false (and "Nie znaleziono tekstu") when there is none.
  bool find(const QString& text);
  bool findNext();
  QString findText() const { return findText_; }
  // The pages painted by the last paint (for tests).
  QList<int> paintedPages() const;
  QWidget* canvas() const;

 signals:
  void currentPageChanged(int page);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class KvPreviewCanvas;
  void updateStatus();
  void startFind();

  std::shared_ptr<const KvPreparedReport> report_;
  KvPreviewCanvas* canvas_;
  QLineEdit* findEdit_;
  QLabel* status_;
  ZoomMode mode_ = zmPageWidth;
  double percent_ = 100;
  QString findText_;
  int hitPage_ = -1, hitItem_ = -1;
};
