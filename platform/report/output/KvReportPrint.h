#pragma once
// Printing prepared pages through QPrinter without a dialog: the default
// printer, or a named one matched without regard to case in the catalogue of
// installed printers. Long-edge duplex.

#include <QtCore/QStringList>

#include <memory>

class KvPreparedReport;
class QPrinter;

// The installed printers (QPrinterInfo in the program; tests give their own).
class KvPrinterCatalogue {
 public:
  virtual ~KvPrinterCatalogue() = default;
  virtual QStringList names() const = 0;
  virtual QString defaultName() const = 0;
  // The system's catalogue.
  static std::unique_ptr<KvPrinterCatalogue> system();
};

// The installed name for `name` (any case); an empty name gives the default
// printer. Raises "Nie znaleziono drukarki %s (%s)" with the installed names
// each followed by ";".
QString kvResolvePrinter(const QString& name, const KvPrinterCatalogue& catalogue);
// Prints on a printer that is set up (tests give one writing PDF). True when done.
bool kvPrintPages(const KvPreparedReport& report, QPrinter& printer);
// Resolves the name, then prints on that printer with long-edge duplex.
bool kvPrintReport(const KvPreparedReport& report, const QString& printerName, const KvPrinterCatalogue& catalogue);
