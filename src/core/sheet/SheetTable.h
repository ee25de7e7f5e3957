#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SheetCanvas;

// A table of the sheet's pages: its title, columns (widths in mm) and rows
// of text that wrap inside their cells, and a note under it.
struct SheetTable
{
    QString title;
    QStringList headers;
    QList<qreal> widths;
    QList<QStringList> rows;
    QString note;
    // Starts on a page of its own.
    bool newPage = false;
};

// Tables laid out on A4 pages below the margin and above the footer, each
// row whole on one page, the title never alone at a page's foot and the
// column headers again on every page a table continues on.
class SheetTableLayout
{
public:
    // Measures with canvas's fonts and device; draws nothing.
    SheetTableLayout(const SheetCanvas &canvas, const QList<SheetTable> &tables);

    int pageCount() const { return int(m_pages.size()); }
    void draw(SheetCanvas &canvas, int page) const;

private:
    struct Placed
    {
        enum class Kind { Title, Header, Row, Note };
        Kind kind;
        qsizetype table;
        qsizetype row;
        qreal top;
        qreal height;
    };

    qreal heightOf(const SheetCanvas &canvas, const SheetTable &table, const QStringList &cells,
                   bool header) const;
    void drawCells(SheetCanvas &canvas, const SheetTable &table, const QStringList &cells,
                   qreal top, qreal height, bool header) const;

    const QList<SheetTable> &m_tables;
    QList<QList<Placed>> m_pages;
};
