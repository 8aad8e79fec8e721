#pragma once

#include "platform/controls/state_page_body.h"

#include <QPointer>
#include <QWidget>

class PageScaffold;
class QVBoxLayout;

// The frame of the billing area's pages: the app bar with the page's title above a body that
// shows the sign-in prompt, the progress, a failure, an empty answer or the content.
class BillingAreaPage : public QWidget
{
    Q_OBJECT

public:
    ~BillingAreaPage() override;

protected:
    using State = StatePageBody::State;

    explicit BillingAreaPage(const QString &name, QWidget *parent = nullptr);

    StatePageBody *body() const { return m_body; }
    void setTitle(const QString &title);
    // widget stands over the body for the life of the page.
    void putAbove(QWidget *widget);
    // frame, which has taken the body, stands in the body's place; none puts the body back.
    // The frame replaced goes later: it may hold the control whose click led here.
    void setBodyFrame(QWidget *frame);
    // The width of the content column inside the scrolled content and the page's paddings; 0
    // while no scrolled content shows.
    int contentWidth() const;
    // A resize while the content shows, for content laid out by its width.
    virtual void contentResized(int width);

    void resizeEvent(QResizeEvent *event) override;

private:
    PageScaffold *m_scaffold = nullptr;
    StatePageBody *m_body = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_frame;
};
