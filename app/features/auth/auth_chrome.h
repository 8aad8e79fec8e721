#pragma once

#include "platform/scope_follower.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;
class TechPanel;
class ThemeScope;

// The frame of the sign-in and registration pages, without an app bar: the tech background
// and, centred in a scrolling area, one panel at most 460 wide holding the brand header, the
// title and subtitle, the content and an optional footer.
//
// The header's back button shows when the route can be left and the host window draws no
// back button of its own, or always with alwaysShowBack.
class AuthChrome : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxPanelWidth = 460;
    static constexpr int kBrandTile = 40;
    static inline const QString kBrandName = QStringLiteral("Kestrin");
    static inline const QString kLogoAsset = QStringLiteral(":/assets/brand/logo.svg");

    struct Options
    {
        // The back button's objectName; empty leaves it unnamed.
        QString backButtonKey;
        bool alwaysShowBack = false;
    };

    // Takes ownership of content and footer (which may be null).
    AuthChrome(const QString &title,
               const QString &subtitle,
               QWidget *content,
               QWidget *footer,
               Options options,
               QWidget *parent = nullptr);
    ~AuthChrome() override;

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;
    // Replaces the content; the old one is deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void setFooter(QWidget *footer);

    QToolButton *backButton() const { return m_back; }

protected:
    bool event(QEvent *event) override;

private:
    void followWindow();
    void refreshStyle();
    void refreshBack();
    void goBack();

    Options m_options;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    TechPanel *m_panel = nullptr;
    QToolButton *m_back = nullptr;
    QLabel *m_brand = nullptr;
    QLabel *m_tagline = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_footer;
    QPointer<ThemeScope> m_themeScope;
    QList<QMetaObject::Connection> m_windowConnections;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshStyle(); })};
};
