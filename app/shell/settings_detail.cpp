/*
 * Shows one piece of settings content under a titled app bar, in a column that scrolls vertically.
 * The constructor hands the scroll area to the scaffold as its body, and contentParent() reaches
 * the column through that body again.
 */
#include "shell/settings_detail.h"

#include "core/theme/vantle_tokens.h"
#include "platform/desktop/page_app_bar.h"

#include <QScrollArea>
#include <QVBoxLayout>

using namespace VantleToken;

namespace {

QScrollArea *scrollingColumn()
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(kPaddingS, kPaddingS, kPaddingS, kPaddingS);
    layout->setSpacing(0);
    // Stays last and takes the spare height, so that content inserted at index 0 keeps to the top.
    layout->addStretch(1);
    scroll->setWidget(column);
    // The page's surface shows through, as in the rest of the settings.
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    return scroll;
}

} // namespace

SettingsDetail::SettingsDetail(const QString &title, QWidget *content, QWidget *parent)
    : PageScaffold(new PageAppBar(title), scrollingColumn(), parent)
{
    setObjectName(QStringLiteral("settings-detail"));
    // The cast relies on scrollingColumn giving its column a QVBoxLayout; another layout type
    // there must be changed here too.
    m_column = static_cast<QVBoxLayout *>(contentParent()->layout());
    setContent(content);
}

void SettingsDetail::setTitle(const QString &title)
{
    appBar()->setTitle(title);
}

QWidget *SettingsDetail::contentParent() const
{
    return static_cast<QScrollArea *>(body())->widget();
}

void SettingsDetail::setContent(QWidget *content)
{
    // Without this test, setting the same widget again would delete it and then insert it.
    if (content == m_content)
        return;
    // The previous content is destroyed at once, so callers must not keep using it. Null leaves
    // the column empty.
    delete m_content;
    m_content = content;
    if (content)
        m_column->insertWidget(0, content);
}
