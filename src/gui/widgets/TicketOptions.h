#pragma once

#include <QObject>

class QCheckBox;
class QWidget;
struct TerminalRecord;

// "Opciones": how a terminal prints its tickets and sends its orders, one
// check box each. The boxes are children of host, laid out as on the
// terminal panel.
class TicketOptions : public QObject
{
    Q_OBJECT
public:
    explicit TicketOptions(QWidget *host);

    void clear();
    void show(const TerminalRecord &record);
    void fill(TerminalRecord &record) const;

private:
    QCheckBox *m_logo;
    QCheckBox *m_siempre2;
    QCheckBox *m_siempre;
    QCheckBox *m_agrupar;
    QCheckBox *m_suprimir;
};
