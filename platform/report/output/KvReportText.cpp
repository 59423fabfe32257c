#include "platform/report/output/KvReportText.h"

#include "platform/base/KvError.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/output/KvReportFiles.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kCol = 25.4 / 10;  // mm per character

int col(double mm) { return int(std::lround(mm / kCol)); }

struct Grid {
  QList<QString> lines;
  QList<QList<bool>> used;  // cells something was put in (a blank of a text counts)
  void put(int r, int c, QChar ch, bool frame = false) {
    if (r < 0 || c < 0) return;
    while (lines.size() <= r) {
      lines << QString();
      used << QList<bool>();
    }
    QString& l = lines[r];
    if (l.size() <= c) l += QString(c + 1 - l.size(), QLatin1Char(' '));
    QList<bool>& u = used[r];
    while (u.size() <= c) u << false;
    // Frames meet in corners.
    if (frame && (l[c] == u'-' || l[c] == u'|' || l[c] == u'+') && l[c] != ch) ch = u'+';
    l[c] = ch;
    u[c] = true;
  }
};

// Lines are not a fixed grid: every text line and every horizontal frame
// edge gets a line of its own, in the order of their positions (edges at the
// same height share one), so rows never overwrite each other.
struct LineKeys {
  std::map<std::pair<long, int>, int> index;
  static std::pair<long, int> edge(double mm) { return {std::lround(mm * 10), 0}; }
  static std::pair<long, int> text(double mm) { return {std::lround(mm * 10), 1}; }
  void add(std::pair<long, int> k) { index.emplace(k, 0); }
  void number() {
    int n = 0;
    for (auto& [k, v] : index) v = n++;
  }
  int operator[](std::pair<long, int> k) const { return index.at(k); }
};

QString pageText(const KvPreparedPage& page) {
  LineKeys keys;
  auto textLineY = [](const KvPrimitive& item, int i) { return item.box.top() + i * std::max(item.lineHeight, 0.1); };
  for (const KvPrimitive& item : page.items) {
    // Edges nothing is drawn on give lines that are dropped as empty.
    keys.add(LineKeys::edge(item.box.top()));
    keys.add(LineKeys::edge(item.box.bottom()));
    if (item.kind == KvPrimitive::Text)
      for (int i = 0; i < item.lines.size(); ++i) keys.add(LineKeys::text(textLineY(item, i)));
  }
  keys.number();
  Grid g;
  for (const KvPrimitive& item : page.items) {
    const int c0 = col(item.box.left());
    const int top = keys[LineKeys::edge(item.box.top())];
    const int bottom = keys[LineKeys::edge(item.box.bottom())];
    if (item.kind == KvPrimitive::Text) {
      // Side frames stand on the box's edge columns (neighbours share them).
      const auto f = item.frame;
      const int left = c0, right = std::max(c0 + 1, col(item.box.right()));
      // Without a right frame the box's last column stays blank: a text
      // never runs into the next box, whatever its alignment.
      const int first = f.testFlag(KvReportEnums::ftLeft) ? left + 1 : left;
      const int last = f.testFlag(KvReportEnums::ftRight) ? right - 1 : std::max(first, right - 2);
      const int width = std::max(0, last - first + 1);
      for (int i = 0; i < item.lines.size(); ++i) {
        const int r = keys[LineKeys::text(textLineY(item, i))];
        const QString text = item.lines[i].left(width);
        int start = first;
        if (item.hAlign == KvReportEnums::haRight) start = first + width - text.size();
        else if (item.hAlign == KvReportEnums::haCenter) start = first + (width - text.size()) / 2;
        for (int k = 0; k < text.size(); ++k) g.put(r, start + k, text[k]);
      }
      if (f) {
        const int ft = top, fb = bottom;
        if (f.testFlag(KvReportEnums::ftTop))
          for (int c = left; c <= right; ++c) g.put(ft, c, c == left || c == right ? u'+' : u'-', true);
        if (f.testFlag(KvReportEnums::ftBottom))
          for (int c = left; c <= right; ++c) g.put(fb, c, c == left || c == right ? u'+' : u'-', true);
        if (f.testFlag(KvReportEnums::ftLeft))
          for (int r2 = ft; r2 <= fb; ++r2) g.put(r2, left, r2 == ft || r2 == fb ? u'+' : u'|', true);
        if (f.testFlag(KvReportEnums::ftRight))
          for (int r2 = ft; r2 <= fb; ++r2) g.put(r2, right, r2 == ft || r2 == fb ? u'+' : u'|', true);
      }
    } else if (item.kind == KvPrimitive::Line) {
      if (top == bottom)
        for (int c = c0; c <= col(item.box.right()); ++c) g.put(top, c, u'-', true);
      else if (c0 == col(item.box.right()))
        for (int r = top; r <= bottom; ++r) g.put(r, c0, u'|', true);
    } else if (item.kind == KvPrimitive::Rect) {
      const int left = c0, right = col(item.box.right());
      for (int c = left; c <= right; ++c) {
        g.put(top, c, c == left || c == right ? u'+' : u'-', true);
        g.put(bottom, c, c == left || c == right ? u'+' : u'-', true);
      }
      for (int r = top + 1; r < bottom; ++r) {
        g.put(r, left, u'|', true);
        g.put(r, right, u'|', true);
      }
    }
  }
  // Columns nothing was put in on any line: those left of everything are
  // dropped, a run of them between two used columns becomes one blank (so
  // boxes apart on the page stay apart), the same on every line (so columns
  // stay aligned). Then empty lines are dropped.
  int width = 0;
  for (const QString& l : g.lines) width = std::max(width, int(l.size()));
  QList<bool> used(width, false);
  for (int r = 0; r < g.used.size(); ++r)
    for (int c = 0; c < g.used[r].size(); ++c)
      if (g.used[r][c]) used[c] = true;
  QList<bool> keep(width, false);
  bool seen = false;
  for (int c = 0; c < width; ++c) {
    keep[c] = used[c] || (seen && c > 0 && used[c - 1]);
    seen = seen || used[c];
  }
  QStringList out;
  for (const QString& l : g.lines) {
    QString s;
    for (int c = 0; c < l.size(); ++c)
      if (keep[c]) s += l[c];
    while (s.endsWith(u' ')) s.chop(1);
    if (!s.isEmpty()) out << s;
  }
  return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace

QString kvReportToText(const KvPreparedReport& report) {
  QStringList pages;
  for (const KvPreparedPage& p : report.pages) pages << pageText(p);
  return pages.join(QLatin1Char('\f'));
}

QString kvExportText(const KvPreparedReport& report, const QString& fileName) {
  const QByteArray bytes = kvReportToText(report).toUtf8();
  kvWriteFileSafely(fileName, [&](const QString& temp) {
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
      throw EKvError(f.errorString());
  });
  return fileName;
}
