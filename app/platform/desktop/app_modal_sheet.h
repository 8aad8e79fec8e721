#pragma once

#include "platform/desktop/app_dialogs.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

// The body of a desktop modal: the content with room above it, then a row ending in a
// "Close" button that dismisses the modal. Content taller than the sheet allows is cut, or
// scrolls when asked to; the button stays visible either way.
class AppModalSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxHeight = 720;

    AppModalSheet(QWidget *content,
                  const AppBoxConstraints &constraints,
                  bool scrollContent,
                  QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QPushButton *closeButton() const { return m_close; }

    // As wide as the limits allow: wrapped text asks for little width of its own.
    QSize sizeHint() const override;

private:
    void refreshTexts();

    int m_preferredWidth = 0;
    QPointer<QWidget> m_content;
    QPushButton *m_close = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
