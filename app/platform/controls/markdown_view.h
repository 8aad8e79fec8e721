#pragma once

#include "platform/scope_follower.h"

#include <QTextBrowser>

#include <functional>

// Text rendered from Markdown: selectable, block quotes drawn as framed panels. Markdown images
// never reach the file system or the network: every resource the document asks for resolves to
// nothing. Links are shown but inert unless the owner gives a link handler, which then gets
// each link the user activates (typically passed on to openExternalLink).
class MarkdownView : public QTextBrowser
{
    Q_OBJECT

public:
    using LinkHandler = std::function<void(const QUrl &link)>;

    explicit MarkdownView(int padding, QWidget *parent = nullptr);

    // Replaces the text and returns to its start.
    void setMarkdownText(const QString &markdown);
    QString markdownText() const { return m_markdown; }

    // With a handler, links take clicks and the keyboard; an empty one makes them inert again.
    void setLinkHandler(LinkHandler handler);

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;

private:
    void applyTheme();

    QString m_markdown;
    LinkHandler m_linkHandler;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { applyTheme(); })};
};
