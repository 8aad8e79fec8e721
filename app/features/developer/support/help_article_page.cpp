/*
 * Lays out one article in a single column, from headline to contact button, inside a scaffold with
 * an app bar. The widgets are filled once in the constructor, from the article and copy passed in,
 * and optional parts are added only when the article has them.
 */
#include "features/developer/support/help_article_page.h"

#include "core/theme/scaled_font.h"
#include "features/developer/support/support_body.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel *paragraph(const QString &text, const QString &name = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Plain text keeps Qt from guessing rich text, so markup in an article shows as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

HelpArticlePage::HelpArticlePage(HelpArticle article,
                                 SupportCopy copy,
                                 std::function<void()> onContact,
                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"help-article-page"_s);
    auto *body = new SupportBody;
    QVBoxLayout *column = body->column();
    QLabel *title = paragraph(article.title, u"help-article-title"_s);
    QFont headline = title->font();
    headline = scaledFont(headline, 1.5);
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    column->addWidget(title);
    column->addWidget(paragraph(article.summary));
    // The date is that of the reader's time zone: 22:00 UTC on 1 May shows as 2 May at UTC+8. Its
    // form follows the language of the copy, not the system locale.
    if (article.updatedAt) {
        const QLocale locale = copy.isChinese() ? QLocale(QLocale::Chinese, QLocale::China)
                                                : QLocale(QLocale::English, QLocale::UnitedStates);
        column->addWidget(paragraph(
            copy.updated() + u' ' +
                locale.toString(article.updatedAt->toLocalTime().date(), QLocale::LongFormat),
            u"help-article-updated"_s));
    }
    if (!article.prerequisites.isEmpty())
        column->addWidget(paragraph(article.prerequisites, u"help-article-prerequisites"_s));
    // Numbers shown and object names both count from 1, while the list counts from 0.
    for (int i = 0; i < article.steps.size(); ++i) {
        auto *card = new OutlinedCard(u"help-article-step-"_s + QString::number(i + 1), 14, 0);
        card->column()->addWidget(
            paragraph(QString::number(i + 1) + u". "_s + article.steps[i].text));
        column->addWidget(card);
    }
    auto *contact = new QPushButton(copy.quickContact());
    contact->setObjectName(u"help-article-contact"_s);
    // The callback moves into the connection, which ends with this page. It may be empty, hence
    // the test at the click.
    connect(contact, &QPushButton::clicked, this, [onContact = std::move(onContact)] {
        if (onContact)
            onContact();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(contact);
    row->addStretch();
    column->addLayout(row);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(new PageAppBar(copy.help()), body));
}
