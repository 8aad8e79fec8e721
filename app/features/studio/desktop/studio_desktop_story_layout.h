#pragma once

#include <QList>
#include <QWidget>

class OutlinedCard;
class QBoxLayout;

// The action buttons of the story stages sit at the start of their line at their natural
// width: the returned row holds button, then a stretch.
QWidget *studioStoryAction(QWidget *button);

// The Script stage's input: the primary panel with the settings panel to its right from
// kWideWidth on (42 % of the width, held to 260-340), below it when narrower. Each panel is an
// outlined card holding its widgets in a column.
class StudioDesktopStoryInput : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWideWidth = 660;
    static constexpr int kGap = 16;
    static constexpr int kPadding = 20;
    static constexpr double kSettingsFraction = 0.42;
    static constexpr int kMinSettingsWidth = 260;
    static constexpr int kMaxSettingsWidth = 340;

    // Takes ownership of the widgets.
    StudioDesktopStoryInput(const QList<QWidget *> &primary,
                            const QList<QWidget *> &settings,
                            QWidget *parent = nullptr);

    static int settingsWidth(int availableWidth);
    bool isWide() const { return m_wide; }
    QWidget *primaryPanel() const;
    QWidget *settingsPanel() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    OutlinedCard *m_primary = nullptr;
    OutlinedCard *m_settings = nullptr;
    QBoxLayout *m_layout = nullptr;
    bool m_wide = false;
};
