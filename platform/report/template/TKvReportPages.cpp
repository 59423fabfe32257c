#include "platform/report/template/TKvReportPages.h"

#include <algorithm>

TKvReportPage::TKvReportPage(QObject* owner)
    : TKvReportPageBase(owner), bands_(new TKvReportObjectList(this, "TKvReportBand")) {}

double TKvReportPage::PageWidth() const {
  const double a = std::min(m_PaperWidth, m_PaperHeight), b = std::max(m_PaperWidth, m_PaperHeight);
  return m_Orientation == KvReportEnums::poLandscape ? b : a;
}

double TKvReportPage::PageHeight() const {
  const double a = std::min(m_PaperWidth, m_PaperHeight), b = std::max(m_PaperWidth, m_PaperHeight);
  return m_Orientation == KvReportEnums::poLandscape ? a : b;
}

TKvDialogPage::TKvDialogPage(QObject* owner)
    : TKvReportPageBase(owner), controls_(new TKvReportObjectList(this, "TKvDialogControl")) {}
