/*
 * Binds a blob field link to the viewer through callbacks set in the constructor: showing loads
 * the bytes, clearing empties the view, saving hands the current bytes back, and a state change
 * displays the link's message.
 */
#include "framework/ui/views/pdf/TKvPDFViewer.h"

#include "framework/ui/views/KvDocumentFieldLink.h"

TKvPDFViewer::TKvPDFViewer(QWidget* parent)
    : KvPdfViewer(parent), TKvDocumentControl(QStringLiteral("Pole %1 nie zawiera dokumentu PDF"), true) {
  KvDocumentFieldLink* link = DataLink();
  link->OnShow = [this](const QByteArray& bytes) { return loadBytes(bytes); };
  link->OnClear = [this] { clearDocument(); };
  link->OnSave = [this] { return bytes(); };
  link->OnStateChanged = [this] { setMessage(Message()); };
}

// The link goes first, so no notification reaches a half-destroyed viewer.
TKvPDFViewer::~TKvPDFViewer() { ReleaseLink(); }
