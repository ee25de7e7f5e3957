#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QUtf8StringView>
#include <optional>

// The JSON reader for files that come from outside. Stricter than Qt's: it
// refuses a key given twice in an object (Qt keeps the last one silently),
// raw control characters inside strings, UTF-8 that is not valid and escapes
// that are not Unicode (a lone surrogate), and it says what is wrong in
// Spanish with the byte offset.
//
// The caller walks the document value by value, so that a long list becomes
// what it stands for as it is read, without a document of its own in
// between; small parts can still be read whole as a QJsonValue. After the
// first problem every step says there is nothing more to read.
class StrictJson
{
public:
    // Nesting deeper than this is refused; a site file needs four levels.
    static constexpr int kMaxDepth = 64;

    // Whether the bytes are read again once parsed.
    enum class Afterwards { Kept, LetGo };

    // What a value is, from its first byte.
    enum class Kind { Object, Array, Text, Number, Literal };

    // Where a list or an object is: whether its first item is still to
    // come, and the keys an object has had so far.
    struct Walk
    {
        bool first = true;
        QSet<QString> keys;
    };

    // A text as read: the file's own bytes when it has no escapes, valid
    // until the reader next moves to another item of a list; otherwise
    // decoded.
    struct Text
    {
        QUtf8StringView raw;
        QString decoded;
        bool escaped = false;
    };

    // LetGo hands the pages of json already read back to the system as
    // parsing goes on, so that a long file and what it becomes are not both
    // in memory whole; json must then be the only reference to its bytes and
    // be dropped unread afterwards. json must outlive the reader.
    explicit StrictJson(const QByteArray &json, Afterwards afterwards = Afterwards::Kept);

    // What the value at the reader is, its nesting checked; nothing on a
    // problem.
    std::optional<Kind> next(int depth);
    // A value of any kind, whole.
    std::optional<QJsonValue> value(int depth);
    // A value checked as strictly but not kept.
    void skip(int depth);
    // The value at the reader when next() said Text or Number.
    std::optional<Text> text();
    std::optional<double> number();

    // Into the list or object next() found; then one call before each item,
    // false after the last.
    void enter();
    bool nextItem(Walk &walk);
    // The key of the next member, the reader left at its value.
    std::optional<QString> nextKey(Walk &walk);

    // After the document's value: nothing but blanks may follow.
    void finish();

    bool failed() const { return !m_problem.isEmpty(); }
    // "posición 12: why" of the first problem.
    QString problem() const;

    // Reading a part again: where the reader is, and back there. Bytes from
    // a kept position on are never let go.
    qsizetype position() const { return m_at; }
    void keepFrom(qsizetype position) { m_keptFrom = position; }
    void moveTo(qsizetype position) { m_at = position; }

private:
    void fail(const QString &why);
    bool atEnd() const { return m_at >= m_json.size(); }
    char peek() const { return atEnd() ? '\0' : m_json.at(m_at); }
    void skipBlanks();

    std::optional<QJsonValue> literal();
    std::optional<QJsonValue> array(int depth);
    std::optional<QJsonValue> object(int depth);
    std::optional<uint> hexQuad();
    bool escape(QString &out);
    bool utf8Sequence();
    void letGoOfWhatWasRead();

    const QByteArray &m_json;
    const bool m_letGo;
    qsizetype m_letGoneUpTo = 0;
    qsizetype m_keptFrom = -1;
    qsizetype m_at = 0;
    QString m_problem;
    qsizetype m_failedAt = 0;
};
