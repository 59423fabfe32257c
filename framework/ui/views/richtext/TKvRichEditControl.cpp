#include "framework/ui/views/richtext/TKvRichEditControl.h"

#include "framework/ui/views/KvDocumentFieldLink.h"
#include "platform/base/KvError.h"
#include "platform/os/KvSpellDictionary.h"
#include "platform/widgets/richtext/KvRtf.h"

#include <QtGui/QTextDocument>

TKvRichEditControl::TKvRichEditControl(QWidget* parent)
    : KvRichEdit(parent), link_(std::make_unique<KvDocumentFieldLink>(QStringLiteral("Pole %1 nie zawiera dokumentu RTF"))) {
  setLineWrapMode(QTextEdit::WidgetWidth);
  link_->OnShow = [this](const QByteArray& bytes) {
    if (!KvRtf::isRtf(bytes)) return false;
    try {
      setRtf(bytes);
    } catch (const EKvError&) {
      return false;
    }
    return true;
  };
  link_->OnClear = [this] { clearDocument(); };
  link_->OnSave = [this] { return rtf(); };
  link_->OnStateChanged = [this] { updateReadOnly(); };
  connect(this, &KvRichEdit::userChanged, this, &TKvRichEditControl::onUserChanged);
  // Every change the user makes is written at once: the document never
  // stays modified.
  connect(document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
    if (modified && !link_->Loading()) document()->setModified(false);
  });
  setSpellDictionary(&KvSpellDictionary::instance());
  updateReadOnly();
}

TKvRichEditControl::~TKvRichEditControl() {
  link_->setDataSource(nullptr);
  link_.reset();
}

KvDataSource* TKvRichEditControl::DataSource() const { return link_->dataSource(); }

void TKvRichEditControl::SetDataSource(KvDataSource* source) {
  if (source == link_->dataSource()) return;
  link_->setDataSource(source);
  LoadFromField();
}

QString TKvRichEditControl::Field() const { return link_->FieldName(); }

void TKvRichEditControl::SetField(const QString& name) { link_->SetFieldName(name); }

bool TKvRichEditControl::Loading() const { return link_->Loading(); }

bool TKvRichEditControl::Saving() const { return link_->Saving(); }

QString TKvRichEditControl::Message() const { return link_->Message(); }

void TKvRichEditControl::LoadFromField() { link_->LoadFromField(); }

void TKvRichEditControl::SaveToField() { link_->SaveToField(false); }

void TKvRichEditControl::onUserChanged() {
  if (!link_->UserChanged()) {
    // The record could not take the change: show its document again.
    if (!link_->Loading()) LoadFromField();
    return;
  }
}

void TKvRichEditControl::updateReadOnly() {
  setReadOnly(link_->ReadOnly());
  const QString message = link_->Message();
  setPlaceholderText(message);
}
