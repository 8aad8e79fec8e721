#pragma once

#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QPointer>

class QVBoxLayout;

// A simple page of the settings' right pane: an app bar with its title over a scrolling
// column holding the content.
class SettingsDetail : public PageScaffold
{
    Q_OBJECT

public:
    // Takes ownership of content, which may come later through setContent.
    explicit SettingsDetail(const QString &title,
                            QWidget *content = nullptr,
                            QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QWidget *content() const { return m_content; }
    // Replaces the content. Content built once the page sits in its window finds the
    // window's scopes (string table, theme) from its constructor on.
    void setContent(QWidget *content);
    // The parent to build content under.
    QWidget *contentParent() const;

private:
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_content;
};
