#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one base of every failure the application throws, so a detached task or a page
// can catch them all in one place and still show the message.
class AppException : public std::exception
{
public:
    explicit AppException(QString message)
        : m_message(std::move(message)), m_what(m_message.toUtf8())
    {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
