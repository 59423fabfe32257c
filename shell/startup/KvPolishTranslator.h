#pragma once
// The Polish texts of Qt's own dialogs and button boxes (Yes, No, Cancel,
// the message box titles...), installed once for the whole process.

#include <QtCore/QTranslator>

class KvPolishTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }
};
