#pragma once
// The locate request a page-link command posts to the opened page form with
// WM_KV_LOCATE_RECORD (the event owns it; the form takes it over): find the
// row whose KeyFields hold Values in the data source named Dataset.

#include <QtCore/QString>
#include <QtCore/QVariant>

struct KV_PAGE_LINK_INFORMATION {
  void* SourcePageAddress = nullptr;
  void* SourceEditorAddress = nullptr;
  void* MainFormTabAddress = nullptr;
  QString Dataset;
  bool ErrorIfNotFound = false;
  QString KeyFields;
  bool Feedback = false;
  QVariant Values;
};
