#include "historyreading/HistoryText.h"

#include "historyreading/ChangeSetEntry.h"
#include "historyreading/FieldCaptions.h"
#include "messages/Printable.h"
#include "tables/TableCatalogue.h"

namespace {

const QString kArrow = QStringLiteral(" → ");
// Fields named in a one-line summary before "y N más".
constexpr qsizetype kSummaryFields = 2;

QString realText(double number)
{
    QString text = QString::number(number, 'g', 17);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') &&
        !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

// A value beside its panel's word for it: "p (Par)", "1 (COM 1)"; a check
// box's own -1 and 0 as the panel shows them, "Sí" and "No".
QString inWords(const QString &shown, const std::optional<QVariant> &stored,
                const ColumnDescription *column)
{
    if (!column || !stored)
        return shown;
    const std::optional<QString> word = column->shownAs(*stored);
    const QString code = stored->toString();
    if (!word || *word == code)
        return shown;
    if (column->isFlag() && shown == code && (code == QLatin1String("-1") || code == u'0'))
        return *word;
    return shown + QStringLiteral(" (") + Printable::escaped(*word) + u')';
}

QString more(qsizetype count, const char *one, const char *many)
{
    return count == 1 ? QString::fromUtf8(one) : QString::fromUtf8(many).arg(count);
}

} // namespace

namespace HistoryText {

QString value(const std::optional<QVariant> &stored, bool showKind)
{
    if (!stored)
        return QStringLiteral("—");
    if (stored->isNull())
        return QStringLiteral("(nulo)");
    switch (stored->typeId()) {
    case QMetaType::Double:
        return realText(stored->toDouble());
    case QMetaType::QString: {
        const QString text = stored->toString();
        bool number = false;
        text.toDouble(&number);
        return (showKind && number) || text.trimmed().isEmpty() || text.trimmed() != text
                   ? QStringLiteral("«%1»").arg(Printable::escaped(text))
                   : Printable::escaped(text);
    }
    default:
        return Printable::escaped(stored->toString());
    }
}

std::pair<QString, QString> values(const FieldChange &field, const QString &table)
{
    const bool kindsDiffer = field.before && field.after && !field.before->isNull() &&
                             !field.after->isNull() &&
                             field.before->typeId() != field.after->typeId();
    const ColumnDescription *column = TableCatalogue::column(table, field.column);
    return {inWords(value(field.before, kindsDiffer), field.before, column),
            inWords(value(field.after, kindsDiffer), field.after, column)};
}

QString when(const QDateTime &utc)
{
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString who(const ChangeSetEntry &entry)
{
    if (entry.user.isEmpty() && entry.machine.isEmpty())
        return QStringLiteral("(desconocido)");
    return shown(entry.user) + u'@' + shown(entry.machine);
}

QString recordName(const RecordChange &change)
{
    const QString name = Printable::escaped(FieldCaptions::recordName(change.record));
    return change.repeated ? name + QStringLiteral(" (fila repetida)") : name;
}

QString summary(const ChangeSetEntry &entry)
{
    if (entry.changes.isEmpty())
        return QStringLiteral("sin cambios");
    const RecordChange &first = entry.changes.constFirst();
    QString text = recordName(first) + QStringLiteral(": ");
    if (!first.readable) {
        text += QStringLiteral("(entrada dañada)");
    } else if (!first.before) {
        text += QStringLiteral("alta");
    } else if (!first.after) {
        text += QStringLiteral("baja");
    } else {
        const QList<FieldChange> fields = first.fields();
        QStringList named;
        for (const FieldChange &change : fields.first(qMin(kSummaryFields, fields.size()))) {
            const auto [before, after] = values(change, first.record.table);
            named << FieldCaptions::shortName(first.record.table, change.column) + u' ' + before +
                         kArrow + after;
        }
        text += named.join(QStringLiteral(", "));
        if (fields.size() > kSummaryFields)
            text += QStringLiteral(" y ") +
                    more(fields.size() - kSummaryFields, "1 campo más", "%1 campos más");
    }
    if (entry.recordCount > 1)
        text += QStringLiteral("; y ") +
                more(entry.recordCount - 1, "1 registro más", "%1 registros más");
    return text;
}

QString field(const RecordChange &change, const FieldChange &field)
{
    const auto [before, after] = values(field, change.record.table);
    return FieldCaptions::caption(change.record.table, field.column) + QStringLiteral(": ") +
           before + kArrow + after;
}

QStringList lines(const RecordChange &change)
{
    const QString name = recordName(change) + QStringLiteral(": ");
    if (!change.readable)
        return {name + QStringLiteral("(entrada dañada)")};
    const QList<FieldChange> fields = change.fields();
    if (change.before && change.after) {
        QStringList named;
        for (const FieldChange &each : fields)
            named << name + field(change, each);
        return named;
    }
    // The whole row is on one side: its values say what the record was.
    QStringList held;
    for (const FieldChange &each : fields) {
        const auto [before, after] = values(each, change.record.table);
        held << FieldCaptions::caption(change.record.table, each.column) + QStringLiteral(": ") +
                    (change.after ? after : before);
    }
    return {name + (change.after ? QStringLiteral("alta") : QStringLiteral("baja")) +
            QStringLiteral(" (") + held.join(QStringLiteral("; ")) + u')'};
}

QString shown(const QString &text)
{
    return Printable::escaped(text);
}

} // namespace HistoryText
