#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

class AppStrings;

// What a conversation share card shows and where its QR code leads.
struct ConversationShareData
{
    // The file name's first part ("Kestrin").
    QString fileNameStem;
    // Beside the footer logo.
    QString footerLabel;
    std::optional<QString> question;
    // Markdown; its first image goes on the card.
    QString answer;
    QUrl shareUrl;
    QDateTime createdAt;
    // The language of the card's fixed texts.
    const AppStrings *strings = nullptr;
};
