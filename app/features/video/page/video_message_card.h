#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;

// A message on the video page in a rounded card: the error container's colours for an error,
// else the secondary container's.
class VideoMessageCard : public QWidget
{
    Q_OBJECT

public:
    VideoMessageCard(const QString &name, bool error, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    bool isError() const { return m_error; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshStyle();

    bool m_error = false;
    QLabel *m_label = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshStyle(); })};
};
