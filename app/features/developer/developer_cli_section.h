#pragma once

#include "core/app_config.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QPropertyAnimation;
class QVBoxLayout;

// The developer hub's "CLI": installing the service's command-line tool, signing in, and
// connecting a coding tool. Starts on the service's own tool each time it is made.
class DeveloperCliSection : public QWidget
{
    Q_OBJECT

public:
    enum class Tool { kestrin, claude, codex };
    Q_ENUM(Tool)

    static constexpr int kCrossFadeMs = 180;

    explicit DeveloperCliSection(const AppConfig &config, QWidget *parent = nullptr);

    // The production package for the production API host (in any letter case), else the
    // development one.
    static QString packageName(const AppConfig &config);

    Tool tool() const { return m_tool; }
    void selectTool(Tool tool);

private:
    QWidget *buildInstructions();

    AppConfig m_config;
    Tool m_tool = Tool::kestrin;
    QButtonGroup *m_tools = nullptr;
    QVBoxLayout *m_instructionsSlot = nullptr;
    QPointer<QWidget> m_instructions;
    QPointer<QPropertyAnimation> m_fade;
};
