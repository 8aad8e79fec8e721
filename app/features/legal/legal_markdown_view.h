#pragma once

#include "platform/scope_follower.h"

#include <QTextBrowser>

// A legal text rendered from Markdown: selectable, links shown but never followed, block
// quotes drawn as framed panels. Markdown images never reach the file system or the network:
// every resource the document asks for resolves to nothing.
class LegalMarkdownView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit LegalMarkdownView(int padding, QWidget *parent = nullptr);

    // Replaces the text and returns to its start.
    void setMarkdownText(const QString &markdown);
    QString markdownText() const { return m_markdown; }

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;

private:
    void applyTheme();

    QString m_markdown;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { applyTheme(); })};
};
