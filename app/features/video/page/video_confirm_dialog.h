#pragma once

#include <QString>
#include <QWidget>

// A question with two answers for showAppDialog: the close action pops false, the filled
// action pops true.
class VideoConfirmDialog : public QWidget
{
    Q_OBJECT

public:
    VideoConfirmDialog(const QString &name,
                       const QString &title,
                       const QString &text,
                       const QString &closeLabel,
                       const QString &confirmLabel,
                       QWidget *parent = nullptr);
};
