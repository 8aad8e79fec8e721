#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class CompactBackButton;
class QLabel;

// The bar of a page: a leading control, a title and actions. The page frame shows it above
// the body, or lifts it into the window's title strip while the application draws that strip.
class PageAppBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 56;
    static constexpr int kLiftedHeight = 51;
    static constexpr int kDefaultLeadingWidth = 56;
    static constexpr int kDefaultTitleSpacing = 16;

    explicit PageAppBar(const QString &title = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // The bar takes ownership of leading and of every action.
    void setLeading(QWidget *leading);
    QWidget *leading() const { return m_leading; }
    void addAction(QWidget *action);
    void setBackgroundColor(std::optional<QColor> color);
    void setCenterTitle(std::optional<bool> center);
    void setTitleSpacing(std::optional<int> spacing);
    void setLeadingWidth(std::optional<int> width);
    void setAutomaticallyImplyLeading(bool imply);

    // Lifted: the bar sits in the title strip; an implied back control is the compact one.
    void setLifted(bool lifted);
    bool isLifted() const { return m_lifted; }
    // Whether an implied back control may be shown (the page's route can be dismissed).
    void setCanDismiss(bool canDismiss);
    CompactBackButton *impliedBackButton() const { return m_impliedBack; }

    // The resolved layout values, for the frame and its tests.
    bool hasLeading() const;
    bool isTitleCentered() const;
    int effectiveTitleSpacing() const;
    int effectiveLeadingWidth() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    bool usesImpliedBack() const;

    QLabel *m_title = nullptr;
    QPointer<QWidget> m_leading;
    CompactBackButton *m_impliedBack = nullptr;
    QList<QPointer<QWidget>> m_actions;
    std::optional<QColor> m_background;
    std::optional<bool> m_centerTitle;
    std::optional<int> m_titleSpacing;
    std::optional<int> m_leadingWidth;
    bool m_implyLeading = true;
    bool m_lifted = false;
    bool m_canDismiss = false;
};
