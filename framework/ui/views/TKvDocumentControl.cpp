/*
 * Passes the calls of a document control on to the link that ties it to a field of the data
 * source. The link lives from construction until ReleaseLink; after that, reads give null, false
 * or empty values and the other calls do nothing.
 */
#include "framework/ui/views/TKvDocumentControl.h"

#include "framework/ui/views/KvDocumentFieldLink.h"

TKvDocumentControl::TKvDocumentControl(const QString& badDocument, bool saveOnlyChanged)
    : link_(std::make_unique<KvDocumentFieldLink>(badDocument)), saveOnlyChanged_(saveOnlyChanged) {}

// Does nothing when a derived destructor has already released the link.
TKvDocumentControl::~TKvDocumentControl() { ReleaseLink(); }

void TKvDocumentControl::ReleaseLink() {
  if (!link_) return;
  // The link leaves its data source before it is destroyed.
  link_->setDataSource(nullptr);
  link_.reset();
}

KvDataSource* TKvDocumentControl::DataSource() const { return link_ ? link_->dataSource() : nullptr; }

void TKvDocumentControl::SetDataSource(KvDataSource* source) {
  if (!link_ || source == link_->dataSource()) return;
  link_->setDataSource(source);
  // Reached only when the source really changes; setting the same one again does not reload the
  // document.
  LoadFromField();
}

QString TKvDocumentControl::Field() const { return link_ ? link_->FieldName() : QString(); }

void TKvDocumentControl::SetField(const QString& name) {
  if (link_) link_->SetFieldName(name);
}

bool TKvDocumentControl::Loading() const { return link_ && link_->Loading(); }

bool TKvDocumentControl::Saving() const { return link_ && link_->Saving(); }

QString TKvDocumentControl::Message() const { return link_ ? link_->Message() : QString(); }

void TKvDocumentControl::LoadFromField() {
  if (link_) link_->LoadFromField();
}

void TKvDocumentControl::SaveToField() {
  if (link_) link_->SaveToField(saveOnlyChanged_);
}
