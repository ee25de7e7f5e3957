#pragma once

#include <QDialog>
#include <optional>
#include <vector>

struct PrinterListEntry;
class MessagePath;
class PrinterListModel;
class QModelIndex;
class QPushButton;
class QTableView;
class Session;

// ayuda_printer: the list of every printer, to pick one instead of typing
// its code. Opened by F1 in the printer editor and in the terminal panel.
class PrinterHelpWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Code, Description }; // "0": filter on the code; "1": on the description

    // Shows the list modally at the screen's top-left corner; the chosen printer's code, or nothing
    // (Escape, "Salir", empty table).
    static std::optional<QString> choosePrinter(Session &session, MessagePath &messages, Mode mode,
                                                QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    PrinterHelpWindow(std::vector<PrinterListEntry> entries, QWidget *parent);

    void choose(const QModelIndex &index);
    void sortBy(int column);

    PrinterListModel *m_model;
    QTableView *m_gayu;
    QPushButton *m_esc;
    std::optional<QString> m_chosen;
};
