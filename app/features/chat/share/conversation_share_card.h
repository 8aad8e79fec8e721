#pragma once

#include "features/chat/share/conversation_share_data.h"
#include "features/chat/share/share_text_block.h"

#include "platform/qr/qr_code.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QSizeF>

#include <optional>

class HttpClient;
class QPainter;

// The share card of one answer: a PNG 900 pixels wide on a dark ground with the product name
// and logo, the question, the answer with its first image, a footer with the date and a QR
// code of the share link. The layout is computed once; the card grows with the answer.
class ConversationShareCard
{
public:
    static constexpr int kWidth = 900;

    // The answer text to print and its first image.
    struct Content
    {
        QString text;
        QImage image;
    };

    // The sizes of the card's parts.
    struct Layout
    {
        QString question;
        QString answerText;
        std::optional<ShareTextBlock> questionLabel;
        std::optional<ShareTextBlock> questionText;
        qreal questionBoxWidth = 0;
        qreal questionBoxHeight = 0;
        std::optional<QSizeF> answerImageSize;
        std::optional<ShareTextBlock> answer;
        // The QR code of the share link and its side: 170, or more when a long link needs
        // more modules than 170 holds at a readable size.
        QrCode code;
        qreal codeSide = 170;
        qreal height = 0;
    };

    // The first Markdown image of answer, loaded (a data URI, or a plain GET of http and
    // https) and decoded, and the answer without it. Throws ChatImageError "Could not load
    // conversation answer image." when the image cannot be had.
    static QCoro::Task<Content> resolveContent(QString answer, HttpClient *http);
    // The first image target of markdown, trimmed; none when empty or no URI.
    static std::optional<QString> firstMarkdownImageUri(const QString &markdown);
    static QString removeFirstMarkdownImage(const QString &markdown);
    static QSizeF constrainedAnswerImageSize(QSizeF imageSize);

    static Layout layoutFor(const ConversationShareData &data, const Content &content);
    static void paint(QPainter &painter,
                      const ConversationShareData &data,
                      const Content &content,
                      const Layout &layout);
    // The card as an image, or ChatImageError "Could not encode conversation share image."
    // when it would exceed the decoded-image budget (QImageReader::allocationLimit()).
    static QImage render(const ConversationShareData &data, const Content &content);
    static QCoro::Task<QByteArray> generatePng(ConversationShareData data, HttpClient *http);

    // Local date as yyyy-MM-dd.
    static QString shortDate(const QDateTime &time);
};
