/*
 * Forwards the text and format calls of TClipboard to one shared backend, so all instances see the
 * same content. The slot starts with the in-memory clipboard and install() always refills it,
 * which is why backend() can dereference it unchecked.
 */
#include "scripting/KvClipboard.h"

#include <QtCore/QPointer>

namespace {
std::unique_ptr<IKvClipboard>& backendSlot() {
  static std::unique_ptr<IKvClipboard> b = std::make_unique<KvMemoryClipboard>();
  return b;
}
}  // namespace

TClipboard::TClipboard(QObject* parent) : QObject(parent) {}

QString TClipboard::AsText() const { return backend().text(); }
void TClipboard::SetAsText(const QString& text) { backend().setText(text); }
void TClipboard::Clear() { backend().clear(); }
bool TClipboard::HasFormat(int format) const { return backend().hasFormat(format); }

TClipboard* TClipboard::instance() {
  // If the object is deleted elsewhere the QPointer turns null and the next call makes a new one.
  static QPointer<TClipboard> one;
  if (one.isNull()) one = new TClipboard();
  return one.data();
}

std::unique_ptr<IKvClipboard> TClipboard::install(std::unique_ptr<IKvClipboard> backend) {
  auto previous = std::move(backendSlot());
  backendSlot() = backend ? std::move(backend) : std::make_unique<KvMemoryClipboard>();
  return previous;
}

IKvClipboard& TClipboard::backend() { return *backendSlot(); }
