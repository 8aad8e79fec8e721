#pragma once

#include <QBitArray>
#include <QString>

// The module matrix of a QR code for a text, in the smallest version (1 to 40) that holds it
// at the chosen error correction. The text is encoded as UTF-8, declared as such (ECI 26) when
// it goes beyond ASCII.
class QrCode
{
public:
    enum class ErrorCorrection { Low, Medium, Quartile, High };

    QrCode() = default;

    // A null code when the text is empty or does not fit in version 40 at that level.
    static QrCode encode(const QString &text, ErrorCorrection level);

    bool isNull() const { return m_size == 0; }
    int version() const { return m_version; }
    ErrorCorrection errorCorrection() const { return m_level; }
    // Modules per side, without a quiet zone.
    int size() const { return m_size; }

    // Outside the symbol every module is light, as in the quiet zone.
    bool isDark(int x, int y) const;
    // Inside one of the three 7 by 7 finder patterns ("eyes") in the corners.
    bool isFinderPattern(int x, int y) const;
    // The side, in modules, of the largest centred square that a mark (a logo badge) may hide
    // while readers still restore the code: it holds a third of the share of codewords the
    // level restores, odd so that it sits on whole modules around the middle one. 0 when null.
    int markModules() const;

private:
    int m_version = 0;
    int m_size = 0;
    ErrorCorrection m_level = ErrorCorrection::Medium;
    QBitArray m_modules;
};
