#pragma once

#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

// A section of a card under a toggle, closed at first. Its open state is remembered under a
// key while the application runs, so a card built again opens it as the user left it. The
// closed body is hidden, from a screen reader too.
class TavviCollapsibleSection : public QWidget
{
    Q_OBJECT

public:
    explicit TavviCollapsibleSection(const QString &memoryKey, QWidget *parent = nullptr);

    QToolButton *toggle() const { return m_toggle; }
    QWidget *body() const { return m_body; }
    QVBoxLayout *column() const { return m_column; }
    bool isOpen() const;
    void setTitle(const QString &title);

Q_SIGNALS:
    void openChanged(bool open);

private:
    void applyOpen(bool open);

    QString m_memoryKey;
    QToolButton *m_toggle = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
};
