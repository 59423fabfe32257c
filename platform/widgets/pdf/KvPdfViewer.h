#pragma once
// A PDF viewer over a document read from bytes: pages one under another,
// fitted to the width; PgUp/PgDn, Home/End move by pages; Ctrl+wheel and
// Ctrl++ / Ctrl+- zoom, Ctrl+0 fits the width again. Text cannot be
// selected. The viewer keeps the bytes it loaded, so the document can be
// written back exactly as it came. A message (for example why nothing is
// shown) can be put over the empty view.

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtPdfWidgets/QPdfView>

class QLabel;
class QPdfDocument;

class KvPdfViewer : public QPdfView {
  Q_OBJECT
 public:
  explicit KvPdfViewer(QWidget* parent = nullptr);
  ~KvPdfViewer() override;

  // Shows the document the bytes hold; false, with an empty view, when
  // they hold no readable PDF.
  bool loadBytes(const QByteArray& bytes);
  // Shows nothing.
  void clearDocument();
  // The bytes of the document shown (empty when none is).
  const QByteArray& bytes() const { return bytes_; }
  bool hasDocument() const;
  int pageCount() const;
  QPdfDocument* pdf() const { return document_; }

  // The page at the top of the view, and moving there.
  int currentPage() const;
  void goToPage(int page);
  void zoomIn();
  void zoomOut();
  void fitToWidth();

  // A text shown in the middle of the view (empty: none).
  void setMessage(const QString& text);
  QString message() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void zoomBy(double factor);
  void placeMessage();

  QPdfDocument* document_;
  QBuffer buffer_;
  QByteArray bytes_;
  QLabel* message_;
};
