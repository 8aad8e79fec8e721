// The yardstick of bench/startup_bench.sh: an empty Qt window of the same Qt, started the same
// way, that reports the wall-clock time of its first paint as the program does.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class EmptyWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(11, 11, 12));
        if (m_reported)
            return;
        m_reported = true;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::fprintf(stderr,
                     "first-frame %lld\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    EmptyWindow window;
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
