#include "framework/ui/views/richtext/TKvRichEditControl.h"

#include "framework/ui/views/KvDocumentFieldLink.h"
#include "platform/base/KvError.h"
#include "platform/os/KvSpellDictionary.h"
#include "platform/widgets/richtext/KvRtf.h"

#include <QtGui/QTextDocument>

TKvRichEditControl::TKvRichEditControl(QWidget* parent)
    : KvRichEdit(parent), TKvDocumentControl(QStringLiteral("Pole %1 nie zawiera dokumentu RTF"), false) {
  setLineWrapMode(QTextEdit::WidgetWidth);
  KvDocumentFieldLink* link = DataLink();
  link->OnShow = [this](const QByteArray& bytes) {
    if (!KvRtf::isRtf(bytes)) return false;
    try {
      setRtf(bytes);
    } catch (const EKvError&) {
      return false;
    }
    return true;
  };
  link->OnClear = [this] { clearDocument(); };
  link->OnSave = [this] { return rtf(); };
  link->OnStateChanged = [this] { updateReadOnly(); };
  connect(this, &KvRichEdit::userChanged, this, &TKvRichEditControl::onUserChanged);
  // Every change the user makes is written at once: the document never
  // stays modified.
  connect(document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
    if (modified && !Loading()) document()->setModified(false);
  });
  setSpellDictionary(&KvSpellDictionary::instance());
  updateReadOnly();
}

// The link goes first, so no notification reaches a half-destroyed editor.
TKvRichEditControl::~TKvRichEditControl() { ReleaseLink(); }

void TKvRichEditControl::onUserChanged() {
  if (!DataLink() || DataLink()->UserChanged()) return;
  // The record could not take the change: show its document again.
  if (!Loading()) LoadFromField();
}

void TKvRichEditControl::updateReadOnly() {
  setReadOnly(!DataLink() || DataLink()->ReadOnly());
  setPlaceholderText(Message());
}
