#pragma once

#include "features/chat/markdown_message_style.h"

#include <QString>
#include <QTextDocument>

#include <functional>

// A message's Markdown in a QTextDocument. While an answer streams, the blocks before its last
// top-level block are settled: an update deletes and parses again only from there
// (QTextCursor::insertMarkdown), so one update costs about the same at any length. The final
// text is parsed once in full. Code blocks get the style's padding as margins; their boxes
// are painted by the view from the block geometry, since Qt's import gives them no fill.
class ChatMarkdownDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit ChatMarkdownDocument(QObject *parent = nullptr);

    // streaming: more text is coming and the settled blocks may be kept.
    void setMessageText(const QString &markdown, bool streaming);
    const QString &messageText() const { return m_source; }
    void setMessageStyle(const MarkdownMessageStyle &style);
    // What the images of the text show. Without one, and for any other resource, the
    // document resolves nothing: Qt's own loader would read the local files an image names.
    using ImageLoader = std::function<QVariant(const QUrl &name)>;
    void setImageLoader(ImageLoader loader) { m_imageLoader = std::move(loader); }
    const MarkdownMessageStyle &messageStyle() const { return m_style; }

    // The offsets of text at which a top-level block starts that parses the same alone as
    // after what comes before it: a line after a blank line, outside a fence, that starts a
    // paragraph or heading at the margin (no list item, quote or indented code).
    static QList<qsizetype> settledBoundaries(const QString &markdown, qsizetype from = 0);
    // The margins and fonts every parse gets, for the blocks from firstBlock on.
    static void
    styleBlocks(QTextDocument &document, const MarkdownMessageStyle &style, int firstBlock = 0);
    static bool isCodeBlock(const QTextBlock &block);

    static constexpr QTextDocument::MarkdownFeatures kFeatures =
        QTextDocument::MarkdownDialectGitHub;

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void parseAll(const QString &markdown);
    void parseFrom(qsizetype sourceOffset, int position, const QString &markdown);
    // The parts from from on, at cursor; the number of the block the first one went into.
    int insertChunks(QTextCursor &cursor, const QString &markdown, qsizetype from);

    QString m_source;
    ImageLoader m_imageLoader;
    MarkdownMessageStyle m_style;
    // Where the last top-level block starts, in the text and in the document.
    qsizetype m_settledSource = 0;
    int m_settledPosition = 0;
    int m_settledBlock = 0;
    // Reference definitions change links anywhere: such a text is always parsed whole.
    bool m_wholeOnly = false;
    bool m_final = false;
};
