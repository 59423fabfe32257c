/*
 * Writes a grid view to a file in two stages: collect takes a snapshot of the visible columns, the
 * lines to print and the footer, and then the writer of the chosen format walks it. The snapshot
 * holds store row numbers, not cell values, so the writers read each cell from the data set
 * through the controller, and the rows must not be renumbered between the stages. Text, HTML and
 * XML are built whole in memory, while the workbook library writes XLSX to a path by itself.
 * Failures detected on the way leave through fail as EKvError.
 */
#include "platform/widgets/grid/KvGridExport.h"

#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTextStream>

#include <xlsxwriter.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

// Declared ahead because xmlCell calls it before its definition, which stands outside the unnamed
// namespace and so has external linkage.
QString kvGridNumberText(const QVariant& v);

namespace {

// One exported line: a group heading or a data row.
struct Line {
  // A data row gets the level of its group plus one; it stays 0 when the grid is not grouped.
  int level = 0;
  int storeRow = -1;  // -1: a group heading
  QString text;       // group heading
};

// The snapshot shared by the writers. The columns, captions and widths run in parallel, and so do
// the three footer lists when there is a footer, so one index serves them all.
struct Sheet {
  std::vector<int> columns;  // controller columns, in shown order
  QStringList captions;
  std::vector<int> widths;  // pixels
  std::vector<Line> lines;
  QStringList footer;  // empty when no footer
  // A footer cell's number (null: text only) and its FormatFloat picture.
  std::vector<QVariant> footerNumbers;
  QStringList footerFormats;
  // Number of grouping columns; writeXlsx compares it with zero to decide whether rows get an
  // outline level.
  int groupLevels = 0;
};

// Lines come from the controller's groups and data rows, not from the rows on screen, so the rows
// of a collapsed group are exported too.
Sheet collect(const KvGridTableView& view, bool selectedOnly) {
  Sheet s;
  KvGridDataController* c = view.controller();
  for (int i : view.columnOrder()) {
    const KvGridColumn* col = c->column(i);
    if (!col->visible) continue;
    s.columns.push_back(i);
    s.captions << col->headerText();
    s.widths.push_back(col->width);
  }
  // Filled only for a selected-rows export; otherwise the tests below stop at selectedOnly and
  // never look into it.
  QSet<int> chosen;
  if (selectedOnly)
    for (int sr : view.selectedStoreRows()) chosen.insert(sr);
  const auto& data = c->dataRows();
  // Takes positions in dataRows, not store rows: first 4 with count 3 looks at positions 4, 5 and
  // 6 and tests the store row found at each. Without a selection a group counts as soon as it has
  // a row.
  auto wanted = [&](int first, int count) {
    if (!selectedOnly) return count > 0;
    for (int i = first; i < first + count; ++i)
      if (chosen.contains(data[static_cast<size_t>(i)])) return true;
    return false;
  };
  if (c->groupCount() == 0) {
    for (int sr : data)
      if (!selectedOnly || chosen.contains(sr)) s.lines.push_back({0, sr, {}});
  } else {
    s.groupLevels = static_cast<int>(c->groupingColumns().size());
    // Groups in the order shown, every group open.
    std::vector<int> top;
    for (int g = 0; g < c->groupCount(); ++g)
      if (c->group(g).parent < 0) top.push_back(g);
    // Depth first: the heading, then the subgroups, or the data rows when there are none. A group
    // without a wanted row returns before its heading is added, which drops its whole subtree, so
    // a parent's range has to cover the rows of its subgroups. It is a std::function because a
    // lambda held by auto cannot call itself by name.
    std::function<void(int)> walk = [&](int g) {
      const auto& gr = c->group(g);
      if (!wanted(gr.first, gr.count)) return;
      s.lines.push_back({gr.level, -1, c->groupHeading(g)});
      if (!gr.children.empty()) {
        for (int ch : gr.children) walk(ch);
        return;
      }
      for (int i = gr.first; i < gr.first + gr.count; ++i) {
        const int sr = data[static_cast<size_t>(i)];
        if (!selectedOnly || chosen.contains(sr)) s.lines.push_back({gr.level + 1, sr, {}});
      }
    };
    // The shown order of top groups: as the rows list them.
    std::vector<int> shownTop;
    for (int r = 0; r < c->rowCount(); ++r)
      if (c->isGroupRow(r) && c->group(c->groupOfRow(r)).parent < 0) shownTop.push_back(c->groupOfRow(r));
    for (int g : shownTop) walk(g);
  }
  if (c->hasFooter())
    for (int i : s.columns) {
      // All three footer lists grow by one for each visible column, with an invalid variant or an
      // empty string as filler, so their indexes keep matching columns.
      s.footer << c->footerText(i);
      const KvGridColumn* col = c->column(i);
      const QVariant v = c->footerValue(i);
      const bool number = col->footerKind != KvGridSummaryKind::None && !kvIsNull(v) && kvVarIsNumeric(v);
      s.footerNumbers.push_back(number ? v : QVariant());
      // A count carries no picture and gets the plain bold format in writeXlsx; with a two-decimal
      // picture of the column, 5 rows would show as 5.00.
      s.footerFormats << (col->footerKind == KvGridSummaryKind::Count ? QString() : col->footerFormat);
    }
  return s;
}

// A column without a field gives empty text rather than being left out, so the cells after it stay
// under their captions.
QString cellText(const KvGridDataController* c, int storeRow, int column) {
  const KvGridColumn* col = c->column(column);
  if (!col->field || !c->dataSet()) return {};
  return c->dataSet()->rowText(storeRow, col->field, true);
}

// The typed counterpart of cellText. Null stands for a missing field or data set, and the typed
// writers treat it like a null in the data.
QVariant cellValue(const KvGridDataController* c, int storeRow, int column) {
  const KvGridColumn* col = c->column(column);
  if (!col->field || !c->dataSet()) return kvNull();
  return c->dataSet()->rowValue(storeRow, col->field);
}

// Never returns, so a caller can use it as a guard and go on without an else. Both texts go into
// one arg call, so a file name that contains %2 is not taken for the second placeholder.
[[noreturn]] void fail(const QString& fileName, const QString& why) {
  throw EKvError(QStringLiteral("Nie zapisano pliku %1: %2").arg(fileName, why));
}

// --- text: tab-separated, CSV quoting -----------------------------------------------

QString quoted(const QString& v) {
  // Only text with a tab, quote or line break is wrapped. Inner quotes are doubled before the
  // outer ones are added: a"b becomes "a""b".
  if (!v.contains(u'\t') && !v.contains(u'"') && !v.contains(u'\n') && !v.contains(u'\r')) return v;
  QString q = v;
  q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

QByteArray textOf(const KvGridDataController* c, const Sheet& s) {
  QStringList out;
  QStringList head;
  for (const QString& h : s.captions) head << quoted(h);
  out << head.join(QLatin1Char('\t'));
  for (const Line& l : s.lines) {
    if (l.storeRow < 0) {
      // A heading is a line of one field, without tabs to fill the other columns.
      out << quoted(l.text);
      continue;
    }
    QStringList cells;
    for (int col : s.columns) cells << quoted(cellText(c, l.storeRow, col));
    out << cells.join(QLatin1Char('\t'));
  }
  // The list is empty when the controller has no footer or no column is visible; a footer whose
  // cells are all blank still gives a line.
  if (!s.footer.isEmpty()) {
    QStringList f;
    for (const QString& t : s.footer) f << quoted(t);
    out << f.join(QLatin1Char('\t'));
  }
  // The last line is ended too, so the file closes with a line break.
  return (out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// --- HTML ----------------------------------------------------------------------------

QByteArray htmlOf(const KvGridDataController* c, const Sheet& s) {
  QString h = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<table border=\"1\">\n<tr>");
  for (const QString& t : s.captions) h += QStringLiteral("<th>%1</th>").arg(t.toHtmlEscaped());
  h += QStringLiteral("</tr>\n");
  const int span = static_cast<int>(s.columns.size());
  for (const Line& l : s.lines) {
    if (l.storeRow < 0) {
      // This form of arg takes strings, hence QString::number. It fills both places at once, so a
      // %1 inside the heading text is left as it is.
      h += QStringLiteral("<tr><td colspan=\"%1\"><b>%2</b></td></tr>\n").arg(QString::number(span), l.text.toHtmlEscaped());
      continue;
    }
    h += QStringLiteral("<tr>");
    for (int col : s.columns) h += QStringLiteral("<td>%1</td>").arg(cellText(c, l.storeRow, col).toHtmlEscaped());
    h += QStringLiteral("</tr>\n");
  }
  if (!s.footer.isEmpty()) {
    h += QStringLiteral("<tr>");
    for (const QString& t : s.footer) h += QStringLiteral("<td><b>%1</b></td>").arg(t.toHtmlEscaped());
    h += QStringLiteral("</tr>\n");
  }
  h += QStringLiteral("</table>\n</body></html>\n");
  return h.toUtf8();
}

// --- XML Spreadsheet 2003 ---------------------------------------------------------------

// XML 1.0 text: markup escaped, line ends and tabs as references, and the
// other control characters (which XML cannot carry at all) as U+FFFD.
QString xmlEscaped(const QString& s) {
  QString o;
  o.reserve(s.size());
  for (QChar ch : s) {
    const char16_t u = ch.unicode();
    switch (u) {
      case u'<': o += QStringLiteral("&lt;"); break;
      case u'>': o += QStringLiteral("&gt;"); break;
      case u'&': o += QStringLiteral("&amp;"); break;
      case u'"': o += QStringLiteral("&quot;"); break;
      case u'\n': o += QStringLiteral("&#10;"); break;
      case u'\r': o += QStringLiteral("&#13;"); break;
      case u'\t': o += QStringLiteral("&#9;"); break;
      default:
        // Works on UTF-16 units, and both halves of a surrogate pair pass through unchanged. Tab,
        // line feed and carriage return are also below 0x20 but were taken by their own cases, so
        // this catches units such as 0x0B.
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) o += QChar(0xFFFD);
        else o += ch;
    }
  }
  return o;
}

// The type of the value, not of the field, picks the cell type. Numbers and dates bypass the shown
// text, so display formatting does not get into the data; a type without a branch, such as a time,
// is written as its shown text.
QString xmlCell(const QVariant& v, const QString& text) {
  // An empty cell is written, not skipped: a cell's column follows from its place in the row, so
  // leaving one out would move the later cells to the left.
  if (kvIsNull(v) || !v.isValid()) return QStringLiteral("<Cell/>");
  const int t = v.metaType().id();
  if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::UInt ||
      v.metaType() == QMetaType::fromType<KvDecimal>())
    return QStringLiteral("<Cell><Data ss:Type=\"Number\">%1</Data></Cell>").arg(kvGridNumberText(v));
  // The DateTime type needs a time part, so midnight is appended; the style then shows the date
  // alone.
  if (t == QMetaType::QDate)
    return QStringLiteral("<Cell ss:StyleID=\"d\"><Data ss:Type=\"DateTime\">%1T00:00:00.000</Data></Cell>")
        .arg(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
  if (t == QMetaType::QDateTime)
    return QStringLiteral("<Cell ss:StyleID=\"dt\"><Data ss:Type=\"DateTime\">%1</Data></Cell>")
        .arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
  if (t == QMetaType::Bool) return QStringLiteral("<Cell><Data ss:Type=\"Boolean\">%1</Data></Cell>").arg(v.toBool() ? 1 : 0);
  return QStringLiteral("<Cell><Data ss:Type=\"String\">%1</Data></Cell>").arg(xmlEscaped(text));
}

QByteArray xmlOf(const KvGridDataController* c, const Sheet& s) {
  // The style ids h, d and dt are used by name in xmlCell and in the rows below, so they have to
  // be changed together.
  QString x = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
      "<Styles><Style ss:ID=\"h\"><Font ss:Bold=\"1\"/></Style><Style ss:ID=\"d\"><NumberFormat ss:Format=\"yyyy-mm-dd\"/></Style>"
      "<Style ss:ID=\"dt\"><NumberFormat ss:Format=\"yyyy-mm-dd hh:mm:ss\"/></Style></Styles>\n"
      "<Worksheet ss:Name=\"Arkusz1\">\n<Table>\n");
  // Pixels to points at 96 dpi in whole numbers: 100 pixels give 75, and so do 101.
  for (int w : s.widths) x += QStringLiteral("<Column ss:Width=\"%1\"/>\n").arg(w * 3 / 4);
  x += QStringLiteral("<Row>");
  for (const QString& t : s.captions) x += QStringLiteral("<Cell ss:StyleID=\"h\"><Data ss:Type=\"String\">%1</Data></Cell>").arg(xmlEscaped(t));
  x += QStringLiteral("</Row>\n");
  for (const Line& l : s.lines) {
    if (l.storeRow < 0) {
      x += QStringLiteral("<Row><Cell ss:StyleID=\"h\"><Data ss:Type=\"String\">%1</Data></Cell></Row>\n").arg(xmlEscaped(l.text));
      continue;
    }
    x += QStringLiteral("<Row>");
    for (int col : s.columns) x += xmlCell(cellValue(c, l.storeRow, col), cellText(c, l.storeRow, col));
    x += QStringLiteral("</Row>\n");
  }
  if (!s.footer.isEmpty()) {
    x += QStringLiteral("<Row>");
    // Footer cells are text here even for numeric summaries; footerNumbers serves writeXlsx alone.
    for (const QString& t : s.footer) x += QStringLiteral("<Cell ss:StyleID=\"h\"><Data ss:Type=\"String\">%1</Data></Cell>").arg(xmlEscaped(t));
    x += QStringLiteral("</Row>\n");
  }
  x += QStringLiteral("</Table>\n</Worksheet>\n</Workbook>\n");
  return x.toUtf8();
}

// --- XLSX -------------------------------------------------------------------------------

void writeXlsx(const KvGridDataController* c, const Sheet& s, const QString& path, const QString& target) {
  // path is the temporary file to write; target is the name the user gave and is used only in
  // error messages.
  const QByteArray p = QFile::encodeName(path);
  lxw_workbook* wb = workbook_new(p.constData());
  if (!wb) fail(target, QStringLiteral("nie można utworzyć skoroszytu"));
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  // Formats belong to the workbook and are released by workbook_close, so none is freed here and
  // none may be used after it.
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  lxw_format* date = workbook_add_format(wb);
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_format* dateTime = workbook_add_format(wb);
  format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
  lxw_format* time = workbook_add_format(wb);
  format_set_num_format(time, "hh:mm:ss");
  // Returns a temporary, so a pointer from constData() holds only until the end of the statement
  // that makes the call and must not be stored.
  auto str = [](const QString& t) { return t.toUtf8(); };
  for (size_t i = 0; i < s.columns.size(); ++i) {
    // Column widths are counted in characters, taken here as 7 pixels each: 140 pixels give 20.
    // The floor is 4, so 21 pixels give 4 and not 3.
    worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), std::max(4.0, s.widths[i] / 7.0), nullptr);
    worksheet_write_string(ws, 0, lxw_col_t(i), str(s.captions[static_cast<int>(i)]).constData(), bold);
  }
  // Row 0 holds the captions. The counter moves on for headings and data rows alike, so after the
  // loop it stands on the footer's row.
  lxw_row_t row = 1;
  for (const Line& l : s.lines) {
    // Excel knows at most 7 outline levels, so deeper rows share level 7. Lines at level 0 keep
    // the default row options.
    if (s.groupLevels > 0 && l.level > 0) {
      lxw_row_col_options o = {};
      o.level = static_cast<uint8_t>(std::min(l.level, 7));
      worksheet_set_row_opt(ws, row, LXW_DEF_ROW_HEIGHT, nullptr, &o);
    }
    if (l.storeRow < 0) {
      worksheet_write_string(ws, row, 0, str(l.text).constData(), bold);
      ++row;
      continue;
    }
    for (size_t i = 0; i < s.columns.size(); ++i) {
      const QVariant v = cellValue(c, l.storeRow, s.columns[i]);
      const lxw_col_t col = lxw_col_t(i);
      // The cell is addressed by col, so a null can simply be left unwritten without moving its
      // neighbours.
      if (kvIsNull(v) || !v.isValid()) continue;
      const int t = v.metaType().id();
      if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::Double ||
          v.metaType() == QMetaType::fromType<KvDecimal>()) {
        // XLSX keeps numbers as doubles, so a KvDecimal is converted here, while xmlCell writes
        // out its digits.
        worksheet_write_number(ws, row, col, kvVarToFloat(v), nullptr);
      } else if (t == QMetaType::Bool) {
        worksheet_write_boolean(ws, row, col, v.toBool(), nullptr);
      } else if (t == QMetaType::QDate) {
        const QDate d = v.toDate();
        lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
        worksheet_write_datetime(ws, row, col, &dt, date);
      } else if (t == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        // Seconds are a double in lxw_datetime and carry the milliseconds as a fraction: 5 s and
        // 250 ms become 5.25.
        lxw_datetime dt = {d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                           d.time().second() + d.time().msec() / 1000.0};
        worksheet_write_datetime(ws, row, col, &dt, dateTime);
      } else if (t == QMetaType::QTime) {
        const QTime d = v.toTime();
        // With year, month and day at zero the library stores a time without a date, a fraction of
        // a day: 12:00 becomes 0.5.
        lxw_datetime dt = {0, 0, 0, d.hour(), d.minute(), d.second() + d.msec() / 1000.0};
        worksheet_write_datetime(ws, row, col, &dt, time);
      } else {
        worksheet_write_string(ws, row, col, str(cellText(c, l.storeRow, s.columns[i])).constData(), nullptr);
      }
    }
    ++row;
  }
  // Footer summaries are numbers in the column's picture, bold.
  if (!s.footer.isEmpty())
    for (size_t i = 0; i < s.columns.size(); ++i) {
      const QVariant& number = s.footerNumbers[i];
      // collect leaves the variant invalid when the summary is not a number; the footer's text is
      // then written unless it is blank.
      if (number.isValid()) {
        lxw_format* f = bold;
        if (const QString picture = s.footerFormats[static_cast<int>(i)]; !picture.isEmpty()) {
          // A new format for each picture, because bold is shared with the captions and headings
          // and a number format set on it would apply to them too.
          f = workbook_add_format(wb);
          format_set_bold(f);
          format_set_num_format(f, str(picture).constData());
        }
        worksheet_write_number(ws, row, lxw_col_t(i), kvVarToFloat(number), f);
      } else if (!s.footer[static_cast<int>(i)].isEmpty()) {
        worksheet_write_string(ws, row, lxw_col_t(i), str(s.footer[static_cast<int>(i)]).constData(), bold);
      }
    }
  // The file is put together and written in this call, so disk errors come out here. It frees the
  // workbook even when it fails, so wb must not be used afterwards.
  const lxw_error err = workbook_close(wb);
  if (err != LXW_NO_ERROR) fail(target, QString::fromUtf8(lxw_strerror(err)));
}

}  // namespace

