#pragma once

#include <QList>
#include <QScrollArea>

class QLayout;
class QProgressBar;
class QVBoxLayout;

// The body of every support page: a vertically scrolling column, centred and at most 980
// pixels wide, its children stretched to that width with an even gap between them.
class SupportBody : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 980;
    static constexpr int kGap = 16;

    explicit SupportBody(QWidget *parent = nullptr);

    // Replaces the children; the old ones are hidden and deleted from the event loop.
    void setChildren(const QList<QWidget *> &children);
    QVBoxLayout *column() const { return m_column; }

    // The thin indeterminate bar of the support pages.
    static QProgressBar *linearProgress(const QString &objectName);
    // Empties layout; its widgets are hidden and deleted from the event loop, since a button
    // among them may be the one whose click is rebuilding it.
    static void clearLayout(QLayout *layout);

private:
    QVBoxLayout *m_column = nullptr;
};
