#include "historyreading/HistoryText.h"

#include "historyreading/ChangeSetEntry.h"
#include "historyreading/FieldCaptions.h"
#include "messages/Printable.h"
#include "tables/TableCatalogue.h"

#include <QStringBuilder>
#include <QTimeZone>
#include <optional>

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

// "yyyy-MM-dd HH:mm:ss", of years of four digits.
constexpr qsizetype kWhenLength = 19;
constexpr int kLastYear = 9999;

// The local time of a UTC one, the clock's offset read once a day: a day
// whose two ends have one offset had no change of the clock in it (no zone
// changes twice in a day), and only another day's times are read one by
// one. Reading the local clock is what a line of --history cost most.
QDateTime localOf(const QDateTime &utc)
{
    constexpr qint64 kDay = 86400;
    struct Day
    {
        qint64 start = -1;
        std::optional<int> offset;
    };
    thread_local Day known;
    const qint64 seconds = utc.toSecsSinceEpoch();
    const qint64 start = seconds - ((seconds % kDay) + kDay) % kDay;
    if (start != known.start) {
        const auto offsetAt = [](qint64 at) {
            return QDateTime::fromSecsSinceEpoch(at, QTimeZone::utc())
                .toLocalTime()
                .offsetFromUtc();
        };
        const int first = offsetAt(start);
        known = {start, first == offsetAt(start + kDay - 1) ? std::optional(first) : std::nullopt};
    }
    return known.offset ? utc.toOffsetFromUtc(*known.offset) : utc.toLocalTime();
}

std::pair<QString, QString> valuesOf(const FieldChange &field, const ColumnDescription *column)
{
    const bool kindsDiffer = field.before && field.after && !field.before->isNull() &&
                             !field.after->isNull() &&
                             field.before->typeId() != field.after->typeId();
    return {inWords(HistoryText::value(field.before, kindsDiffer), field.before, column),
            inWords(HistoryText::value(field.after, kindsDiffer), field.after, column)};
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
        // Read as a number only where the kinds differ: a text that reads
        // as one is then told apart by its marks.
        const auto number = [&text] {
            bool read = false;
            text.toDouble(&read);
            return read;
        };
        const QStringView trimmed = QStringView(text).trimmed();
        return trimmed.isEmpty() || trimmed.size() != text.size() || (showKind && number())
                   ? QStringLiteral("«%1»").arg(Printable::escaped(text))
                   : Printable::escaped(text);
    }
    default:
        return Printable::escaped(stored->toString());
    }
}

std::pair<QString, QString> values(const FieldChange &field, const QString &table)
{
    return valuesOf(field, TableCatalogue::column(table, field.column));
}

QString when(const QDateTime &utc)
{
    const QDateTime local = localOf(utc);
    const QDate day = local.date();
    const QTime time = local.time();
    if (!day.isValid() || !time.isValid() || day.year() < 0 || day.year() > kLastYear)
        return QString();
    // Written by hand: a format read through the locale for each of
    // thousands of lines was most of what --history spent on them.
    QString text(kWhenLength, Qt::Uninitialized);
    QChar *at = text.data();
    const auto put = [&at](int value, int digits, char16_t after) {
        for (int place = digits - 1; place >= 0; --place, value /= 10)
            at[place] = QChar(char16_t(u'0' + value % 10));
        at += digits;
        if (after)
            *at++ = QChar(after);
    };
    put(day.year(), 4, u'-');
    put(day.month(), 2, u'-');
    put(day.day(), 2, u' ');
    put(time.hour(), 2, u':');
    put(time.minute(), 2, u':');
    put(time.second(), 2, 0);
    return text;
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
    // The column looked up once for its caption and its values' words.
    const ColumnDescription *column = TableCatalogue::column(change.record.table, field.column);
    const auto [before, after] = valuesOf(field, column);
    return (column ? column->caption : field.column) % QLatin1StringView(": ") % before % kArrow %
           after;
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