// Text for a machine to read, with a decimal point in any locale. 17 significant digits are enough
// to read the same double back: 0.1 gives 0.10000000000000001.
QString kvGridNumberText(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>().toString();
  if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
  return v.toString();
}

// Without a default branch the compiler can warn when a new format is missing here; the final
// return serves values outside the enum.
QString kvGridExportExtension(KvGridExportFormat f) {
  switch (f) {
    case KvGridExportFormat::Xlsx: return QStringLiteral("xlsx");
    case KvGridExportFormat::Html: return QStringLiteral("html");
    case KvGridExportFormat::Xml: return QStringLiteral("xml");
    case KvGridExportFormat::Text: return QStringLiteral("txt");
  }
  return {};
}

QString kvGridExportFilter(KvGridExportFormat f) {
  switch (f) {
    case KvGridExportFormat::Xlsx: return QStringLiteral("XLSX|*.xlsx");
    case KvGridExportFormat::Html: return QStringLiteral("HTML|*.html");
    case KvGridExportFormat::Xml: return QStringLiteral("XML|*.xml");
    case KvGridExportFormat::Text: return QStringLiteral("TXT|*.txt");
  }
  return {};
}

void kvExportGrid(const KvGridTableView& view, KvGridExportFormat format, const QString& fileName, bool selectedOnly) {
  // All records means every row of the source, not the rows fetched so far.
  if (!selectedOnly) view.controller()->requireAllRows();
  const Sheet s = collect(view, selectedOnly);
  const KvGridDataController* c = view.controller();
  const QFileInfo target(fileName);
  // The same directory also means the same file system, which rename needs to replace the target
  // in one step. The XXXXXX is replaced by characters that make the name unique.
  QTemporaryFile tmp(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
  if (!tmp.open()) fail(fileName, tmp.errorString());
  if (format == KvGridExportFormat::Xlsx) {
    // Closing keeps the file and its name, so the workbook library can open the path itself.
    tmp.close();
    writeXlsx(c, s, tmp.fileName(), fileName);
  } else {
    const QByteArray data = format == KvGridExportFormat::Html  ? htmlOf(c, s)
                            : format == KvGridExportFormat::Xml ? xmlOf(c, s)
                                                                : textOf(c, s);
    // write may only fill a buffer, so the flush is needed to learn of a full disk before the
    // rename.
    if (tmp.write(data) != data.size() || !tmp.flush()) fail(fileName, tmp.errorString());
    tmp.close();
  }
  // Made like any file the user saves: the permissions the umask leaves
  // (a temporary file is private to its owner).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The mask can be read only by setting it, hence the two umask calls above. With a mask of 022
  // the file gets 0644.
  if (::chmod(QFile::encodeName(tmp.fileName()).constData(), 0666 & ~mask) != 0)
    fail(fileName, QString::fromLocal8Bit(std::strerror(errno)));
  // Complete: the temporary file takes the target's name in one step.
  if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
    fail(fileName, QString::fromLocal8Bit(std::strerror(errno)));
  // Has to come last: until here an exception destroys tmp, and that deletes the temporary file.
  // After the rename the old name is gone and nothing is left to remove.
  tmp.setAutoRemove(false);
}
