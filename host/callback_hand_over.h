#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

// The browser hands the sign-in callback to a second copy of the program, which passes it
// to the running one over a local socket in the user's runtime directory and exits. The
// socket's name holds the user and the scheme; only the user can open it.
class CallbackHandOver : public QObject
{
    Q_OBJECT

public:
    // Longest callback accepted; anything longer is dropped.
    static constexpr qsizetype kMaxCallbackBytes = 64 * 1024;

    // Listens while a session runs; forwards the first callback of scheme, then stops.
    explicit CallbackHandOver(QString scheme, QObject *parent = nullptr);
    ~CallbackHandOver() override;

    bool listen();

    static QString socketName(const QString &scheme);
    // Whether text is a URL of scheme (as parsed, so letter case does not matter).
    static bool isCallbackOf(const QString &text, const QString &scheme);
    // The second process's side: false when nobody listens or the write failed.
    static bool send(const QString &callbackText, const QString &scheme);
    // When the program was started with a callback of the build's return scheme as its only
    // argument, hands it over and gives the exit status; none otherwise. Runs before any
    // application object exists and makes only a core one.
    static std::optional<int> handOverFromArguments(int argc, char *argv[]);

Q_SIGNALS:
    void received(const QString &callbackText);

private:
    void accept();

    QString m_scheme;
    QLocalServer m_server;
    bool m_done = false;
};
