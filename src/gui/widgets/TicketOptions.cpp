/*
 * Creates the five option check boxes on the host panel and moves their state to and from a
 * TerminalRecord. show copies the record's flags into the boxes, fill copies the boxes back out,
 * and clear unchecks them all. The boxes are owned by host; this object, also parented to host,
 * only keeps pointers to them.
 */
#include "gui/widgets/TicketOptions.h"

#include "gui/widgets/TerminalLayout.h"
#include "terminal/TerminalRecord.h"

TicketOptions::TicketOptions(QWidget *host) : QObject(host)
{
    using namespace TerminalLayout;
    // This label has no buddy, unlike the fields that addLabel can name.
    addLabel(host, QStringLiteral("Opciones"), 150, 1680, 1500);
    // Created in the order Tab follows.
    m_logo = checkBox(host, "logo", QStringLiteral("Imprimir Logo"), 1680, 1650, 2025);
    m_siempre2 =
        checkBox(host, "siempre2", QStringLiteral("Enviar Comanda siempre"), 3855, 1650, 2025);
    m_siempre =
        checkBox(host, "siempre", QStringLiteral("Imprimir Ticket siempre"), 1680, 1995, 2025);
    m_agrupar = checkBox(host, "agrupar", QStringLiteral("Agrupar cargos"), 3855, 1995, 2025);
    m_suprimir =
        checkBox(host, "suprimir", QStringLiteral("Suprimir cargos cuando la mesa esta facturada."),
                 1680, 2340, 4335);
}

void TicketOptions::clear()
{
    for (QCheckBox *option : {m_logo, m_siempre, m_siempre2, m_suprimir, m_agrupar})
        option->setChecked(false);
}

void TicketOptions::show(const TerminalRecord &record)
{
    m_logo->setChecked(record.logo);
    m_siempre->setChecked(record.alwaysPrint);
    m_siempre2->setChecked(record.alwaysSend);
    m_suprimir->setChecked(record.suppressCharges);
    m_agrupar->setChecked(record.groupCharges);
}

// Writes only these five flags; the record's other members keep whatever the caller put there.
void TicketOptions::fill(TerminalRecord &record) const
{
    record.logo = m_logo->isChecked();
    record.alwaysPrint = m_siempre->isChecked();
    record.alwaysSend = m_siempre2->isChecked();
    record.suppressCharges = m_suprimir->isChecked();
    record.groupCharges = m_agrupar->isChecked();
}
