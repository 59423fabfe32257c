/*
 * Builds each page kind with its own child list and works out the printed paper size from the
 * stored size and the orientation.
 */
#include "platform/report/template/TKvReportPages.h"

#include <algorithm>

TKvReportPage::TKvReportPage(QObject* owner)
    : TKvReportPageBase(owner), bands_(new TKvReportObjectList(this, "TKvReportBand")) {}

double TKvReportPage::PageWidth() const {
  // With 210 by 297 stored, landscape gives 297 across and 210 down; paper already stored wider
  // than high stays as it is.
  if (m_Orientation == KvReportEnums::poLandscape) return std::max(m_PaperWidth, m_PaperHeight);
  return m_PaperWidth;
}

double TKvReportPage::PageHeight() const {
  if (m_Orientation == KvReportEnums::poLandscape) return std::min(m_PaperWidth, m_PaperHeight);
  return m_PaperHeight;
}

TKvDialogPage::TKvDialogPage(QObject* owner)
    : TKvReportPageBase(owner), controls_(new TKvReportObjectList(this, "TKvDialogControl")) {}
