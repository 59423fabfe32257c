/*
 * Gives a new text its default font: black DejaVu Sans, size 10.
 */
#include "platform/report/template/TKvReportObjects.h"

TKvReportText::TKvReportText(QObject* owner) : TKvReportView(owner), font_(new TFont(this)) {
  font_->SetName(QStringLiteral("DejaVu Sans"));
  font_->SetSize(10);
  font_->SetColor(clBlack);
}
