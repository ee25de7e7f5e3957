#pragma once

#include <QJsonValue>
#include <QString>
#include <QUtf8StringView>
#include <QVariant>
#include <optional>

// What a column of the suite's tables accepts, read from its declared type
// ("INT", "BIT", "VARCHAR(30)", "TEXT(1)"...), so that a settings file is
// checked against the database it goes into, not against what we think it
// should hold.
class ColumnKind
{
public:
    enum class Type { Integer, Bit, Text };

    static ColumnKind fromDeclared(const QString &declared);

    Type type() const { return m_type; }
    // Characters a text column holds.
    int length() const { return m_length; }

    // Why the value does not fit; nothing when it does. Null always fits:
    // the suite leaves columns without a value.
    std::optional<QString> problem(const QJsonValue &value) const;
    // The same for a value whose kind the caller read itself: a number, a
    // text (decoded, or as valid UTF-8) or anything else (true, a list).
    std::optional<QString> numberProblem(double number) const;
    std::optional<QString> textValueProblem(const QString &text) const;
    std::optional<QString> utf8Problem(QUtf8StringView text) const;
    std::optional<QString> otherProblem() const;
    // The value as bound: integers as integers, texts as texts.
    QVariant toStored(const QJsonValue &value) const;
    // Why a text cannot be stored in any column of the suite's tables (a
    // control character, a lone surrogate); nothing when it can.
    static std::optional<QString> textProblem(const QString &text);

private:
    Type m_type = Type::Text;
    int m_length = 255;
};
