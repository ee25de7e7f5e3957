#include "gui/widgets/HistoryFilterBar.h"

#include "db/SystemTables.h"
#include "gui/KeyboardPolicy.h"
#include "gui/widgets/TerminalLayout.h"
#include "history/FieldCaptions.h"
#include "history/RowImage.h"

#include <QComboBox>
#include <QSignalBlocker>

HistoryFilterBar::HistoryFilterBar(QWidget *host, int top) : QObject(host)
{
    using namespace TerminalLayout;
    addLabel(host, QStringLiteral("Registro"), 150, top + 45, 750);
    m_table = placed(new QComboBox(host), "cmbHistTabla", 900, top, 1500, kFieldHeight);
    m_table->addItem(QStringLiteral("(todos)"));
    for (const QString &table : SystemTables::names())
        m_table->addItem(FieldCaptions::tableName(table), table);
    m_key = TerminalLayout::textField(host, "txtHistClave", 30, 2460, top, 900);
    addLabel(host, QStringLiteral("Texto"), 3540, top + 45, 600);
    m_text = TerminalLayout::textField(host, "txtHistTexto", 100, 4140, top, 3120);

    connect(m_table, &QComboBox::activated, this, [this] {
        enableKey();
        confirm();
    });
    // Enter moves on like in any field; leaving the field confirms it.
    KeyboardPolicy::onEnter(m_table, [this] {
        (m_key->isEnabled() ? static_cast<QWidget *>(m_key) : m_text)->setFocus();
    });
    KeyboardPolicy::onEnter(m_key, [this] { m_text->setFocus(); });
    connect(m_key, &QLineEdit::editingFinished, this, &HistoryFilterBar::confirm);
    connect(m_text, &QLineEdit::editingFinished, this, &HistoryFilterBar::confirm);
    enableKey();
}

HistoryFilter HistoryFilterBar::filter() const
{
    HistoryFilter filter;
    filter.table = m_table->currentData().toString();
    const QString key = m_key->text().trimmed();
    if (!filter.table.isEmpty() && m_key->isEnabled() && !key.isEmpty())
        filter.key = key;
    if (!filter.table.isEmpty() && RowImage::keyColumn(filter.table).isEmpty())
        filter.key = QStringLiteral("");
    filter.text = m_text->text().trimmed();
    return filter;
}

void HistoryFilterBar::clear()
{
    const QSignalBlocker blockTable(m_table);
    m_table->setCurrentIndex(0);
    m_key->clear();
    m_text->clear();
    enableKey();
    m_sent = filter();
}

void HistoryFilterBar::showRecord(const RecordRef &record)
{
    const QSignalBlocker blockTable(m_table);
    m_table->setCurrentIndex(qMax(0, m_table->findData(record.table)));
    m_key->setText(record.key);
    enableKey();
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
    const HistoryFilter now = filter();
    if (now.table == m_sent.table && now.key == m_sent.key && now.text == m_sent.text)
        return;
    m_sent = now;
    Q_EMIT changed();
}
