#pragma once

#include "features/chat/markdown_message_style.h"

#include "platform/scope_follower.h"

#include <QHash>
#include <QSet>
#include <QTextBrowser>

#include <functional>

class ChatMarkdownDocument;

// A message's text drawn from Markdown: read-only, selectable, links shown but inert. Images
// come only from data URIs (decoded here) or from http(s) through the image cache; anything
// else keeps its placeholder and reads nothing. Code blocks are painted as boxes behind the
// text. Its height follows its width, so the conversation list can measure it.
class ChatMarkdownContent : public QTextBrowser
{
    Q_OBJECT

public:
    static constexpr int kImageWidth = 260;
    static constexpr int kPlaceholderHeight = 180;
    static constexpr int kMaxImageHeight = 360;

    explicit ChatMarkdownContent(QWidget *parent = nullptr);

    // streaming: the settled blocks are kept and only the last one is parsed again.
    void setMessageText(const QString &markdown, bool streaming);
    ChatMarkdownDocument &markdownDocument() const { return *m_document; }
    // Called once per image when it has its picture; and with an image's URI when activated.
    void setOnImageLoaded(std::function<void()> callback) { m_onImageLoaded = std::move(callback); }
    void setOnOpenImage(std::function<void(const QString &uri)> callback)
    {
        m_onOpenImage = std::move(callback);
    }

    // The width of the widest line when laid out at most maxWidth wide.
    int naturalWidth(int maxWidth) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QVariant loadImage(const QUrl &name);
    QImage placeholder() const;
    QImage fitted(const QImage &image) const;
    void fetch(const QString &url);
    void reportLoaded(const QString &url);
    QString imageAt(const QPoint &position) const;
    void refreshStyle();

    ChatMarkdownDocument *m_document = nullptr;
    MarkdownMessageStyleCache m_styleCache;
    QSet<QString> m_fetching;
    QSet<QString> m_reported;
    std::function<void()> m_onImageLoaded;
    std::function<void(const QString &uri)> m_onOpenImage;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshStyle(); })};
};
