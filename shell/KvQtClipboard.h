#pragma once
// The desktop clipboard behind the scripts' CLIPBOARD.

#include "scripting/KvClipboard.h"

class KvQtClipboard : public IKvClipboard {
 public:
  QString text() const override;
  void setText(const QString& text) override;
  void clear() override;
  bool hasFormat(int format) const override;
};
