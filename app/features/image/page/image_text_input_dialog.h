#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The studio's small text dialog: a title, one outlined text field with its hint and a
// character counter, and cancel and confirm buttons. Confirm passes the text to the accept
// function and closes with its value, or stays open when there is none; cancel, Escape and a
// click outside close it without a value.
class ImageTextInputDialog : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString title;
        QString hint;
        QString cancelLabel;
        QString confirmLabel;
        qsizetype maxLength = 2000;
        // The accepted value of a text, or none to keep the dialog open.
        std::function<std::optional<QString>(const QString &)> accept;
        QString initialText;
        int minLines = 1;
        // 1: a single-line field.
        int maxLines = 1;
    };

    explicit ImageTextInputDialog(Options options, QWidget *parent = nullptr);

    // Opens the dialog over context's window (showAppDialog) and completes with the value it
    // closed with.
    static QCoro::Task<std::optional<QString>> request(QWidget *context, Options options);

    QString text() const;
    // Confirm's action: closes with the accepted value, or stays open; the value either way.
    std::optional<QString> confirm();

Q_SIGNALS:
    // Emitted as the dialog closes itself with a value, or without one (nullopt).
    void finished(const std::optional<QString> &value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateCounter();
    void finish(const std::optional<QString> &value);

    Options m_options;
    QLabel *m_title = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_lines = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};
