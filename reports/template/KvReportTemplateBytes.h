#pragma once
// Report templates as bytes: the template object's definition document,
// uncompressed, with child objects and without defaults. Before anything is
// read the bytes are checked to be our marked document; empty bytes are a new
// template.

#include <QtCore/QByteArray>

#include <memory>

class TKvReportTemplate;

// "Nieobsługiwany format szablonu raportu [%s]: ..." for bytes that are not
// our document (not XML, another document element, compressed or binary: the
// templates of other programs); a newer version names both numbers; an
// unknown class inside names the class and the object. Nothing is imported
// on any of these.
std::unique_ptr<TKvReportTemplate> KvLoadReportTemplate(const QByteArray& bytes);
QByteArray KvSaveReportTemplate(const TKvReportTemplate& report);
// Only the check of KvLoadReportTemplate (raises as it does).
void KvCheckReportTemplate(const QByteArray& bytes);
