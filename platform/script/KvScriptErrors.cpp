#include "platform/script/KvScriptErrors.h"

KvScriptError::KvScriptError(QString message, QString className, int line, int col)
    : m_message(std::move(message)), m_className(std::move(className)), m_line(line), m_col(col) {
  rebuild();
}

void KvScriptError::setPosition(int line, int col) {
  m_line = line;
  m_col = col;
  rebuild();
}

void KvScriptError::rebuild() {
  QString text = m_message;
  if (m_line > 0) text += QStringLiteral(" (%1:%2)").arg(m_line).arg(m_col);
  m_what = text.toStdString();
}
