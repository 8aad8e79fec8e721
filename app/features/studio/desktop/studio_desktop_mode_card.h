#pragma once

#include "platform/scope_follower.h"

#include <QAbstractButton>
#include <QColor>

class QLabel;
class StudioDesktopActionHint;

// A creation card of the studio home: icon, title, description and a call to action on the
// accent's surface. The whole card is one button whose objectName is its tap key.
class StudioDesktopModeCard : public QAbstractButton
{
    Q_OBJECT

public:
    struct Content
    {
        char32_t icon = 0;
        QColor accent;
        QString title;
        QString description;
        QString actionLabel;
        QString tapKey;
    };

    explicit StudioDesktopModeCard(Content content, QWidget *parent = nullptr);

    const Content &content() const { return m_content; }
    StudioDesktopActionHint *actionHint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshStyle();

    Content m_content;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    StudioDesktopActionHint *m_hint = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshStyle(); })};
};
