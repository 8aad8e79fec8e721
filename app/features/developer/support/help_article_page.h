#pragma once

#include "features/developer/support/help_article.h"
#include "features/developer/support/support_copy.h"

#include <QWidget>

#include <functional>

// One help article: its summary, when it was updated, the prerequisites, numbered steps and a
// way to contact support.
class HelpArticlePage : public QWidget
{
    Q_OBJECT

public:
    HelpArticlePage(HelpArticle article,
                    SupportCopy copy,
                    std::function<void()> onContact,
                    QWidget *parent = nullptr);
};
