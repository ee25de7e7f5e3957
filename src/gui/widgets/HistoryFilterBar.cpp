/*
 * Builds the history's filter controls on host and turns them into a HistoryFilter. The
 * constructor lays out the table list and the key, day and text fields. Enter moves the focus from
 * table to key to from-day to to-day to text, and choosing a table or finishing an edit runs
 * confirm. confirm refuses a day that is not an ISO date and reports it once for each text typed;
 * otherwise it emits changed only when filter() differs from m_sent. clear and showRecord set the
 * fields without signals and store the result in m_sent, so their own changes are never emitted as
 * changed.
 */
#include "gui/widgets/HistoryFilterBar.h"

#include "db/SystemTables.h"
#include "gui/KeyboardPolicy.h"
#include "gui/widgets/TerminalLayout.h"
#include "history/RowImage.h"
#include "historyreading/FieldCaptions.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

// Below the first row of filters.
constexpr int kSecondRow = 360;
const QString kDayFormat = QStringLiteral("AAAA-MM-DD");

} // namespace

HistoryFilterBar::HistoryFilterBar(QWidget *host, int top) : QObject(host)
{
    using namespace TerminalLayout;
    addLabel(host, QStringLiteral("Registro"), 150, top + 45, 750);
    m_table = placed(new QComboBox(host), "cmbHistTabla", 900, top, 1500, kFieldHeight);
    // This entry carries no data, so its currentData is empty, which filter() and enableKey read
    // as no table chosen.
    m_table->addItem(QStringLiteral("(todos)"));
    // Each table shows its caption and keeps its system name as item data; showRecord looks tables
    // up by that name.
    for (const QString &table : SystemTables::names())
        m_table->addItem(FieldCaptions::tableName(table), table);
    m_key = TerminalLayout::textField(host, "txtHistClave", 30, 2460, top, 900);
    addLabel(host, QStringLiteral("Desde"), 3540, top + 45, 600);
    m_from = TerminalLayout::textField(host, "txtHistDesde", 10, 4140, top, 1200);
    addLabel(host, QStringLiteral("Hasta"), 5460, top + 45, 600);
    m_to = TerminalLayout::textField(host, "txtHistHasta", 10, 6060, top, 1200);
    for (QLineEdit *day : {m_from, m_to})
        day->setPlaceholderText(kDayFormat);
    addLabel(host, QStringLiteral("Texto"), 150, top + kSecondRow + 45, 750);
    m_text = TerminalLayout::textField(host, "txtHistTexto", 100, 900, top + kSecondRow, 6360);

    // The key is enabled or disabled first, so the filter that confirm builds already follows the
    // new table.
    connect(m_table, &QComboBox::activated, this, [this] {
        enableKey();
        confirm();
    });
    // Enter moves on like in any field; leaving the field confirms it.
    KeyboardPolicy::onEnter(m_table, [this] {
        (m_key->isEnabled() ? static_cast<QWidget *>(m_key) : m_from)->setFocus();
    });
    KeyboardPolicy::onEnter(m_key, [this] { m_from->setFocus(); });
    KeyboardPolicy::onEnter(m_from, [this] { m_to->setFocus(); });
    KeyboardPolicy::onEnter(m_to, [this] { m_text->setFocus(); });
    for (QLineEdit *field : {m_key, m_from, m_to, m_text})
        connect(field, &QLineEdit::editingFinished, this, &HistoryFilterBar::confirm);
    enableKey();
}

bool HistoryFilterBar::readDay(const QLineEdit *field, std::optional<QDate> *day) const
{
    // Surrounding spaces are ignored. An empty field counts as valid and leaves *day untouched, so
    // callers pass an empty optional.
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return true;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return false;
    *day = date;
    return true;
}

HistoryFilter HistoryFilterBar::filter() const
{
    HistoryFilter filter;
    filter.table = m_table->currentData().toString();
    const QString key = m_key->text().trimmed();
    if (!filter.table.isEmpty() && m_key->isEnabled() && !key.isEmpty())
        filter.key = key;
    // A table without a key column always filters on an empty key, even when the key field still
    // holds text from another table.
    if (!filter.table.isEmpty() && RowImage::keyColumn(filter.table).isEmpty())
        filter.key = QStringLiteral("");
    // Days in local time, as --since: "Hasta" takes its whole day.
    std::optional<QDate> from;
    std::optional<QDate> to;
    if (readDay(m_from, &from) && from)
        filter.since = from->startOfDay();
    if (readDay(m_to, &to) && to)
        filter.until = to->addDays(1).startOfDay();
    filter.text = m_text->text().trimmed();
    return filter;
}

void HistoryFilterBar::clear()
{
    const QSignalBlocker blockTable(m_table);
    m_table->setCurrentIndex(0);
    for (QLineEdit *field : {m_key, m_from, m_to, m_text})
        field->clear();
    enableKey();
    // Storing the cleared filter as sent means the next confirm emits changed only after a real
    // edit. The refused text is forgotten, so the same bad day is reported again.
    m_sent = filter();
    m_refused.clear();
}

void HistoryFilterBar::showRecord(const RecordRef &record)
{
    const QSignalBlocker blockTable(m_table);
    // findData gives -1 for a table not in the list, and qMax turns that into the first entry.
    m_table->setCurrentIndex(qMax(0, m_table->findData(record.table)));
    m_key->setText(record.key);
    enableKey();
    // The filter shown counts as already sent, so no changed follows from showing it.
    m_sent = filter();
}

void HistoryFilterBar::enableKey()
{
    // A table of one row has no key to give.
    const QString table = m_table->currentData().toString();
    m_key->setEnabled(!table.isEmpty() && !RowImage::keyColumn(table).isEmpty());
}

void HistoryFilterBar::confirm()
{
    for (QLineEdit *day : {m_from, m_to}) {
        std::optional<QDate> date;
        if (readDay(day, &date))
            continue;
        // The list keeps the filter it has until the day is one.
        const QString typed = day->objectName() + u'=' + day->text();
        if (typed == m_refused)
            return;
        m_refused = typed;
        Q_EMIT refused(day, QStringLiteral("«%1» no es una fecha: escríbala como %2, por ejemplo "
                                           "%3.")
                                .arg(day->text().trimmed(), kDayFormat,
                                     QDate::currentDate().toString(Qt::ISODate)));
        return;
    }
    m_refused.clear();
    const HistoryFilter now = filter();
    // The filters are compared member by member; an equal filter emits nothing, so leaving a field
    // unchanged sends no second changed.
    if (now.table == m_sent.table && now.key == m_sent.key && now.since == m_sent.since &&
        now.until == m_sent.until && now.text == m_sent.text)
        return;
    m_sent = now;
    Q_EMIT changed();
}
