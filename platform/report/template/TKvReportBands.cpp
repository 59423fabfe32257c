/*
 * Gives each band its child lists and finds a data band's parts by class. The class name passed to
 * a list limits what it accepts.
 */
#include "platform/report/template/TKvReportBands.h"

TKvReportBand::TKvReportBand(QObject* owner)
    : TKvReportComponent(owner), objects_(new TKvReportObjectList(this, "TKvReportView")) {}

TKvDataBand::TKvDataBand(QObject* owner)
    : TKvReportBand(owner), bands_(new TKvReportObjectList(this, "TKvReportBand")) {}

TKvDataHeader* TKvDataBand::Header() const {
  const auto l = bands_->OfType<TKvDataHeader>();
  return l.isEmpty() ? nullptr : l.first();
}

TKvDataFooter* TKvDataBand::Footer() const {
  const auto l = bands_->OfType<TKvDataFooter>();
  return l.isEmpty() ? nullptr : l.first();
}

// Headers and footers do not derive from TKvDataBand, so only nested data bands match.
TKvDataBand* TKvDataBand::Detail() const {
  const auto l = bands_->OfType<TKvDataBand>();
  return l.isEmpty() ? nullptr : l.first();
}
