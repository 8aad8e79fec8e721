#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class MarketplaceClipboard;
class QPlainTextEdit;
class QPushButton;

// A shared app's API key, shown once: the warning, the key as selectable monospace text,
// "Copy key" (the dialog stays open) and "Close". The key lives only in this dialog.
class MarketplaceKeyDialog : public QWidget
{
    Q_OBJECT

public:
    MarketplaceKeyDialog(const QString &key, MarketplaceClipboard &clipboard, QWidget *parent);

    QPlainTextEdit *keyText() const { return m_key; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *closeButton() const { return m_close; }

    // Opens it over context; completes when it closes.
    static QCoro::Task<> show(QWidget *context, QString key, MarketplaceClipboard &clipboard);

private:
    QPlainTextEdit *m_key = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_close = nullptr;
};
