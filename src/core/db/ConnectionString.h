#pragma once

#include <QMap>
#include <QString>

// The "Key=Value;Key=Value" strings the suite stores and builds. Keys are
// compared without regard to case; blanks around a value are dropped, as the
// old providers did with "Data Source= C:\...".
class ConnectionString
{
public:
    static ConnectionString parse(const QString &text);

    QString value(const QString &key) const;

private:
    QMap<QString, QString> m_values; // keys in lower case
};
