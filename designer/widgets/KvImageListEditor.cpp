/*
 * Lets the user edit a list of icons as pixmaps and turns them back into stored text on OK. The
 * constructor decodes the text into images_, which is the working copy; the list widget is only a
 * view that refill rebuilds after each edit. Row numbers and indexes into images_ therefore have
 * to agree, and the edits rely on that. Each edit sets changed_, which decides whether Text
 * encodes the images anew or returns the original string.
 */
#include "designer/widgets/KvImageListEditor.h"

#include "platform/base/KvUiService.h"
#include "shell/pages/KvPageImageList.h"

#include <QtCore/QFileInfo>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

KvImageListEditor::KvImageListEditor(const QString& text, int size, Setter setter, QWidget* parent)
    : TKvBaseForm(QStringLiteral("KvImageListEditor"), parent), size_(size), original_(text),
      setter_(std::move(setter)) {
  setWindowTitle(QStringLiteral("Edycja ikon %1x%1").arg(size));
  resize(420, 320);
  KvPageImageList list(size);
  list.SetText(text);
  for (int i = 0; i < list.Count(); ++i) images_ << list.Pixmap(i);

  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("lvImages"));
  list_->setViewMode(QListView::IconMode);
  // Cells are at least 32 pixels wide and high: a list of 16 pixel icons gets 32, one of 48 gets
  // 48.
  list_->setIconSize(QSize(qMax(size, 32), qMax(size, 32)));
  // Icon mode would otherwise let thumbnails be dragged about, and the view would no longer show
  // the order held in images_.
  list_->setMovement(QListView::Static);
  list_->setResizeMode(QListView::Adjust);
  layout->addWidget(list_, 1);

  auto* buttons = new QHBoxLayout;
  // Returns the button so that the OK line below can make it the default one.
  auto button = [&](const char* name, const QString& caption, std::function<void()> run) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    connect(b, &QPushButton::clicked, this, std::move(run));
    buttons->addWidget(b);
    return b;
  };
  button("btnAdd", QStringLiteral("Dodaj..."), [this] { AddFromDialog(); });
  button("btnDelete", QStringLiteral("Usuń"), [this] { DeleteCurrent(); });
  button("btnUp", QStringLiteral("W lewo"), [this] { Move(-1); });
  button("btnDown", QStringLiteral("W prawo"), [this] { Move(1); });
  buttons->addStretch(1);
  button("btnOK", QStringLiteral("OK"), [this] { Accept(); })->setDefault(true);
  button("btnCancel", QStringLiteral("Anuluj"), [this] { setModalResult(mrCancel); });
  layout->addLayout(buttons);
  refill(images_.isEmpty() ? -1 : 0);
}

// Rebuilds the thumbnails from images_, labelled from 0. A current of -1 or beyond the end selects
// nothing, which is what an empty list needs.
void KvImageListEditor::refill(int current) {
  list_->clear();
  for (int i = 0; i < images_.size(); ++i) {
    auto* item = new QListWidgetItem(QIcon(images_.at(i)), QString::number(i), list_);
    item->setData(Qt::UserRole, i);
  }
  if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
}

// A file that does not decode leaves images_ and changed_ as they were. The scaled size has to be
// set before read, because that is when the vector image is drawn.
bool KvImageListEditor::AddFile(const QString& path) {
  QImageReader reader(path);
  // Vector images are drawn at the list's size rather than scaled afterwards.
  if (reader.format() == "svg" || QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
    reader.setScaledSize(QSize(size_, size_));
  const QImage image = reader.read();
  if (image.isNull()) {
    KvUiService::instance().showError(QStringLiteral("Nie można wczytać obrazu z pliku %1").arg(path));
    return false;
  }
  // Scaled as the list stores it, so what is shown is what is saved.
  KvPageImageList one(size_);
  one.Add(QPixmap::fromImage(image));
  images_ << one.Pixmap(0);
  changed_ = true;
  refill(int(images_.size()) - 1);
  return true;
}

void KvImageListEditor::AddFromDialog() {
  const QString path = KvUiService::instance().openFileName(
      QStringLiteral("Dodaj obraz"), QStringLiteral("Obrazy (*.png;*.svg;*.ico)|*.png;*.svg;*.ico"));
  if (!path.isEmpty()) AddFile(path);
}

void KvImageListEditor::DeleteCurrent() {
  const int row = list_->currentRow();
  if (row < 0 || row >= images_.size()) return;
  images_.removeAt(row);
  changed_ = true;
  // Selects the image that slid into the freed row, or the new last one: deleting row 2 of three
  // gives qMin(2, 1) = 1, and deleting the only image gives -1.
  refill(qMin(row, int(images_.size()) - 1));
}

void KvImageListEditor::Move(int step) {
  const int row = list_->currentRow();
  const int to = row + step;
  // The row needs its own test: with nothing selected it is -1, and a step of 1 would make the
  // target 0, which looks valid.
  if (row < 0 || to < 0 || to >= images_.size()) return;
  images_.move(row, to);
  changed_ = true;
  refill(to);
}

// Without an edit the original string is returned untouched, so text that could not be decoded is
// not replaced by an empty list. Moving an image and moving it back still counts as a change.
QString KvImageListEditor::Text() const {
  if (!changed_) return original_;
  KvPageImageList list(size_);
  for (const QPixmap& p : images_) list.Add(p);
  return list.Text();
}

// The setter runs before the form closes, and only after an edit; an unchanged list closes with
// mrOk and writes nothing.
void KvImageListEditor::Accept() {
  if (changed_ && setter_) setter_(Text());
  setModalResult(mrOk);
}
