#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;

// The first row of a video page card: an icon and the title, cut with an ellipsis, with room
// for trailing controls.
class VideoCardHeader : public QWidget
{
    Q_OBJECT

public:
    VideoCardHeader(char32_t glyph, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    // Takes ownership; the widget sits after the title.
    void addTrailing(QWidget *widget);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshStyle();
    void elide();

    char32_t m_glyph;
    QString m_title;
    QLabel *m_icon = nullptr;
    QLabel *m_titleLabel = nullptr;
    QHBoxLayout *m_row = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshStyle(); })};
};
