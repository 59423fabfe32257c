#pragma once
// Draws a prepared page on any painter (screen, PDF, printer) at a scale of
// device pixels per millimetre, from the lines the preparation laid out.

class QPainter;
struct KvPreparedPage;
struct KvPrimitive;

class KvPagePainter {
 public:
  // The page's top left at the painter's origin.
  static void paint(QPainter& painter, const KvPreparedPage& page, double pxPerMm);
  static void paintItem(QPainter& painter, const KvPrimitive& item, double pxPerMm);
};
