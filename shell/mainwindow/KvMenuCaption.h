#pragma once
// Menu captions shown in the navigation bar: a single "&" (an accelerator
// mark) is dropped, "&&" shows as one "&", and a trailing "&" becomes "_".

#include <QtCore/QString>

QString kvNavBarCaption(const QString& caption);
