#pragma once

#include "platform/scope_follower.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

// One row of a suggestion panel: an optional icon, a title and an optional second line, each
// at most two lines cut with an ellipsis, the full text as the tooltip. Rows never take the
// focus, so pressing one leaves it in the composer's field and the menu open until it acts.
class DevelopmentSuggestionRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinHeight = 44;
    static constexpr int kIconSize = 20;
    static constexpr int kMaxLines = 2;

    struct Content
    {
        QIcon icon;
        QString title;
        QString detail;
    };

    explicit DevelopmentSuggestionRow(QWidget *parent = nullptr);

    void setContent(const Content &content);
    const Content &content() const { return m_content; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    void setOnActivated(std::function<void()> activated) { m_onActivated = std::move(activated); }
    // What a press, a click or a screen reader's press does.
    void activate();
    // Title and detail as one text, for the tooltip and screen readers.
    QString fullText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int textLeft() const;
    void refreshStyle();

    Content m_content;
    bool m_highlighted = false;
    bool m_pressed = false;
    std::function<void()> m_onActivated;
    ScopeFollower m_scopes{this, ScopeFollower::style([this]() { refreshStyle(); })};
};
