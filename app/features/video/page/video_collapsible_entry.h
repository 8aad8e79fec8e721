#pragma once

#include "features/video/playback/video_card_glyphs.h"

#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

// One collapsible row of the production details: an icon, a title and an optional summary
// line over a content that shows while the row is expanded. The header is a checkable button,
// so a click, the keyboard and a screen reader's toggle all expand it.
class VideoCollapsibleEntry : public QWidget
{
    Q_OBJECT

public:
    VideoCollapsibleEntry(VideoCardGlyphs::Glyph glyph, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // An empty summary shows no second line.
    void setSummary(const QString &summary);
    // Owned from now on; replaces an earlier content.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    QToolButton *header() const { return m_header; }

    bool isExpanded() const;
    void setExpanded(bool expanded);

    // Selectable small text on a rounded, full-width panel: the reports and the prompt.
    static QLabel *textPanel(const QString &text, QWidget *parent);

private:
    void refreshHeader();
    void refreshStyle();

    VideoCardGlyphs::Glyph m_glyph;
    QString m_title;
    QString m_summary;
    QToolButton *m_header = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshStyle(); })};
};
