#include "framework/ui/views/pdf/TKvPDFViewer.h"

#include "framework/ui/views/KvDocumentFieldLink.h"

TKvPDFViewer::TKvPDFViewer(QWidget* parent)
    : KvPdfViewer(parent), link_(std::make_unique<KvDocumentFieldLink>(QStringLiteral("Pole %1 nie zawiera dokumentu PDF"))) {
  link_->OnShow = [this](const QByteArray& bytes) { return loadBytes(bytes); };
  link_->OnClear = [this] { clearDocument(); };
  link_->OnSave = [this] { return bytes(); };
  link_->OnStateChanged = [this] { setMessage(link_->Message()); };
}

TKvPDFViewer::~TKvPDFViewer() {
  // The link goes first, so no notification reaches a half-destroyed viewer.
  link_->setDataSource(nullptr);
  link_.reset();
}

KvDataSource* TKvPDFViewer::DataSource() const { return link_->dataSource(); }

void TKvPDFViewer::SetDataSource(KvDataSource* source) {
  if (source == link_->dataSource()) return;
  link_->setDataSource(source);
  LoadFromField();
}

QString TKvPDFViewer::Field() const { return link_->FieldName(); }

void TKvPDFViewer::SetField(const QString& name) { link_->SetFieldName(name); }

bool TKvPDFViewer::Loading() const { return link_->Loading(); }

bool TKvPDFViewer::Saving() const { return link_->Saving(); }

void TKvPDFViewer::LoadFromField() { link_->LoadFromField(); }

void TKvPDFViewer::SaveToField() { link_->SaveToField(true); }
